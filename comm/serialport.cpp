/*
 * Runs a serial link on top of SerialDevice: it connects, sends and receives buffers or lines,
 * asks the user for a port and speed, and saves and loads the settings. Setters, dialogs and
 * loading only change members; Connect hands them to the device, so an open link keeps its old
 * settings until it is disconnected and connected again. Transfers are refused unless mConnected
 * is set. A hard error while sending or receiving a buffer or a line ends in LoseDevice, which
 * closes the link, and a new Connect is then needed.
 */
#include "comm/serialport.h"

#include <climits>
#include <string>

#include <wx/arrstr.h>

#include "comm/bytetext.h"
#include "utils/ithread.h"
#include "utils/prompt.h"
#include "utils/filenames.h"
#include "utils/statusline.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

namespace
{
const char* const CAPTION = "Configure serial port";

// Sizes the driver queues are asked for.
const unsigned int INPUT_QUEUE_SIZE = 32768;
const unsigned int OUTPUT_QUEUE_SIZE = 9216;

// Empty reads (about 100 ms each) a block read waits through.
const int RECEIVE_BUFFER_EMPTY_READS = 50;
// One-byte reads that wait for the first byte of a line.
const int FIRST_BYTE_READS = 100;
// Empty reads after the first byte before a line is given up.
const int LINE_EMPTY_READS = 1000;
// Bytes dropped at most when stale input is discarded: more than the input
// queue holds is no longer stale input but a device that sends without end.
const long DISCARD_LIMIT = INPUT_QUEUE_SIZE;

// The dialog's answer is used as an index into this table, and Configure preselects index 3
// (57600) by number, so a change of order or length has to be matched there.
const unsigned int DIALOG_BAUD_RATES[] = {9600, 19200, 38400, 57600, 115200, 230400};
const unsigned int DEFAULT_BAUD_RATE = 57600;

void ReportInvalid(const wxString& owner, const char* attribute, long value, const char* allowed, long kept)
{
    StatusLine(wxString::Format("%s - Invalid value %ld for attribute %s (%s), keeping %ld.", owner, value,
                                attribute, allowed, kept));
}
} // namespace

const wxString SerialPort::ItemDesc = "Serial Port";

SerialPort::SerialPort()
    : mBuffer(new char[LINE_BUFFER_SIZE]), mPort(SerialDevice::DefaultPortName()), mBaudRate(DEFAULT_BAUD_RATE),
      mParity(SERIAL_PARITY_NONE), mStopBits(SERIAL_STOPBITS_TWO), mByteSize(8)
{
}

// Here stopBits is a count, not a SerialStopBits code: 2 gives two stop bits and any other value
// gives one. SetStopBits takes the code instead, where 1 means one and a half.
SerialPort::SerialPort(unsigned char stopBits, unsigned int baudRate) : SerialPort()
{
    mStopBits = stopBits == 2 ? SERIAL_STOPBITS_TWO : SERIAL_STOPBITS_ONE;
    mBaudRate = baudRate;
}

SerialPort::SerialPort(unsigned char stopBits, unsigned int baudRate, wxString port) : SerialPort(stopBits, baudRate)
{
    mPort = port;
}

SerialPort::~SerialPort()
{
    Disconnect();
}

wxString SerialPort::GetShortXMLName()
{
    return "commlink-serialport";
}

wxString SerialPort::GetXMLName()
{
    return GetShortXMLName();
}

void SerialPort::SetCommPort(wxString commPort)
{
    mPort = commPort;
}

void SerialPort::SetBaudRate(unsigned int baudRate)
{
    mBaudRate = baudRate;
}

void SerialPort::SetParity(unsigned char parity)
{
    mParity = parity;
}

void SerialPort::SetByteSize(unsigned char byteSize)
{
    mByteSize = byteSize;
}

// Stored unchecked, like parity and byte size; a value or combination the device refuses shows up
// only as result 3 of Connect.
void SerialPort::SetStopBits(unsigned char stopBits)
{
    mStopBits = stopBits;
}

void SerialPort::SetTimeouts(const SerialTimeouts& timeouts)
{
    mTimeouts = timeouts;
}

// Returns 0 when connected, also if it already was; 1 to 5 name the step that failed. The line
// settings must be fetched before they are applied, because ApplyLineSettings patches the fetched
// ones and fails without them.
signed char SerialPort::Connect()
{
    if (mConnected)
        return 0;
    // The device is closed again by its destructor on every failure below.
    SerialDevice device;
    if (!device.Open(mPort))
        return 1;
    if (!device.FetchLineSettings())
        return 2;
    SerialLineSettings line;
    line.baudRate = mBaudRate;
    line.byteSize = mByteSize;
    line.parity = mParity;
    line.stopBits = mStopBits;
    if (!device.ApplyLineSettings(line))
        return 3;
    if (!device.SetQueueSizes(INPUT_QUEUE_SIZE, OUTPUT_QUEUE_SIZE))
        return 4;
    if (!device.SetTimeouts(mTimeouts))
        return 5;
    // Only a fully configured device replaces the member. The move has to come before
    // DiscardInput, which reads through mDevice.
    mDevice = std::move(device);
    // Whatever the robot sent before is stale.
    DiscardInput();
    mConnected = true;
    return 0;
}

signed char SerialPort::Disconnect()
{
    if (!mConnected)
        return 0;
    // A descriptor that failed to close is gone all the same: staying
    // "connected" to it would let later writes reach whatever file reuses its
    // number. Report the failure, but leave the link closed.
    bool closed = mDevice.Close();
    mConnected = false;
    return closed ? 0 : 1;
}

// Returns 1 without a connection or when it is lost, 2 for nothing to send and 3 for a partial
// write, after which the link stays open and some bytes may already be out. With the default
// time-outs, 100 bytes get at most about 100 * 1 + 250 = 350 ms.
signed char SerialPort::SendBuffer(const unsigned char* buffer, unsigned short length)
{
    if (!mConnected)
        return 1;
    if (length == 0 || !buffer)
        return 2;
    // A write the device took only in part within the write time-out failed.
    const long written = mDevice.Write(buffer, length);
    if (written < 0)
        return LoseDevice();
    if (written != (long)length)
        return 3;
    return 0;
}

signed char SerialPort::SendString(const wxString& string)
{
    if (!mConnected)
        return 1;
    if (string.empty())
        return 2;
    // The previous command goes out completely before the next one starts;
    // after its reply there is nothing left to wait for.
    if (mDevice.MayHaveOutput())
        mDevice.Drain();
    // Success is judged by the number of converted bytes, which need not equal the number of
    // characters in the string.
    std::string bytes = TextToBytes(string);
    const long written = mDevice.Write((const unsigned char*)bytes.data(), bytes.size());
    if (written < 0)
        return LoseDevice();
    if (written != (long)bytes.size())
        return 3;
    return 0;
}

// Fills the whole buffer or fails: 1 without a connection or when it is lost, 2 when bytes are
// missing. Bytes that did arrive stay in the buffer, but their number is only reported on the
// status line. A null buffer counts as nothing received, so it succeeds only for length 0.
signed char SerialPort::ReceiveBuffer(unsigned char* buffer, unsigned short length)
{
    if (!mConnected)
        return 1;
    long received = 0;
    bool gone = false;
    if (buffer)
    {
        // Counts all empty reads of the call and is not reset when data arrives, so pauses add up:
        // 50 reads of 100 ms allow about 5 seconds of silence in total.
        int emptyReads = 0;
        while (received < (long)length && emptyReads < RECEIVE_BUFFER_EMPTY_READS)
        {
            long n = mDevice.Read(buffer + received, length - received);
            gone = n < 0;
            if (gone)
                break; // the device is gone: nothing more will come
            if (n == 0)
            {
                // A stop request is looked at only after an empty read, so bytes that are already
                // waiting are still collected.
                if (iStopRequested())
                    break;
                ++emptyReads;
            }
            received += n;
        }
    }
    if (received == (long)length)
        return 0;
    StatusLine(wxString::Format("SerialPort - ReceiveBuffer - Read %ld bytes, expected %d.", received, (int)length));
    return gone ? LoseDevice() : 2;
}

// Reads one byte at a time so that whatever follows the newline stays in the device for the next
// call; the device's read-ahead keeps this from costing a system call per byte. Returns 2 when no
// first byte came and 3 when the line did not end. The caller's string changes only when a
// complete line arrived.
signed char SerialPort::ReceiveString(wxString& string)
{
    if (!mConnected)
        return 1;
    unsigned char* line = (unsigned char*)mBuffer.get();

    long n = 0;
    // At the default 100 ms per read, this waits about 10 seconds for a reply to begin.
    for (int i = 0; i < FIRST_BYTE_READS && n == 0; ++i)
    {
        n = mDevice.Read(line, 1);
        if (n == 0 && iStopRequested())
            break;
    }
    if (n < 0)
        return LoseDevice();
    if (n == 0)
        return 2;

    unsigned int stored = 1;
    int emptyReads = 0;
    bool gone = false;
    // The first byte is already stored, so stored - 1 is a valid index from the start. Stopping at
    // LINE_BUFFER_SIZE - 1 keeps one place free for the terminating zero; a longer line gives
    // result 3, and its remainder is what the next call reads.
    while (line[stored - 1] != '\n' && emptyReads < LINE_EMPTY_READS && stored < LINE_BUFFER_SIZE - 1)
    {
        n = mDevice.Read(line + stored, 1);
        gone = n < 0;
        if (gone)
            break; // the device is gone: the line will not be finished
        if (n == 0)
        {
            if (iStopRequested())
                break;
            ++emptyReads;
        }
        stored += (unsigned int)n;
    }
    if (line[stored - 1] == '\n')
    {
        line[stored] = '\0';
        string = BytesToText((const char*)line, stored);
        return 0;
    }
    StatusLine("SerialPort - ReceiveString - Couldn't receive string (no end of line).");
    return gone ? LoseDevice() : 3;
}

// Returns 1, the code for "not connected", so callers can pass it on and later calls give the same
// answer. With mConnected cleared, Disconnect has nothing left to do and Connect can open the port
// again.
signed char SerialPort::LoseDevice()
{
    // A descriptor that hung up never works again; it is closed at once so
    // that nothing is written to whatever reuses its number.
    mDevice.Close();
    mConnected = false;
    StatusLine("SerialPort - Lost the connection on" + QuotedPath(mPort) + " (hang-up or I/O error).");
    return 1;
}

// Does a single read and returns its byte count, with 0 for nothing within the time-out. A hard
// error is passed on as -1 without closing the link, unlike in the other receive methods.
long SerialPort::ReadSome(unsigned char* buffer, unsigned short length)
{
    if (!mConnected || !buffer)
        return -1;
    if (length == 0)
        return 0;
    return mDevice.Read(buffer, length);
}

// Reads until the line falls silent, so even with no stale input it waits for one empty read, 100
// ms by default. It does not test mConnected, because Connect calls it before setting that flag.
void SerialPort::DiscardInput()
{
    unsigned char byte;
    for (long dropped = 0; dropped < DISCARD_LIMIT; ++dropped)
        if (mDevice.Read(&byte, 1) <= 0)
            break;
}

signed char SerialPort::Synchronize()
{
    if (!mConnected)
        return 0;
    DiscardInput();
    // Drops what DiscardInput left when it stopped at its limit, and also any output still queued,
    // so an unsent command is lost here.
    mDevice.Purge();
    return 0;
}

// Changes port only when it returns true; a cancelled dialog or a refused path leaves it as it
// was.
bool SerialPort::AskForPort(const wxString& caption, const wxString& pathMessage, bool initialOther, wxString& port)
{
    wxArrayString ports = SerialDevice::ListPorts();
    // "Other..." is added behind the real ports, so its index equals their number: with two ports
    // they are 0 and 1, and "Other..." is 2. With no ports it is entry 0 and gets preselected
    // either way.
    const int other = (int)ports.size();
    ports.Add("Other...");
    int initial = ports.Index(port);
    if (initial == wxNOT_FOUND)
        initial = initialOther ? other : 0;
    const int choice = iGetSingleChoiceIndex("Please select the appropiate COM port.", caption, ports, initial);
    if (choice >= 0 && choice < other)
    {
        port = ports[choice];
        return true;
    }
    if (choice != other)
        return false;
    wxString path = port;
    if (!iGetTextFromUser(pathMessage, caption, path))
        return false;
    path.Trim(true).Trim(false);
    // LoadPortAndBaudRate refuses the same values, so a path accepted here also passes its checks
    // when read from saved settings.
    if (path.empty() || FindControlCharacter(path) != wxString::npos)
        return false;
    port = path;
    return true;
}

// A dialog that ends without a valid choice selects the default port or rate, not the previous
// one.
void SerialPort::Configure()
{
    if (!AskForPort(CAPTION, "Please enter the path of the serial device (for example /dev/ttyUSB0).", !mPort.empty(),
                    mPort))
        mPort = SerialDevice::DefaultPortName();

    wxArrayString rates;
    // Also the preselection for a current rate that is not in the table, such as 460800;
    // confirming the dialog unchanged then sets 57600.
    int rateInitial = 3;
    for (unsigned int i = 0; i < sizeof DIALOG_BAUD_RATES / sizeof DIALOG_BAUD_RATES[0]; ++i)
    {
        rates.Add(wxString::Format("%u", DIALOG_BAUD_RATES[i]));
        if (DIALOG_BAUD_RATES[i] == mBaudRate)
            rateInitial = (int)i;
    }
    int rate = iGetSingleChoiceIndex("Please select the appropiate baudrate.", CAPTION, rates, rateInitial);
    mBaudRate = rate >= 0 && rate < (int)rates.size() ? DIALOG_BAUD_RATES[rate] : DEFAULT_BAUD_RATE;

    StatusLine(wxString::Format("SerialPort - COM port set to %s.", mPort));
    StatusLine(wxString::Format("SerialPort - Baudrate set to %d.", (int)mBaudRate));
}

// Parity and stop bits are written as their codes, so one stop bit is stored as 0 and two as 2.
// The time-outs are not saved.
XMLElement* SerialPort::SaveSelf()
{
    XMLElement* element = new XMLElement(GetShortXMLName());
    element->AddAttribute(new XMLAttribute("port", mPort, true));
    element->AddAttribute(new XMLAttribute("baudrate", (long)mBaudRate));
    element->AddAttribute(new XMLAttribute("parity", (int)mParity));
    element->AddAttribute(new XMLAttribute("byte_size", (int)mByteSize));
    element->AddAttribute(new XMLAttribute("stop_bits", (int)mStopBits));
    return element;
}

// Works on the caller's variables and judges each attribute by itself: a refused port does not
// keep a good baud rate from being taken. The owner name only goes in front of the messages.
void SerialPort::LoadPortAndBaudRate(XMLElement* element, const wxString& owner, wxString& port,
                                     unsigned int& baudRate)
{
    wxString text;
    if (!element->ReadString("port", text))
        XMLElement::ReportMissing(element, "port");
    else if (text.empty())
        StatusLine(owner + " - Empty value for attribute port, keeping" + QuotedPath(port) + ".");
    else if (FindControlCharacter(text) != wxString::npos)
        StatusLine(owner + " - The value" + QuotedPath(ShowControlCharacters(text)) +
                   " for attribute port holds a control character, keeping" + QuotedPath(port) + ".");
    else
        port = text;

    // Numbers are read wide, so that 264 is not taken for its low byte 8.
    long value;
    // The range is tested before the cast: with a 64-bit long, 4294976896 would otherwise be cut
    // to 9600 and pass as a supported rate.
    if (!element->ReadLong("baudrate", value))
        XMLElement::ReportMissing(element, "baudrate");
    else if (value <= 0 || value > (long)UINT_MAX || !SerialDevice::IsSupportedBaudRate((unsigned int)value))
        ReportInvalid(owner, "baudrate", value, "a baud rate the serial port supports", (long)baudRate);
    else
        baudRate = (unsigned int)value;
}

void SerialPort::Load(XMLElement* element, XMLLoader* loader)
{
    CommLink::Load(element, loader);
    if (!element)
        return;

    LoadPortAndBaudRate(element, "SerialPort", mPort, mBaudRate);

    long value;
    if (!element->ReadLong("parity", value))
        XMLElement::ReportMissing(element, "parity");
    else if (value < SERIAL_PARITY_NONE || value > SERIAL_PARITY_SPACE)
        ReportInvalid("SerialPort", "parity", value, "0 none, 1 odd, 2 even, 3 mark, 4 space", (long)mParity);
    else
        mParity = (unsigned char)value;

    if (!element->ReadLong("byte_size", value))
        XMLElement::ReportMissing(element, "byte_size");
    else if (value < 5 || value > 8)
        ReportInvalid("SerialPort", "byte_size", value, "5 to 8 data bits", (long)mByteSize);
    else
        mByteSize = (unsigned char)value;

    // Each value is checked alone, not in combination: stop_bits 1 with byte_size 8 loads without
    // a message, and Connect then returns 3.
    if (!element->ReadLong("stop_bits", value))
        XMLElement::ReportMissing(element, "stop_bits");
    else if (value < SERIAL_STOPBITS_ONE || value > SERIAL_STOPBITS_TWO)
        ReportInvalid("SerialPort", "stop_bits", value, "0 one, 1 one and a half, 2 two", (long)mStopBits);
    else
        mStopBits = (unsigned char)value;
}
