/*
 * Frames and decodes HCI packets from byte buffers without keeping state. A reader calls
 * HciBytesNeeded after each piece arrives until it returns 0, then passes the whole packet to the
 * event or ACL parser. Both parsers require the size to match the packet's length field exactly.
 */
#include "comm/hcipacket.h"

#include <cstdio>
#include <cstring>

namespace
{
// Low byte first: 34 12 reads as 0x1234.
unsigned short Word(const unsigned char* bytes)
{
    return (unsigned short)(bytes[0] | (bytes[1] << 8));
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

// Works in two stages, because the length field is readable only once the header is in. An event
// with 4 parameter bytes asks for 1 byte, then 2, then 4.
size_t HciBytesNeeded(const unsigned char* packet, size_t have)
{
    if (have == 0)
        return 1;
    size_t total;
    if (packet[0] == HCI_EVENT_PACKET)
        total = have < HCI_EVENT_HEADER_SIZE ? HCI_EVENT_HEADER_SIZE : HCI_EVENT_HEADER_SIZE + packet[2];
    else if (packet[0] == HCI_ACL_PACKET)
        total = have < HCI_ACL_HEADER_SIZE ? HCI_ACL_HEADER_SIZE : HCI_ACL_HEADER_SIZE + Word(packet + 3);
    else
        return HCI_NOT_A_PACKET;
    return have >= total ? 0 : total - have;
}

bool ParseHciEvent(const unsigned char* packet, size_t size, HciEvent& event)
{
    if (!packet || size < HCI_EVENT_HEADER_SIZE || packet[0] != HCI_EVENT_PACKET ||
        size != HCI_EVENT_HEADER_SIZE + packet[2])
        return false;
    // Clears what an earlier event left behind. A false return below this point has therefore
    // already overwritten the caller's event.
    event = HciEvent();
    event.code = packet[1];
    const unsigned char* p = packet + HCI_EVENT_HEADER_SIZE;
    const size_t n = packet[2];
    switch (event.code)
    {
    case HCI_EVENT_INQUIRY_COMPLETE:
        if (n < 1)
            return false;
        event.status = p[0];
        return true;
    case HCI_EVENT_INQUIRY_RESULT:
        // Number of responses, then the first response's address.
        if (n < 1 + HCI_ADDRESS_SIZE || p[0] == 0)
            return false;
        std::memcpy(event.address, p + 1, HCI_ADDRESS_SIZE);
        return true;
    case HCI_EVENT_CONNECTION_COMPLETE:
        // Status, handle, address, link type, encryption.
        if (n < 3)
            return false;
        event.status = p[0];
        event.handleLow = p[1];
        event.handleHigh = p[2];
        // The address is optional here: a shorter event is still accepted and leaves it at zero.
        if (n >= 3 + HCI_ADDRESS_SIZE)
            std::memcpy(event.address, p + 3, HCI_ADDRESS_SIZE);
        return true;
    case HCI_EVENT_DISCONNECTION_COMPLETE:
        // Status, handle, reason.
        if (n < 3)
            return false;
        event.status = p[0];
        event.handleLow = p[1];
        event.handleHigh = p[2];
        return true;
    case HCI_EVENT_REMOTE_NAME_COMPLETE:
    {
        // Status, address, name (NUL-terminated unless it fills its 248 bytes).
        if (n < 1 + HCI_ADDRESS_SIZE)
            return false;
        event.status = p[0];
        std::memcpy(event.address, p + 1, HCI_ADDRESS_SIZE);
        const char* name = (const char*)(p + 1 + HCI_ADDRESS_SIZE);
        const size_t room = n - 1 - HCI_ADDRESS_SIZE;
        // Bounded by the bytes present as well as by 248, so a name without a NUL is not read past
        // the packet.
        event.name.assign(name, strnlen(name, room < HCI_NAME_SIZE ? room : HCI_NAME_SIZE));
        return true;
    }
    case HCI_EVENT_COMMAND_COMPLETE:
        // Number of commands allowed, opcode, return parameters (status first).
        if (n < 3)
            return false;
        event.opcode = Word(p + 1);
        // An answer without return parameters counts as status 0.
        event.status = n >= 4 ? p[3] : 0;
        return true;
    case HCI_EVENT_COMMAND_STATUS:
        // Status, number of commands allowed, opcode.
        if (n < 4)
            return false;
        event.status = p[0];
        event.opcode = Word(p + 2);
        return true;
    case HCI_EVENT_COMPLETED_PACKETS:
        // Number of handles, then their handles, then their counts.
        if (n < 1 || n < 1 + 4 * (size_t)p[0])
            return false;
        event.numberOfHandles = p[0];
        if (p[0] > 0)
        {
            event.handleLow = p[1];
            event.handleHigh = p[2];
            // The counts start after the last handle: with two handles the first count is at p[5].
            event.completedCount = Word(p + 1 + 2 * (size_t)p[0]);
        }
        return true;
    default:
        // An event the host does not evaluate: only its code is read.
        return true;
    }
}

bool ParseHciAcl(const unsigned char* packet, size_t size, HciAclData& acl)
{
    if (!packet || size < HCI_ACL_HEADER_SIZE || packet[0] != HCI_ACL_PACKET ||
        size != HCI_ACL_HEADER_SIZE + Word(packet + 3))
        return false;
    // Bytes 2A 20 give handle 0x02A and flags 2.
    acl.handle = (unsigned short)(packet[1] | ((packet[2] & 0x0F) << 8));
    acl.flags = (unsigned char)(packet[2] >> 4);
    // Points into the caller's packet, so it is valid only as long as that buffer is left
    // unchanged.
    acl.data = packet + HCI_ACL_HEADER_SIZE;
    acl.length = size - HCI_ACL_HEADER_SIZE;
    return true;
}

std::string FormatBluetoothAddress(const unsigned char* address)
{
    // 17 characters and the terminating NUL.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", address[5], address[4], address[3], address[2],
                  address[1], address[0]);
    return text;
}

bool ParseBluetoothAddress(const std::string& text, unsigned char* address)
{
    if (text.size() != 17)
        return false;
    unsigned char parsed[HCI_ADDRESS_SIZE];
    for (size_t i = 0; i < HCI_ADDRESS_SIZE; ++i)
    {
        // Each byte takes three characters of text: i = 2 reads positions 6 and 7 and is stored at
        // index 3, which reverses the order. The last pair has no separator after it.
        const int high = HexDigit(text[3 * i]), low = HexDigit(text[3 * i + 1]);
        if (high < 0 || low < 0 || (i < 5 && text[3 * i + 2] != ':'))
            return false;
        parsed[HCI_ADDRESS_SIZE - 1 - i] = (unsigned char)(high * 16 + low);
    }
    std::memcpy(address, parsed, HCI_ADDRESS_SIZE);
    return true;
}
