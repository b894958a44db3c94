/*
 * Drives a Bluetooth module over a serial port with HCI packets and offers the robot's module
 * behind it as a byte link. Connect opens the port, sets the module up, runs an inquiry, settles
 * which device may be connected and stores the connection handle the data calls need. Every read
 * goes through ReceivePacket into the one buffer mPacket, so a packet must be used before the next
 * read replaces it. Robot data can turn up during waits for events; KeepData moves it to mKept,
 * from which ReceiveBuffer and ReceiveString serve their callers. A disconnection event seen while
 * connected clears mConnected and closes the port.
 */
#include "comm/bluetooth.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <wx/arrstr.h>

#include "comm/bytetext.h"
#include "comm/serialport.h"
#include "utils/filenames.h"
#include "utils/ithread.h"
#include "utils/prompt.h"
#include "utils/statusline.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

namespace
{
typedef std::chrono::steady_clock Clock;

const char* const CAPTION = "Configure BT serial port";
// Configure offers these in this order and uses the chosen index to pick the rate, so the list and
// the choices cannot drift apart.
const unsigned int BAUD_RATES[] = {57600, 115200};
const unsigned int DEFAULT_BAUD_RATE = 57600;

// Commands, as the module's interface spells them: indicator 01, opcode low,
// opcode high, parameter length, parameters.
const std::vector<unsigned char> RESET = {0x01, 0x03, 0x0C, 0x00};
const std::vector<unsigned char> SET_EVENT_MASK = {0x01, 0x01, 0x0C, 0x08, 0x17, 0x60,
                                                   0x04, 0x00, 0x00, 0x00, 0x00, 0x00};
const std::vector<unsigned char> READ_BD_ADDR = {0x01, 0x09, 0x10, 0x00};
// Access code 9E8B33, inquiry length 0A (12.8 s), at most 1 response.
const std::vector<unsigned char> INQUIRY = {0x01, 0x01, 0x04, 0x05, 0x33, 0x8B, 0x9E, 0x0A, 0x01};
// These must agree with the opcode bytes in the two builders below, low byte first: 05 04 is
// 0x0405 and 19 04 is 0x0419. AwaitEvent compares them with a command status to notice a refused
// command.
const unsigned short OPCODE_CREATE_CONNECTION = 0x0405;
const unsigned short OPCODE_REMOTE_NAME_REQUEST = 0x0419;

// Create Connection to `address`: packet type bytes 00 04, all else 0.
std::vector<unsigned char> CreateConnection(const unsigned char* address)
{
    // The last byte, 0x0D, is the parameter length 13: six address bytes plus the seven appended
    // after them. It has to change with the parameters.
    std::vector<unsigned char> command = {0x01, 0x05, 0x04, 0x0D};
    command.insert(command.end(), address, address + HCI_ADDRESS_SIZE);
    command.insert(command.end(), {0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00});
    return command;
}

// Remote Name Request to `address`: page scan repetition mode R1, clock
// offset unknown.
std::vector<unsigned char> RemoteNameRequest(const unsigned char* address)
{
    // Parameter length 0x0A is 10: six address bytes and the four that follow.
    std::vector<unsigned char> command = {0x01, 0x19, 0x04, 0x0A};
    command.insert(command.end(), address, address + HCI_ADDRESS_SIZE);
    command.insert(command.end(), {0x01, 0x00, 0x00, 0x00});
    return command;
}

// Disconnect the handle, reason 13 (remote user terminated the connection).
std::vector<unsigned char> DisconnectCommand(unsigned char handleLow, unsigned char handleHigh)
{
    return {0x01, 0x06, 0x04, 0x03, handleLow, handleHigh, 0x13};
}

// Junk bytes before a packet's indicator that a read skips before it gives up.
const size_t MAX_SKIPPED = 4096;
// Synchronize drops what arrives until the line has been quiet this long.
const int SYNCHRONIZE_QUIET_MS = 100;
// Upper bound on Synchronize for a line that keeps delivering packets and never falls quiet.
const int SYNCHRONIZE_LIMIT_MS = 1000;
// Pause between two failed reads while an inquiry runs.
const unsigned long INQUIRY_RETRY_MS = 100;

// Whole milliseconds left, from 0 to 1000000. The cast drops fractions, so 0.7 ms left already
// gives 0, which callers treat as expired; the upper bound keeps the result within an int.
int MsUntil(Clock::time_point deadline)
{
    const long long left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : (int)std::min<long long>(left, 1000000);
}

Clock::time_point After(int ms)
{
    return Clock::now() + std::chrono::milliseconds(ms);
}

wxString AddressText(const unsigned char* address)
{
    return wxString(FormatBluetoothAddress(address));
}

// A device's name as the user is shown it: UTF-8 where it is, control
// characters as '?'.
wxString ShownName(const std::string& name)
{
    wxString text = wxString::FromUTF8(name.c_str());
    // FromUTF8 gives an empty string for bytes that are not valid UTF-8, so a name that came out
    // empty although it has bytes is converted bytewise instead.
    if (text.empty() && !name.empty())
        text = BytesToText(name.data(), name.size());
    // The name comes from the remote device and goes into a prompt, where a line break or other
    // control character could distort the text.
    for (size_t i = 0; i < text.length(); ++i)
        if (text[i] < 0x20 || text[i] == 0x7F)
            text[i] = '?';
    return text;
}
} // namespace

const wxString Bluetooth::ItemDesc = "Bluetooth";

Bluetooth::Bluetooth()
    : mPort(SerialDevice::DefaultPortName()), mBaudRate(DEFAULT_BAUD_RATE), mModuleAddress{0, 0, 0, 0, 0, 0},
      mHasRobotAddress(false), mRobotAddress{0, 0, 0, 0, 0, 0}, mConnectionHandleLow(0), mConnectionHandleHigh(0),
      mPacket(HCI_MAX_PACKET_SIZE), mPacketSize(0), mROK(false), mLineLost(false)
{
}

// On a live connection this sends the disconnect command and may wait for the module's answer, so
// destruction can take up to several packet waits.
Bluetooth::~Bluetooth()
{
    Disconnect();
    CloseSerialPort();
}

wxString Bluetooth::GetShortXMLName()
{
    return "commlink-bluetooth";
}

wxString Bluetooth::GetXMLName()
{
    return GetShortXMLName();
}

// An empty text forgets the address, so that the next inquiry asks the user again. On a text that
// does not parse, mHasRobotAddress stays as it was and the result is false.
bool Bluetooth::SetRobotAddress(const wxString& address)
{
    if (address.empty())
    {
        mHasRobotAddress = false;
        return true;
    }
    if (!ParseBluetoothAddress(std::string(address.utf8_str()), mRobotAddress))
        return false;
    mHasRobotAddress = true;
    return true;
}

wxString Bluetooth::GetRobotAddress() const
{
    return mHasRobotAddress ? AddressText(mRobotAddress) : wxString();
}

wxString Bluetooth::GetModuleAddress() const
{
    return AddressText(mModuleAddress);
}

// May be called with no port open. It leaves mConnected alone, so code that ends a live connection
// clears that flag itself.
void Bluetooth::CloseSerialPort()
{
    if (mSerialPort)
        mSerialPort->Disconnect();
    mSerialPort.reset();
}

// Reading packets

bool Bluetooth::ReadInto(size_t count, int waitMs)
{
    // Appends exactly `count` bytes to mPacket or returns false at the deadline, on a stop request
    // or on a lost line. Bytes that did arrive stay counted in mPacketSize, from which
    // ReceivePacket tells how far the packet got. The buffer is sized once in the constructor and
    // does not grow here, so `count` must fit in what is left of it.
    const Clock::time_point deadline = After(waitMs);
    size_t wanted = mPacketSize + count;
    while (mPacketSize < wanted)
    {
        if (!mSerialPort || iStopRequested() || MsUntil(deadline) == 0)
            return false;
        // ReadSome takes its length as an unsigned short; a larger remainder is read in several
        // rounds.
        const size_t chunk = std::min<size_t>(wanted - mPacketSize, 0xFFFF);
        const long n = mSerialPort->ReadSome(mPacket.data() + mPacketSize, (unsigned short)chunk);
        if (n < 0)
        {
            // Sets a lasting flag, cleared only by Connect. AwaitEvent and Inquiry check it so
            // that they stop retrying on a dead line instead of using up their whole wait.
            mLineLost = true; // the module's line is gone
            return false;
        }
        mPacketSize += (size_t)n;
    }
    return true;
}

signed char Bluetooth::ReceivePacket()
{
    return ReceivePacket(mWaits.packetMs);
}

// Repeatedly asks HciBytesNeeded how much is missing, reads that much and asks again until it
// answers 0. Results: 0 a whole packet, 1 nothing came, 2 only junk, 3 or 4 an event cut off in
// its header or body, 5 or 6 the same for a data packet. `waitMs` bounds each single read, so a
// packet that comes in parts can take longer than that in total.
signed char Bluetooth::ReceivePacket(int waitMs)
{
    mPacketSize = 0;
    size_t skipped = 0;
    for (;;)
    {
        const size_t needed = HciBytesNeeded(mPacket.data(), mPacketSize);
        if (needed == 0)
            return 0;
        if (needed == HCI_NOT_A_PACKET)
        {
            // Not the start of an event or data packet: read the next byte
            // into the same place.
            mPacketSize = 0;
            // The 4096th junk byte is still skipped, the 4097th ends the read. Without this bound
            // a line that delivers only noise, for example at a wrong baud rate, would hold the
            // loop for as long as bytes came.
            if (++skipped > MAX_SKIPPED)
                return 2;
            continue;
        }
        if (ReadInto(needed, waitMs))
            continue;
        // A junk byte resets mPacketSize to 0, so `skipped` is what separates a silent line (1)
        // from one that sent only junk (2).
        if (mPacketSize == 0)
            return skipped == 0 ? 1 : 2;
        if (mPacket[0] == HCI_EVENT_PACKET)
            return mPacketSize < HCI_EVENT_HEADER_SIZE ? 3 : 4;
        return mPacketSize < HCI_ACL_HEADER_SIZE ? 5 : 6;
    }
}

bool Bluetooth::CurrentEvent(HciEvent& event) const
{
    return ParseHciEvent(mPacket.data(), mPacketSize, event);
}

signed char Bluetooth::Write(const Bytes& bytes)
{
    if (!mSerialPort)
        return 1;
    return mSerialPort->SendBuffer(bytes.data(), (unsigned short)bytes.size());
}

// Success means that the command went out and one whole packet came back. That packet stays in
// mPacket for the caller, which is how Connect gets at the module's address.
signed char Bluetooth::Command(const Bytes& command, const char* step)
{
    signed char result = Write(command);
    if (result != 0)
    {
        StatusLineErr(wxString::Format("Bluetooth - %s (SendBuffer)", step), result);
        return result;
    }
    result = ReceivePacket();
    if (result != 0)
        StatusLineErr(wxString::Format("Bluetooth - %s (ReceivePacket)", step), result);
    return result;
}

// Returns 0 with the awaited event in mPacket, or with the command status that refuses a
// connection or name request. After 0 the caller therefore still has to look at the event's
// status, and at its code where the two must be told apart.
signed char Bluetooth::AwaitEvent(unsigned char code, int waitMs)
{
    const Clock::time_point deadline = After(waitMs);
    for (;;)
    {
        const int left = MsUntil(deadline);
        if (left == 0)
            return 1;
        const signed char result = ReceivePacket(std::min(left, mWaits.packetMs));
        // A module may be silent for a while before it answers (a connection
        // attempt takes up to its page time-out): only the whole wait ends it.
        if (result == 1 && !mLineLost && !iStopRequested() && MsUntil(deadline) > 0)
            continue;
        if (result != 0)
            return result;
        // Has to come before the event checks: robot data that arrives during the wait is stored
        // rather than lost. KeepData may have read further packets by then, so the loop starts
        // over with a new one.
        if (KeepData())
            continue;
        HciEvent event;
        if (!CurrentEvent(event))
            continue;
        // Tested before ClosedByEvent, so that a caller waiting for the disconnection event itself
        // receives it as a success.
        if (event.code == code)
            return 0;
        // A command the module refuses gets no other answer than this.
        if (event.code == HCI_EVENT_COMMAND_STATUS && event.status != 0 &&
            (event.opcode == OPCODE_CREATE_CONNECTION || event.opcode == OPCODE_REMOTE_NAME_REQUEST))
            return 0;
        if (ClosedByEvent(event))
            return 1;
    }
}

// Returns false, with mPacket untouched, if the packet is not data. True means it was consumed,
// even if it belonged to another handle and was dropped. On a ROK module the connection may have
// closed on the way, so callers check mConnected afterwards.
bool Bluetooth::KeepData()
{
    HciAclData acl;
    if (!ParseHciAcl(mPacket.data(), mPacketSize, acl))
        return false;
    // The handle is kept as two bytes: low 0x2A and high 0x01 make 0x012A.
    const unsigned short handle = (unsigned short)(mConnectionHandleLow | (mConnectionHandleHigh << 8));
    if (acl.handle == handle)
        mKept.insert(mKept.end(), acl.data, acl.data + acl.length);
    if (!mROK)
        return true;
    // A ROK module sends an event after every data packet: it is dropped.
    // Data that comes before it is kept, and owes its own event.
    int owed = 1;
    // One deadline covers all owed events. For example, data, data, event, event runs `owed`
    // through 1, 2, 1, 0, and both data packets end up in mKept in their order of arrival.
    const Clock::time_point deadline = After(mWaits.packetMs);
    while (owed > 0 && MsUntil(deadline) > 0 && ReceivePacket(MsUntil(deadline)) == 0)
    {
        if (ParseHciAcl(mPacket.data(), mPacketSize, acl))
        {
            if (acl.handle == handle)
                mKept.insert(mKept.end(), acl.data, acl.data + acl.length);
            ++owed;
            continue;
        }
        HciEvent event;
        if (CurrentEvent(event) && ClosedByEvent(event))
            break;
        --owed;
    }
    return true;
}

// Acts only while mConnected is set, so during Connect and Disconnect, which run with it cleared,
// it does nothing. Otherwise it drops the kept data along with the connection: nothing received
// earlier can be read after a close.
bool Bluetooth::ClosedByEvent(const HciEvent& event)
{
    if (event.code != HCI_EVENT_DISCONNECTION_COMPLETE || !mConnected)
        return false;
    mConnected = false;
    mKept.clear();
    StatusLine("Bluetooth - The robot's module closed the connection.");
    CloseSerialPort();
    return true;
}

// Returns 0 once a data packet was consumed while the connection still stands. That packet may
// have added no bytes for this handle, so callers check mKept again and loop.
signed char Bluetooth::AwaitData(int waitMs)
{
    const Clock::time_point deadline = After(waitMs);
    for (;;)
    {
        const int left = MsUntil(deadline);
        if (left == 0)
            return 1;
        const signed char result = ReceivePacket(left);
        if (result != 0)
            return result;
        if (KeepData())
            return mConnected ? 0 : 1;
        HciEvent event;
        if (CurrentEvent(event) && ClosedByEvent(event))
            return 1;
    }
}

// Connecting

signed char Bluetooth::Connect()
{
    // A second call on a live connection changes nothing and reports success.
    if (mConnected)
        return 0;
    // Leftovers of an earlier connection go first: its port, unread data, module type and
    // lost-line flag would otherwise act on the new one.
    CloseSerialPort();
    mKept.clear();
    mROK = false;
    mLineLost = false;
    // One stop bit, 8 data bits, no parity.
    mSerialPort.reset(new SerialPort(1, mBaudRate, mPort));
    signed char result = mSerialPort->Connect();
    if (result != 0)
    {
        StatusLineErr("Bluetooth - Couldn't connect to serial port.", result);
        CloseSerialPort();
        return result;
    }
    // The address query must be the last of the three, because the ROK test below reads its answer
    // straight from mPacket.
    result = Command(RESET, "Reset host");
    if (result == 0)
        result = Command(SET_EVENT_MASK, "Set event mask");
    if (result == 0)
        result = Command(READ_BD_ADDR, "Read local BD Address");
    if (result != 0)
    {
        CloseSerialPort();
        return result;
    }
    // Byte 11 of the answer: the fifth byte of the module's own address.
    mROK = mPacketSize > 11 && mPacket[11] == 0x80;
    StatusLine(mROK ? "Bluetooth - Local BT module is a ROK" : "Bluetooth - Local BT module is NOT a ROK");

    // On success mModuleAddress holds a device that matched the set address or that the user
    // confirmed; the connection is only requested after that.
    result = Inquiry();
    if (result != 0)
    {
        StatusLineErr("Bluetooth - Inquiry failed", result);
        CloseSerialPort();
        return result;
    }
    result = Write(CreateConnection(mModuleAddress));
    if (result != 0)
    {
        StatusLineErr("Bluetooth - Connect (SendBuffer)", result);
        CloseSerialPort();
        return result;
    }
    result = AwaitEvent(HCI_EVENT_CONNECTION_COMPLETE, mWaits.connectMs);
    if (result != 0)
    {
        CloseSerialPort();
        return result;
    }
    HciEvent event;
    CurrentEvent(event);
    // Covers both outcomes AwaitEvent reports as 0: a connection complete event with an error
    // status, and a command status refusing the request.
    if (event.status != 0)
    {
        StatusLine("Connection didn't succeed!");
        CloseSerialPort();
        return ERR_CONNECTION_REFUSED;
    }
    // Only the low 12 bits are the handle. The upper four bits of the second byte are cleared here
    // because SendPacket puts its flags there and compares the rest.
    mConnectionHandleLow = event.handleLow;
    mConnectionHandleHigh = event.handleHigh & 0x0F;
    StatusLine("Bluetooth connection established.");
    mConnected = true;
    return 0;
}

// Finds one device and decides whether it may be connected. The first result is taken into
// mModuleAddress; a set robot address must equal it, otherwise the user is asked. Any result but 0
// makes Connect give up and close the port.
signed char Bluetooth::Inquiry()
{
    signed char result = Write(INQUIRY);
    if (result == 0)
        result = ReceivePacket();
    if (result != 0)
    {
        StatusLineErr("Bluetooth - No command status event after inquiry request.", result);
        return result;
    }
    // The module searches for several seconds; a device it finds comes as
    // an inquiry result, the end of the search as inquiry complete.
    const Clock::time_point deadline = After(mWaits.inquiryMs);
    for (;;)
    {
        const int left = MsUntil(deadline);
        if (left == 0 || iStopRequested())
        {
            // Rounds up to whole seconds: 12800 ms gives 13799 / 1000, shown as 13 s.
            StatusLine(iStopRequested() ? wxString("Bluetooth - Inquiry stopped.")
                                        : wxString::Format("Bluetooth - No device found within %d s.",
                                                           (mWaits.inquiryMs + 999) / 1000));
            return ERR_INQUIRY_NO_RESULT;
        }
        // Failed reads are normal while the module searches, so they are retried after a short
        // pause until the deadline. Only a lost line ends the search at once.
        if (ReceivePacket(std::min(left, mWaits.packetMs)) != 0)
        {
            if (mLineLost)
                return 1;
            iSleepUnlessStopped(INQUIRY_RETRY_MS);
            continue;
        }
        HciEvent event;
        if (!CurrentEvent(event))
            continue;
        if (event.code == HCI_EVENT_INQUIRY_RESULT)
        {
            // The address is copied out now because the next read overwrites mPacket.
            std::memcpy(mModuleAddress, event.address, HCI_ADDRESS_SIZE);
            break;
        }
        if (event.code == HCI_EVENT_INQUIRY_COMPLETE)
        {
            StatusLine("Bluetooth - Inquiry completed but no result.");
            return ERR_INQUIRY_NO_RESULT;
        }
    }
    // Lets the search finish before any further command, such as the name or connection request,
    // is written.
    if (AwaitEvent(HCI_EVENT_INQUIRY_COMPLETE, mWaits.packetMs) != 0)
    {
        StatusLine("Bluetooth - No inquiry complete event.");
        return 1;
    }
    StatusLine("Got inquiry result!");
    StatusLine("Module address: " + GetModuleAddress());

    if (mHasRobotAddress)
    {
        if (std::memcmp(mModuleAddress, mRobotAddress, HCI_ADDRESS_SIZE) == 0)
            return 0;
        StatusLine("Bluetooth - Refused the device " + GetModuleAddress() + ": the robot's module is " +
                   GetRobotAddress() + ".");
        return ERR_DEVICE_REFUSED;
    }
    if (!ConfirmDevice())
    {
        StatusLine("Bluetooth - The device " + GetModuleAddress() +
                   " was not confirmed as the robot's module; not connecting.");
        return ERR_DEVICE_REFUSED;
    }
    return 0;
}

// An empty string stands for any failure: not sent, no answer in time, refused, or an error
// status. ConfirmDevice then shows the address alone.
std::string Bluetooth::RemoteName()
{
    if (Write(RemoteNameRequest(mModuleAddress)) != 0 ||
        AwaitEvent(HCI_EVENT_REMOTE_NAME_COMPLETE, mWaits.connectMs) != 0)
        return std::string();
    HciEvent event;
    // The code is checked as well as the status, since AwaitEvent also returns 0 for a command
    // status that refuses the request.
    if (!CurrentEvent(event) || event.code != HCI_EVENT_REMOTE_NAME_COMPLETE || event.status != 0)
        return std::string();
    return event.name;
}

// Any answer but yes leaves the robot's address unset. A yes stores the device, so later inquiries
// compare against it without asking, and SaveSelf writes it out.
bool Bluetooth::ConfirmDevice()
{
    const wxString name = ShownName(RemoteName());
    wxString device = GetModuleAddress();
    if (!name.empty())
        device << " \"" << name << "\"";
    const wxString message = "The Bluetooth inquiry found the device " + device +
                             ". Is it the robot's module? Only a device you confirm is connected; its address is "
                             "then kept as the robot's.";
    if (iMessageBox(message, "Bluetooth device", wxYES_NO | wxICON_QUESTION) != wxYES)
        return false;
    std::memcpy(mRobotAddress, mModuleAddress, HCI_ADDRESS_SIZE);
    mHasRobotAddress = true;
    StatusLine("Bluetooth - Robot's module address set to " + GetRobotAddress() + ".");
    return true;
}

// Closes the port whatever the module answers; a nonzero result only says that the command or its
// confirmation failed.
signed char Bluetooth::Disconnect()
{
    if (!mConnected)
    {
        CloseSerialPort();
        return 0;
    }
    // Cleared before the command is sent, so the object counts as disconnected even if the wait
    // below fails.
    mConnected = false;
    mKept.clear();
    signed char result = Write(DisconnectCommand(mConnectionHandleLow, mConnectionHandleHigh));
    // The command status first, then the disconnection complete event.
    if (result == 0)
        result = AwaitEvent(HCI_EVENT_DISCONNECTION_COMPLETE, mWaits.packetMs);
    CloseSerialPort();
    return result;
}

// Data

signed char Bluetooth::SendPacket(const unsigned char* data, unsigned short length)
{
    // Handle with flags 1 in its upper bits, one length byte (high byte 0).
    Bytes packet = {HCI_ACL_PACKET, mConnectionHandleLow, (unsigned char)(mConnectionHandleHigh | 0x10),
                    (unsigned char)length, 0x00};
    packet.insert(packet.end(), data, data + length);
    if (Write(packet) != 0)
        return 1;
    // A single deadline for the whole exchange; robot data and unrelated events that arrive
    // meanwhile do not extend it.
    const Clock::time_point deadline = After(mWaits.packetMs);
    for (;;)
    {
        const int left = MsUntil(deadline);
        if (left == 0 || ReceivePacket(left) != 0)
        {
            StatusLine("Bluetooth Send Buffer - Could not receive confirmation.");
            return 1;
        }
        // The robot may answer before the module reports the packet sent:
        // its data is kept for the next receive.
        if (KeepData())
        {
            if (!mConnected)
                return 3;
            continue;
        }
        HciEvent event;
        if (!CurrentEvent(event))
            continue;
        if (event.code == HCI_EVENT_DISCONNECTION_COMPLETE)
        {
            StatusLine("Bluetooth Send Buffer - Disconnected.");
            ClosedByEvent(event);
            return 3;
        }
        if (event.code != HCI_EVENT_COMPLETED_PACKETS)
            continue;
        // Exactly one packet completed on this one handle confirms the send. This works because
        // SendBuffer hands over the next piece only after the previous one was confirmed.
        if (event.numberOfHandles == 1 && event.handleLow == mConnectionHandleLow &&
            (event.handleHigh & 0x0F) == mConnectionHandleHigh && event.completedCount == 1)
            return 0;
        StatusLine(wxString::Format(
            "Bluetooth Send Buffer - Confirmation received - Bad results. # = %d. Conn = %X %X. #Res = %d.",
            (int)event.numberOfHandles, (unsigned)event.handleLow, (unsigned)event.handleHigh,
            (int)(event.completedCount & 0xFF)));
        return 1;
    }
}

// Cuts the buffer into packets of at most MAX_DATA_PER_PACKET bytes and stops at the first that
// fails; the earlier ones have then already gone out. A length of 0 succeeds without sending
// anything.
signed char Bluetooth::SendBuffer(const unsigned char* buffer, unsigned short length)
{
    if (!mConnected || (!buffer && length > 0))
        return 1;
    for (unsigned short done = 0; done < length;)
    {
        const unsigned short count = std::min<unsigned short>(MAX_DATA_PER_PACKET, (unsigned short)(length - done));
        const signed char result = SendPacket(buffer + done, count);
        if (result != 0)
            return result;
        done = (unsigned short)(done + count);
    }
    return 0;
}

signed char Bluetooth::SendString(const wxString& string)
{
    if (!mConnected)
        return 1;
    if (string.empty())
        return 2;
    const std::string bytes = TextToBytes(string);
    // The limit applies to the converted bytes, not the characters, since SendBuffer takes an
    // unsigned short length.
    if (bytes.size() > 0xFFFF)
        return 2;
    return SendBuffer((const unsigned char*)bytes.data(), (unsigned short)bytes.size());
}

// All or nothing: on a time-out the bytes received so far stay in mKept for the next call, and
// `buffer` is not written.
signed char Bluetooth::ReceiveBuffer(unsigned char* buffer, unsigned short length)
{
    if (!mConnected || (!buffer && length > 0))
        return 1;
    while (mKept.size() < length)
    {
        const signed char result = AwaitData(mWaits.packetMs);
        // If the connection closed during the wait the result is 1, whatever code the read gave.
        if (result != 0)
            return mConnected ? result : 1;
    }
    if (length > 0)
    {
        std::memcpy(buffer, mKept.data(), length);
        mKept.erase(mKept.begin(), mKept.begin() + length);
    }
    return 0;
}

// Returns 0 with a line including its newline, 1 if not connected, 2 if nothing came, 3 if no
// newline came in time or within the longest line. Whatever follows the newline stays in mKept for
// the next call.
signed char Bluetooth::ReceiveString(wxString& string)
{
    if (!mConnected)
        return 1;
    const size_t longest = SerialPort::LINE_BUFFER_SIZE - 1;
    for (;;)
    {
        const size_t searched = std::min(mKept.size(), longest);
        // Only the first `longest` bytes are searched, so a newline further on does not make an
        // overlong line valid. With "OK\nX" kept, the newline is at index 2, length becomes 3 and
        // "X" remains.
        const auto end = std::find(mKept.begin(), mKept.begin() + searched, (unsigned char)'\n');
        if (end != mKept.begin() + searched)
        {
            const size_t length = (size_t)(end - mKept.begin()) + 1;
            string = BytesToText((const char*)mKept.data(), length);
            mKept.erase(mKept.begin(), mKept.begin() + length);
            return 0;
        }
        if (mKept.size() >= longest)
            break;
        if (AwaitData(mWaits.packetMs) != 0)
        {
            if (!mConnected)
                return 1;
            if (mKept.empty())
                return 2;
            break;
        }
    }
    // The partial line is dropped, so that the next line starts clean.
    mKept.erase(mKept.begin(), mKept.begin() + std::min(mKept.size(), longest));
    StatusLine("Bluetooth - ReceiveString - Couldn't receive string (no end of line).");
    return 3;
}

// Throws away what the robot sent earlier, so that the next receive starts with new data. Reports
// 0 even if the connection closes meanwhile.
signed char Bluetooth::Synchronize()
{
    if (!mConnected)
        return 0;
    mKept.clear();
    const Clock::time_point deadline = After(SYNCHRONIZE_LIMIT_MS);
    while (mConnected && MsUntil(deadline) > 0 && ReceivePacket(SYNCHRONIZE_QUIET_MS) == 0)
    {
        HciEvent event;
        // KeepData is used here for its handling of a ROK module's extra events; the bytes it
        // stores are removed by the second clear below.
        if (!KeepData() && CurrentEvent(event))
            ClosedByEvent(event);
    }
    mKept.clear();
    return 0;
}

// Settings

void Bluetooth::Configure()
{
    SerialPort::AskForPort(CAPTION,
                           "Please enter the path of the Bluetooth module's serial device (for example /dev/ttyUSB0).",
                           true, mPort);

    wxArrayString rates;
    // If the current rate is not in the list, the first entry is preselected.
    int rateInitial = 0;
    for (unsigned int i = 0; i < sizeof BAUD_RATES / sizeof BAUD_RATES[0]; ++i)
    {
        rates.Add(wxString::Format("%u", BAUD_RATES[i]));
        if (BAUD_RATES[i] == mBaudRate)
            rateInitial = (int)i;
    }
    const int rate = iGetSingleChoiceIndex("Please select the appropiate baudrate.", CAPTION, rates, rateInitial);
    // A negative index means that no choice was made, and the rate stays.
    if (rate >= 0 && rate < (int)rates.size())
        mBaudRate = BAUD_RATES[rate];

    wxString address = GetRobotAddress();
    if (iGetTextFromUser("Bluetooth address of the robot's module (for example 00:11:22:33:44:55). Leave it "
                         "empty to be asked about the device an inquiry finds.",
                         CAPTION, address))
    {
        // Trimmed before parsing, so an entry of blanks counts as empty and clears the address.
        address.Trim(true).Trim(false);
        if (!SetRobotAddress(address))
            StatusLine("Bluetooth - \"" + ShowControlCharacters(address) +
                       "\" is no Bluetooth address, keeping the robot's module address.");
    }

    StatusLine(wxString::Format("Bluetooth SerialPort - COM port set to %s.", mPort));
    StatusLine(wxString::Format("Bluetooth SerialPort - Baudrate set to %d.", (int)mBaudRate));
    StatusLine(mHasRobotAddress ? "Bluetooth - Robot's module address set to " + GetRobotAddress() + "."
                                : wxString("Bluetooth - No robot's module address: the device an inquiry finds "
                                           "is offered for confirmation."));
}

XMLElement* Bluetooth::SaveSelf()
{
    XMLElement* element = new XMLElement(GetShortXMLName());
    element->AddAttribute(new XMLAttribute("port", mPort, true));
    element->AddAttribute(new XMLAttribute("baudrate", (long)mBaudRate));
    // Empty if no address is set. Load passes that through SetRobotAddress, which accepts it as no
    // address, so the setting survives a save and load.
    element->AddAttribute(new XMLAttribute("robot_address", GetRobotAddress(), true));
    return element;
}

void Bluetooth::Load(XMLElement* element, XMLLoader* loader)
{
    CommLink::Load(element, loader);
    // The base class gets to see a null element first; the settings here then keep their values.
    if (!element)
        return;

    SerialPort::LoadPortAndBaudRate(element, "Bluetooth", mPort, mBaudRate);

    // Files written before the address was a setting have none: the
    // inquiry's device is then offered for confirmation.
    wxString address;
    // An attribute that cannot be read leaves the address alone without a message; one that reads
    // but does not parse is reported.
    if (element->ReadString("robot_address", address) && !SetRobotAddress(address))
        StatusLine("Bluetooth - The value" + QuotedPath(ShowControlCharacters(address)) +
                   " for attribute robot_address is no Bluetooth address, keeping" +
                   QuotedPath(GetRobotAddress()) + ".");
}
