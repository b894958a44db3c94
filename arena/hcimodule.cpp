/*
 * Plays a Bluetooth module on a serial byte stream by cutting the host's bytes into packets and
 * answering them as they complete. Feed collects bytes in mInput and passes each whole packet to
 * Command or Data. Command answers from mIdentity and opens or ends the single connection, whose
 * state is mConnected. Data hands the payload to the firmware, and ToHost wraps the firmware's
 * answer into packets; Release takes the same way back for answers the firmware had held. Data
 * reaches the firmware only after a successful Create Connection, so that command must come first.
 */
#include "arena/hcimodule.h"

#include <algorithm>
#include <cstring>

namespace
{
const unsigned char COMMAND = 0x01;
const unsigned char ACL_DATA = 0x02;
const unsigned char EVENT = 0x04;

const unsigned short RESET = 0x0C03;
const unsigned short SET_EVENT_MASK = 0x0C01;
const unsigned short READ_BD_ADDR = 0x1009;
const unsigned short INQUIRY = 0x0401;
const unsigned short CREATE_CONNECTION = 0x0405;
const unsigned short DISCONNECT = 0x0406;
const unsigned short REMOTE_NAME_REQUEST = 0x0419;

const unsigned char STATUS_OK = 0x00;
const unsigned char STATUS_UNKNOWN_COMMAND = 0x01;
const unsigned char STATUS_PAGE_TIMEOUT = 0x04;
const unsigned char REASON_LOCAL_HOST = 0x16;
// Class of device: major class toy (08), minor class robot (01).
const unsigned char CLASS_TOY_ROBOT[3] = {0x04, 0x08, 0x00};
// A remote name event carries status, address and name, 1 + 6 + 248 = 255 bytes, which is the most
// its one-byte length can state.
const size_t NAME_SIZE = 248;
// A host packet longer than this is no packet of a host: it is dropped.
const size_t MAX_INPUT = 5 + 65535;

// Packets contain zero bytes, so strings are built from a byte range of known length; a C string
// would end at the first zero.
std::string Bytes(std::initializer_list<unsigned char> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The length byte is the size cut to 8 bits, so the parameters must not exceed 255 bytes.
std::string Event(unsigned char code, const std::string& parameters)
{
    return Bytes({EVENT, code, (unsigned char)parameters.size()}) + parameters;
}

std::string Low(unsigned short value)
{
    return Bytes({(unsigned char)(value & 0xFF), (unsigned char)(value >> 8)});
}

// The leading 01 is the number of command packets the host may send next; CommandStatus carries
// the same count, but after its status.
std::string CommandComplete(unsigned short opcode, const std::string& returned)
{
    return Event(0x0E, Bytes({0x01}) + Low(opcode) + returned);
}

std::string CommandStatus(unsigned short opcode, unsigned char status)
{
    return Event(0x0F, Bytes({status, 0x01}) + Low(opcode));
}

// The identity holds its addresses in wire order already, so the bytes are copied without
// reversal.
std::string Address(const unsigned char* address)
{
    return std::string((const char*)address, HciModule::ADDRESS_SIZE);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

// The identity is copied, but the firmware is kept by reference and must outlive the module.
HciModule::HciModule(IRobotSession& firmware, const Identity& identity)
    : mFirmware(firmware), mIdentity(identity), mROK(identity.localAddress[4] == 0x80)
{
}

bool HciModule::ParseAddress(const std::string& text, unsigned char* address)
{
    // Six pairs and five colons make 17 characters; with this length the indexing below stays
    // inside the text.
    if (text.size() != 3 * ADDRESS_SIZE - 1)
        return false;
    unsigned char parsed[ADDRESS_SIZE];
    for (size_t i = 0; i < ADDRESS_SIZE; ++i)
    {
        const int high = HexDigit(text[3 * i]), low = HexDigit(text[3 * i + 1]);
        if (high < 0 || low < 0 || (i + 1 < ADDRESS_SIZE && text[3 * i + 2] != ':'))
            return false;
        // The text starts with the most significant byte, so pairs are stored from the back: in
        // 00:11:22:33:44:55 the pair 55, at i = 5, goes to parsed[0].
        parsed[ADDRESS_SIZE - 1 - i] = (unsigned char)(high * 16 + low);
    }
    std::memcpy(address, parsed, ADDRESS_SIZE);
    return true;
}

void HciModule::Feed(const char* data, size_t length, std::string& out)
{
    mInput.append(data, length);
    size_t used = 0;
    for (;;)
    {
        const size_t left = mInput.size() - used;
        const unsigned char* p = (const unsigned char*)mInput.data() + used;
        if (left == 0)
            break;
        // Size 0 means that the length field has not arrived yet. If 01 03 0C comes first, left is
        // 3 and the bytes wait; once 00 follows, size is 4 + 0 and the packet is handled as opcode
        // 0x0C03.
        size_t size = 0;
        if (p[0] == COMMAND)
            size = left < 4 ? 0 : 4 + p[3];
        else if (p[0] == ACL_DATA)
            size = left < 5 ? 0 : 5 + (p[3] | (p[4] << 8));
        else
        {
            ++used; // not the start of a packet
            continue;
        }
        if (size == 0 || left < size)
            break;
        const std::string packet((const char*)p, size);
        used += size;
        // The bytes are cast to unsigned before they are combined, since a signed char of 0x80 or
        // more would spread its sign into the upper bits. For data, the mask 0x0F removes the
        // flags: 2A 20 gives handle 0x002A.
        if (p[0] == COMMAND)
            Command((unsigned short)((unsigned char)packet[1] | ((unsigned char)packet[2] << 8)), packet.substr(4), out);
        else
            Data((unsigned short)((unsigned char)packet[1] | (((unsigned char)packet[2] & 0x0F) << 8)), packet.substr(5),
                 out);
    }
    // Erasing waits for the end of the loop because p points into mInput. What remains is the
    // unfinished packet that the next call continues.
    mInput.erase(0, used);
    if (mInput.size() > MAX_INPUT)
        mInput.clear();
}

void HciModule::Command(unsigned short opcode, const std::string& parameters, std::string& out)
{
    switch (opcode)
    {
    case RESET:
        // An open connection ends without a disconnection event here; the host gets just the
        // command complete.
        EndConnection();
        out += CommandComplete(opcode, Bytes({STATUS_OK}));
        return;
    case SET_EVENT_MASK:
        out += CommandComplete(opcode, Bytes({STATUS_OK}));
        return;
    case READ_BD_ADDR:
        out += CommandComplete(opcode, Bytes({STATUS_OK}) + Address(mIdentity.localAddress));
        return;
    case INQUIRY:
        out += CommandStatus(opcode, STATUS_OK);
        // One response: address, page scan repetition mode R1, two reserved
        // bytes, class of device, clock offset.
        out += Event(0x02, Bytes({0x01}) + Address(mIdentity.robotAddress) + Bytes({0x01, 0x00, 0x00}) +
                               std::string((const char*)CLASS_TOY_ROBOT, 3) + Bytes({0x00, 0x00}));
        out += Event(0x01, Bytes({STATUS_OK}));
        return;
    case CREATE_CONNECTION:
    {
        out += CommandStatus(opcode, STATUS_OK);
        // The size is tested before the comparison, so a command too short to hold an address
        // counts as one for an unknown device.
        const bool robot = parameters.size() >= ADDRESS_SIZE &&
                           std::memcmp(parameters.data(), mIdentity.robotAddress, ADDRESS_SIZE) == 0;
        // A second request during a connection also fails with the page timeout, and the existing
        // connection stays as it is.
        if (!robot || mConnected)
        {
            // The failure names the address the host asked for, padded with zeros if it was cut
            // short, so that the event keeps its 11 parameter bytes.
            std::string asked = parameters.substr(0, ADDRESS_SIZE);
            asked.resize(ADDRESS_SIZE, '\0');
            out += Event(0x03, Bytes({STATUS_PAGE_TIMEOUT}) + Low(0) + asked + Bytes({0x01, 0x00}));
            return;
        }
        // The robot's session starts with the radio connection (in lockstep
        // mode the world restarts, so every connection sees the same run).
        mConnected = true;
        mFirmware.Reconnected();
        // Link type ACL (01), no encryption.
        out += Event(0x03, Bytes({STATUS_OK}) + Low(HANDLE) + Address(mIdentity.robotAddress) + Bytes({0x01, 0x00}));
        return;
    }
    case REMOTE_NAME_REQUEST:
    {
        out += CommandStatus(opcode, STATUS_OK);
        const bool robot = parameters.size() >= ADDRESS_SIZE &&
                           std::memcmp(parameters.data(), mIdentity.robotAddress, ADDRESS_SIZE) == 0;
        // The name field has a fixed size: a longer name is cut, a shorter one is filled with
        // zeros, and a failed request sends zeros alone.
        std::string name = robot ? mIdentity.robotName.substr(0, NAME_SIZE) : std::string();
        name.resize(NAME_SIZE, '\0');
        out += Event(0x07, Bytes({robot ? STATUS_OK : STATUS_PAGE_TIMEOUT}) + Address(mIdentity.robotAddress) + name);
        return;
    }
    case DISCONNECT:
    {
        const bool ours = mConnected && parameters.size() >= 2 &&
                          ((unsigned char)parameters[0] | (((unsigned char)parameters[1] & 0x0F) << 8)) == HANDLE;
        // 0C: command disallowed (no such connection).
        out += CommandStatus(opcode, ours ? STATUS_OK : 0x0C);
        // A handle that is not open gets the status alone, with no disconnection event after it.
        if (!ours)
            return;
        EndConnection();
        out += Event(0x05, Bytes({STATUS_OK}) + Low(HANDLE) + Bytes({REASON_LOCAL_HOST}));
        return;
    }
    default:
        out += CommandComplete(opcode, Bytes({STATUS_UNKNOWN_COMMAND}));
        return;
    }
}

void HciModule::Data(unsigned short handle, const std::string& data, std::string& out)
{
    if (!mConnected || handle != HANDLE)
        return;
    out += Event(0x13, Bytes({0x01}) + Low(HANDLE) + Low(1));
    std::string answer;
    mFirmware.Feed(data.data(), data.size(), answer);
    ToHost(answer, out);
}

void HciModule::Release(std::string& out)
{
    // The firmware is released even without a connection, so that it does not stay held; its
    // answer is then dropped.
    std::string answer;
    mFirmware.Release(answer);
    if (mConnected)
        ToHost(answer, out);
}

void HciModule::ToHost(const std::string& data, std::string& out) const
{
    // An answer of 300 bytes leaves as packets of 128, 128 and 44 bytes, and an empty answer sends
    // nothing. Each packet is marked as a first packet, with 2A 20 as its handle bytes.
    for (size_t done = 0; done < data.size();)
    {
        const size_t count = std::min(MAX_DATA_PER_PACKET, data.size() - done);
        // Flags 2 (first packet of a message) in the upper bits of the handle.
        out += Bytes({ACL_DATA, (unsigned char)(HANDLE & 0xFF), (unsigned char)(0x20 | (HANDLE >> 8))}) +
               Low((unsigned short)count) + data.substr(done, count);
        if (mROK)
            out += Event(0xFF, Bytes({0x00}));
        done += count;
    }
}

void HciModule::EndConnection()
{
    // The test keeps a Reset or a new host from reporting a disconnection to a firmware that had
    // no connection through this module.
    if (mConnected)
        mFirmware.Disconnected();
    mConnected = false;
}

// Clearing the input keeps half a packet from an earlier host from being joined to the first bytes
// of the new one.
void HciModule::Reconnected()
{
    // A new host: the module starts afresh; the robot's session begins
    // with the next connection to it.
    mInput.clear();
    EndConnection();
}

void HciModule::Disconnected()
{
    mInput.clear();
    EndConnection();
    mFirmware.Disconnected();
}
