/*
 * Translates between remote-control messages and their bytes, keeping no state between calls. The
 * parser works on bytes gathered so far: the first byte selects the layout, a position advances
 * field by field, and an incomplete message is reported so that the caller can try again from its
 * start with more bytes. The encoders return complete messages, ready to be written in one go.
 */
#include "comm/tcpip/ipcmessage.h"

namespace
{
void AppendU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((char)((value >> (8 * i)) & 0xFF));
}

void AppendString(std::string& out, const std::string& text)
{
    AppendU32(out, (uint32_t)text.size());
    out += text;
}

// Reads a u32 length and that many bytes at `pos`, at most `limit` of them.
IpcParseResult ReadCounted(const unsigned char* bytes, size_t length, size_t& pos, uint32_t limit, std::string& out)
{
    // The subtraction cannot wrap: the parser checks that `pos` is within `length` before it
    // calls.
    if (length - pos < 4)
        return IPC_PARSE_NEED_MORE;
    const uint32_t count = DecodeIpcU32(bytes + pos);
    // Tested before the data is complete, so an excessive count is refused at once instead of
    // being waited for.
    if (count > limit)
        return IPC_PARSE_BAD;
    if (length - pos - 4 < count)
        return IPC_PARSE_NEED_MORE;
    out.assign((const char*)bytes + pos + 4, count);
    // Moves only on success. For 0A 03 00 00 00 61 62 63, `pos` goes from 1 to 8 and the name is
    // "abc".
    pos += 4 + count;
    return IPC_PARSE_OK;
}
} // namespace

uint32_t DecodeIpcU32(const unsigned char* bytes)
{
    // The casts come before the shifts because a byte of 0x80 or more, promoted to int, would
    // reach the sign bit at 24.
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) | ((uint32_t)bytes[3] << 24);
}

IpcParseResult ParseIpcClientMessage(const unsigned char* bytes, size_t length, IpcClientMessage& message,
                                     size_t& consumed)
{
    consumed = 0;
    if (!bytes || length == 0)
        return IPC_PARSE_NEED_MORE;
    IpcClientMessage decoded;
    size_t pos = 1;
    IpcParseResult result = IPC_PARSE_OK;
    switch (bytes[0])
    {
    case IPC_CODE_CONNECT:
        decoded.code = IPC_CODE_CONNECT;
        result = ReadCounted(bytes, length, pos, IPC_MAX_NAME_BYTES, decoded.name);
        break;
    case IPC_CODE_EXECUTE:
        decoded.code = IPC_CODE_EXECUTE;
        if (length < 2)
            return IPC_PARSE_NEED_MORE;
        decoded.format = bytes[pos++];
        result = ReadCounted(bytes, length, pos, IPC_MAX_DATA_BYTES, decoded.data);
        break;
    case IPC_CODE_REQUEST:
        decoded.code = IPC_CODE_REQUEST;
        result = ReadCounted(bytes, length, pos, IPC_MAX_NAME_BYTES, decoded.name);
        if (result == IPC_PARSE_OK)
        {
            // The format follows the item here, so a complete item may still lack its last byte.
            if (pos >= length)
                return IPC_PARSE_NEED_MORE;
            decoded.format = bytes[pos++];
        }
        break;
    case IPC_CODE_DISCONNECT:
        decoded.code = IPC_CODE_DISCONNECT;
        break;
    default:
        // Poke and the advise loop are not part of the service.
        return IPC_PARSE_BAD;
    }
    if (result != IPC_PARSE_OK)
        return result;
    // Written only for a complete message; on any other result `message` is untouched and
    // `consumed` stays 0.
    message = decoded;
    consumed = pos;
    return IPC_PARSE_OK;
}

std::string IpcTextBytes(const std::string& data)
{
    const size_t zero = data.find('\0');
    return zero == std::string::npos ? data : data.substr(0, zero);
}

std::string EncodeIpcConnect(const std::string& topic)
{
    std::string out(1, (char)IPC_CODE_CONNECT);
    AppendString(out, topic);
    return out;
}

std::string EncodeIpcExecute(const std::string& text, unsigned char format)
{
    std::string out(1, (char)IPC_CODE_EXECUTE);
    out.push_back((char)format);
    // "D" in format 1 becomes 01 01 02 00 00 00 44 00: the size 2 counts the zero byte.
    AppendU32(out, (uint32_t)text.size() + 1);
    out += text;
    out.push_back('\0');
    return out;
}

std::string EncodeIpcRequest(const std::string& item, unsigned char format)
{
    std::string out(1, (char)IPC_CODE_REQUEST);
    AppendString(out, item);
    out.push_back((char)format);
    return out;
}

std::string EncodeIpcRequestReply(const std::string& text)
{
    std::string out(1, (char)IPC_CODE_REQUEST_REPLY);
    AppendU32(out, (uint32_t)text.size() + 1);
    out += text;
    out.push_back('\0');
    return out;
}

std::string EncodeIpcCode(IpcCode code)
{
    return std::string(1, (char)code);
}
