// The remote-control server's decoding of a client's messages: the input is
// what a client sends, handed to the connection in pieces of varying size.
// Every execute's text comes back as the reply of the next request, so the
// answers are checked too: each is a failure or a reply of exactly the
// length it announces.
#include <cstdlib>
#include <string>

#include "comm/bytetext.h"
#include "comm/commlink.h"
#include "comm/tcpip/commlinkconnection.h"
#include "comm/tcpip/ipcmessage.h"
#include "support/fuzzsupport.h"

namespace
{
// A connected link that answers each request with the last line sent.
class EchoLink : public CommLink
{
public:
    EchoLink() { mConnected = true; }
    wxString GetXMLName() override { return "commlink-echo"; }
    signed char Connect() override { return 0; }
    signed char Disconnect() override { return 0; }
    signed char SendBuffer(const unsigned char*, unsigned short) override { return 1; }
    signed char ReceiveBuffer(unsigned char*, unsigned short) override { return 1; }
    signed char SendString(const wxString& string) override
    {
        mLast = string;
        return string.empty() ? 2 : 0;
    }
    signed char ReceiveString(wxString& string) override
    {
        if (mLast.empty())
            return 2;
        string = mLast;
        mLast.clear();
        return 0;
    }

private:
    wxString mLast;
};

// The server's answers: 09, or 08 with a counted text that ends in its zero.
void CheckAnswers(const std::string& answers)
{
    size_t pos = 0;
    while (pos < answers.size())
    {
        const unsigned char code = (unsigned char)answers[pos++];
        if (code == IPC_CODE_FAIL)
            continue;
        if (code != IPC_CODE_REQUEST_REPLY || answers.size() - pos < 4)
            abort();
        const uint32_t count = DecodeIpcU32((const unsigned char*)answers.data() + pos);
        pos += 4;
        if (count == 0 || count > answers.size() - pos || answers[pos + count - 1] != '\0')
            abort();
        pos += count;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Init();

    // The decoder alone: each message within what it was given, within its limits.
    size_t pos = 0;
    while (pos < size)
    {
        IpcClientMessage message;
        size_t consumed = 0;
        if (ParseIpcClientMessage(data + pos, size - pos, message, consumed) != IPC_PARSE_OK)
            break;
        if (consumed == 0 || consumed > size - pos || message.name.size() > IPC_MAX_NAME_BYTES ||
            message.data.size() > IPC_MAX_DATA_BYTES)
            abort();
        pos += consumed;
    }

    // The connection, fed in pieces whose sizes the first byte picks.
    if (size == 0)
        return 0;
    const size_t piece = 1 + data[0] % 17;
    EchoLink link;
    CommLinkConnection connection(&link, "remote control", nullptr);
    for (size_t at = 1; at < size; at += piece)
    {
        std::string answers;
        const size_t length = size - at < piece ? size - at : piece;
        const bool goesOn = connection.Feed(std::string((const char*)data + at, length), answers);
        CheckAnswers(answers);
        if (!goesOn)
            break;
    }
    return 0;
}
