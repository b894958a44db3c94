#ifndef MORAVEL_COMM_HCIPACKET_H
#define MORAVEL_COMM_HCIPACKET_H

#include <cstddef>
#include <string>

// The packets of the Bluetooth host controller interface (HCI) over a UART,
// as a module sends them to the host, read from plain byte buffers (no
// device, no state): the Bluetooth link reads bytes from its serial port and
// asks these functions how many more it needs and what a packet says.
//
// On the UART every packet starts with an indicator byte:
//   01 command    opcode low, opcode high, parameter length, parameters
//   02 ACL data   handle low, handle high (upper 4 bits: flags), length low,
//                 length high, data
//   04 event      event code, parameter length, parameters
// Bluetooth device addresses travel least significant byte first.

enum HciIndicator
{
    HCI_COMMAND_PACKET = 0x01,
    HCI_ACL_PACKET = 0x02,
    HCI_EVENT_PACKET = 0x04
};

enum HciEventCode
{
    HCI_EVENT_INQUIRY_COMPLETE = 0x01,
    HCI_EVENT_INQUIRY_RESULT = 0x02,
    HCI_EVENT_CONNECTION_COMPLETE = 0x03,
    HCI_EVENT_DISCONNECTION_COMPLETE = 0x05,
    HCI_EVENT_REMOTE_NAME_COMPLETE = 0x07,
    HCI_EVENT_COMMAND_COMPLETE = 0x0E,
    HCI_EVENT_COMMAND_STATUS = 0x0F,
    HCI_EVENT_COMPLETED_PACKETS = 0x13
};

constexpr size_t HCI_ADDRESS_SIZE = 6;
constexpr size_t HCI_EVENT_HEADER_SIZE = 3; // indicator, code, parameter length
constexpr size_t HCI_ACL_HEADER_SIZE = 5;   // indicator, 2 handle bytes, 2 length bytes
// The largest packets a module can send: an event has at most 255 parameter
// bytes, an ACL data packet at most 65535 data bytes.
constexpr size_t HCI_MAX_EVENT_SIZE = HCI_EVENT_HEADER_SIZE + 255;
constexpr size_t HCI_MAX_PACKET_SIZE = HCI_ACL_HEADER_SIZE + 65535;
// The longest name a remote name event carries.
constexpr size_t HCI_NAME_SIZE = 248;

// How many more bytes the packet whose first `have` bytes are in `packet`
// needs to be complete: 0 when it is complete, 1 while `have` is 0, and
// HCI_NOT_A_PACKET when packet[0] is neither an event nor an ACL indicator
// (a byte the reader skips). Never more than HCI_MAX_PACKET_SIZE - have.
constexpr size_t HCI_NOT_A_PACKET = (size_t)-1;
size_t HciBytesNeeded(const unsigned char* packet, size_t have);

// What an event says, as far as the host evaluates it. Fields that the
// event's code does not carry stay 0 (or empty).
struct HciEvent
{
    unsigned char code = 0;
    // Status of connection, disconnection, remote name, command status and
    // command complete events (for command complete the first return
    // parameter).
    unsigned char status = 0;
    // The command a command status or complete event answers.
    unsigned short opcode = 0;
    // Inquiry result (the first response), connection complete, remote name.
    unsigned char address[HCI_ADDRESS_SIZE] = {0, 0, 0, 0, 0, 0};
    // Connection complete, disconnection complete, completed packets (the
    // first handle): the two handle bytes as sent, flags included.
    unsigned char handleLow = 0;
    unsigned char handleHigh = 0;
    // Completed packets: number of handles, and the count of the first one.
    unsigned char numberOfHandles = 0;
    unsigned short completedCount = 0;
    // Remote name: up to its first NUL.
    std::string name;
};

// Reads the complete event packet `packet` of `size` bytes (indicator,
// code, length, parameters). False when it is not one: wrong indicator, a
// size that differs from what its length byte says, or parameters too short
// for what its code carries.
bool ParseHciEvent(const unsigned char* packet, size_t size, HciEvent& event);

// What an ACL data packet says.
struct HciAclData
{
    unsigned short handle = 0; // 12 bits
    unsigned char flags = 0;   // the upper 4 bits of the second handle byte
    const unsigned char* data = nullptr;
    size_t length = 0;
};

// Reads the complete ACL data packet `packet` of `size` bytes; false when it
// is not one (wrong indicator, size and length field disagree).
bool ParseHciAcl(const unsigned char* packet, size_t size, HciAclData& acl);

// "00:11:22:33:44:55" (most significant byte first) of an address in the
// order received (least significant first).
std::string FormatBluetoothAddress(const unsigned char* address);
// The other way round; false, and `address` unchanged, unless `text` is six
// two-digit hexadecimal numbers separated by ':'.
bool ParseBluetoothAddress(const std::string& text, unsigned char* address);

#endif
