/*
 * Turns one client's byte stream into calls on a link, and the results back into bytes. Serve
 * reads what the socket has, Feed cuts it into messages and passes them to OnExecute and
 * OnRequest, and Serve writes the collected answers. Between calls, mPending holds an unfinished
 * message and mExecuteFailed remembers a failed write for the next request.
 */
#include "comm/tcpip/commlinkconnection.h"

#include <wx/socket.h>

#include "comm/bytetext.h"
#include "comm/commlink.h"
#include "comm/tcpip/ipcsocket.h"

namespace
{
typedef std::chrono::steady_clock Clock;
} // namespace

CommLinkConnection::CommLinkConnection(CommLink* commLink, const wxString& topic, wxSocketBase* socket)
    : mCommLink(commLink), mTopic(topic), mSocket(socket), mExecuteFailed(false)
{
}

CommLinkConnection::~CommLinkConnection() = default;

wxString CommLinkConnection::DataToText(const std::string& data, unsigned char format)
{
    const std::string text = IpcTextBytes(data);
    if (format == IPC_FORMAT_UTF8TEXT)
    {
        // FromUTF8 gives an empty string for bytes that are not valid UTF-8. An empty result from
        // non-empty text, such as a lone byte 0xE9, therefore falls through to the conversion by
        // bytes.
        const wxString utf8 = wxString::FromUTF8(text.data(), text.size());
        if (!utf8.empty() || text.empty())
            return utf8;
    }
    return BytesToText(text.data(), text.size());
}

bool CommLinkConnection::OnExecute(const wxString&, const std::string& data, unsigned char format)
{
    // Each execute overwrites the flag, so a successful one clears an earlier failure.
    mExecuteFailed = !mCommLink || mCommLink->SendString(DataToText(data, format)) != 0;
    return !mExecuteFailed;
}

bool CommLinkConnection::OnRequest(const wxString&, const wxString&, unsigned char format, std::string& reply)
{
    if (mExecuteFailed || !mCommLink)
    {
        // One failed write fails one request; the request after that reads from the link again.
        mExecuteFailed = false;
        return false;
    }
    wxString line;
    if (mCommLink->ReceiveString(line) != 0)
        return false;
    if (format == IPC_FORMAT_UTF8TEXT)
        reply = std::string(line.utf8_str());
    else
        reply = TextToBytes(line);
    return true;
}

bool CommLinkConnection::Feed(const std::string& bytes, std::string& answers)
{
    // Timing starts with the first byte of a message, and later pieces do not renew it.
    if (mPending.empty() && !bytes.empty())
        mPendingSince = Clock::now();
    mPending += bytes;
    size_t used = 0;
    // Messages are skipped by offset and erased together at the end: with messages of 10 and 12
    // bytes in 25 pending, used goes to 10, then 22, and 3 bytes stay for the next call.
    while (used < mPending.size())
    {
        IpcClientMessage message;
        size_t consumed = 0;
        const IpcParseResult result =
            ParseIpcClientMessage((const unsigned char*)mPending.data() + used, mPending.size() - used, message, consumed);
        if (result == IPC_PARSE_NEED_MORE)
            break;
        if (result == IPC_PARSE_BAD)
            return false;
        used += consumed;
        // What follows a complete message is timed from here.
        mPendingSince = Clock::now();
        switch (message.code)
        {
        case IPC_CODE_EXECUTE:
            OnExecute(mTopic, message.data, message.format);
            break;
        case IPC_CODE_REQUEST:
        {
            std::string reply;
            if (OnRequest(mTopic, wxString::FromUTF8(message.name.data(), message.name.size()), message.format, reply))
                answers += EncodeIpcRequestReply(reply);
            else
                answers += EncodeIpcCode(IPC_CODE_FAIL);
            break;
        }
        case IPC_CODE_DISCONNECT:
            return false;
        default:
            // A second connect on an open connection is not part of the service.
            return false;
        }
    }
    mPending.erase(0, used);
    return true;
}

bool CommLinkConnection::Serve(int waitMs)
{
    if (!mSocket)
        return false;
    std::string received;
    if (IpcReadAvailable(*mSocket, received, waitMs, IPC_MAX_DATA_BYTES) == IPC_TRANSFER_CLOSED)
        return false;
    // A client with nothing pending may stay silent without limit.
    if (received.empty())
    {
        // A client that stops in the middle of a message is not waited for.
        return mPending.empty() || Clock::now() - mPendingSince <
                                       std::chrono::milliseconds(INCOMPLETE_MESSAGE_TIMEOUT_MS);
    }
    std::string answers;
    // The result is held back until the answers are written, so requests handled before a
    // disconnect or a bad message in the same batch still get their replies.
    const bool goesOn = Feed(received, answers);
    if (!answers.empty() && IpcWriteAll(*mSocket, answers, SEND_TIMEOUT_MS) != IPC_TRANSFER_OK)
        return false;
    return goesOn;
}
