#ifndef MORAVEL_COMM_TCPIP_IPCMESSAGE_H
#define MORAVEL_COMM_TCPIP_IPCMESSAGE_H

#include <cstddef>
#include <cstdint>
#include <string>

// The messages of the remote-control connection, in the wire format of
// wxWidgets' TCP inter-process communication classes (wxTCPServer,
// wxTCPClient), so that either side may be one of those:
//
//   client -> server
//     connect     0A, string topic              reply 0A (accepted) or 09 (refused, then closed)
//     execute     01, format (1 byte), u32 size, size bytes        no reply
//     request     02, string item, format (1 byte)
//                                               reply 08, u32 size, size bytes; or 09 (no data)
//     disconnect  0B
//   A string is a u32 byte count followed by that many UTF-8 bytes; every
//   u32 is little-endian. Text travels with its terminating zero byte
//   (counted in the size), as wxWidgets sends it. The formats are those of
//   wxIPCFormat (wxTCPClient sends a wxString as IPC_FORMAT_UTF8TEXT).
//
// The decoding here takes every field by its length and refuses lengths
// beyond the limits below, so that a length word from the network can never
// make the reader allocate or read more than that.
enum IpcCode
{
    IPC_CODE_EXECUTE = 0x01,
    IPC_CODE_REQUEST = 0x02,
    IPC_CODE_REQUEST_REPLY = 0x08,
    IPC_CODE_FAIL = 0x09,
    IPC_CODE_CONNECT = 0x0A,
    IPC_CODE_DISCONNECT = 0x0B
};

// The data formats the program uses (wxIPCFormat's numbers).
enum IpcFormat
{
    IPC_FORMAT_TEXT = 1,
    IPC_FORMAT_UTF8TEXT = 17
};

// The longest topic or item name, and the most data in one execute or reply.
const uint32_t IPC_MAX_NAME_BYTES = 1024;
const uint32_t IPC_MAX_DATA_BYTES = 65536;

// One message of a client, as the server decodes it.
struct IpcClientMessage
{
    IpcCode code = IPC_CODE_DISCONNECT;
    std::string name;       // connect: the topic; request: the item
    unsigned char format = 0; // execute, request
    std::string data;       // execute: the bytes as sent
};

enum IpcParseResult
{
    IPC_PARSE_OK,        // one message decoded; `consumed` bytes used
    IPC_PARSE_NEED_MORE, // the bytes so far begin a message but do not complete it
    IPC_PARSE_BAD        // not a message of the program's client (or over a limit)
};

// Decodes the first client message of `bytes`.
IpcParseResult ParseIpcClientMessage(const unsigned char* bytes, size_t length, IpcClientMessage& message,
                                     size_t& consumed);

// The text of execute data or of a reply: the bytes as counted, without the
// terminating zero byte that text carries (a zero byte inside ends the text
// there, as it would for the C string wxWidgets makes of it).
std::string IpcTextBytes(const std::string& data);

// The encoders of both sides.
std::string EncodeIpcConnect(const std::string& topic);
// Text goes out with its terminating zero byte. The program's own lines
// travel as IPC_FORMAT_TEXT, one byte per character, so that every byte of a
// robot's line (0 aside) arrives as it was.
std::string EncodeIpcExecute(const std::string& text, unsigned char format = IPC_FORMAT_TEXT);
std::string EncodeIpcRequest(const std::string& item, unsigned char format = IPC_FORMAT_TEXT);
std::string EncodeIpcRequestReply(const std::string& text);
std::string EncodeIpcCode(IpcCode code);
// A little-endian u32 from four bytes.
uint32_t DecodeIpcU32(const unsigned char* bytes);

#endif
