/*
 * Carries a robot's lines over a remote-control connection. Connecting opens the socket and has
 * the topic accepted; after that, sending a line writes an execute without awaiting an answer, and
 * receiving one writes a request and reads the reply in pieces. Replies carry nothing that ties
 * them to a request, so both sides must stay in step in the byte stream; a transfer that fails
 * midway therefore gives up the socket, and the caller has to connect again.
 */
#include "comm/tcpip/tcpip.h"

#include <chrono>

#include <wx/socket.h>

#include "comm/bytetext.h"
#include "comm/hostattributes.h"
#include "comm/tcpip/ipcmessage.h"
#include "comm/tcpip/ipcsocket.h"
#include "utils/ithread.h"
#include "utils/xml/xmlelement.h"

namespace
{
typedef std::chrono::steady_clock Clock;
const char* const LOOPBACK = "127.0.0.1";
} // namespace

const wxString TcpIp::ItemDesc = "TCP/IP";
const char* const TcpIp::TOPIC = "remote control";
const char* const TcpIp::REQUEST_ITEM = "s";

TcpIp::TcpIp() : mPort(DEFAULT_PORT), mReceiveTimeoutMs(RECEIVE_TIMEOUT_MS) {}

TcpIp::~TcpIp()
{
    Drop();
}

wxString TcpIp::GetShortXMLName()
{
    return "commlink-tcpip";
}

wxString TcpIp::GetXMLName()
{
    return GetShortXMLName();
}

XMLElement* TcpIp::SaveSelf()
{
    XMLElement* element = new XMLElement(GetShortXMLName());
    SaveHostAttributes(element, mHost, mPort, DEFAULT_PORT);
    return element;
}

void TcpIp::Load(XMLElement* element, XMLLoader* loader)
{
    CommLink::Load(element, loader);
    if (element)
        LoadHostAttributes(element, "TcpIp", mHost, mPort);
}

void TcpIp::Drop()
{
    // The socket and the flag go together, since the methods that use the connection test both.
    // Nothing is sent here, so a farewell has to be written before.
    mSocketClient.reset();
    mConnected = false;
}

signed char TcpIp::Connect()
{
    if (mConnected && mSocketClient)
        return 0;
    Drop();
    // Sockets were initialised on the main thread at start-up (wx allows
    // asking only there).
    wxIPV4address address;
    if (!address.Hostname(mHost.empty() ? wxString(LOOPBACK) : mHost) || !address.Service(mPort))
        return 1;
    mSocketClient.reset(new wxSocketClient(wxSOCKET_BLOCK));
    mSocketClient->Notify(false);
    // False both when the connection was made at once and when it failed at once; the IsConnected
    // test after the loop tells these apart.
    const bool inProgress =
        !mSocketClient->Connect(address, false) && mSocketClient->LastError() == wxSOCKET_WOULDBLOCK;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(CONNECT_TIMEOUT_MS);
    // A true WaitOnConnect means that the attempt has ended, not that it succeeded.
    while (inProgress && !mSocketClient->IsConnected() && Clock::now() < deadline && !iStopRequested())
        if (mSocketClient->WaitOnConnect(0, IPC_WAIT_SLICE_MS))
            break;
    if (!mSocketClient->IsConnected())
    {
        Drop();
        return 1;
    }
    IpcSendAtOnce(*mSocketClient);
    // The server accepts (0A) or refuses (09) the topic; it connects its
    // own link first, so its answer may take a moment.
    std::string answer;
    // The order matters: `answer[0]` exists only once the read has succeeded. The write and the
    // read have 5 s each, on top of up to 5 s for the connection itself.
    if (IpcWriteAll(*mSocketClient, EncodeIpcConnect(TOPIC), SEND_TIMEOUT_MS) != IPC_TRANSFER_OK ||
        IpcReadExactly(*mSocketClient, 1, answer, CONNECT_TIMEOUT_MS) != IPC_TRANSFER_OK ||
        (unsigned char)answer[0] != IPC_CODE_CONNECT)
    {
        Drop();
        return 1;
    }
    // Set only after the server's acceptance, so no line can be sent before the topic exchange is
    // complete.
    mConnected = true;
    return 0;
}

signed char TcpIp::Disconnect()
{
    // The result is ignored because the socket is closed either way; a peer that takes no data can
    // delay this by up to 5 s.
    if (mConnected && mSocketClient)
        IpcWriteAll(*mSocketClient, EncodeIpcCode(IPC_CODE_DISCONNECT), SEND_TIMEOUT_MS);
    Drop();
    return 0;
}

signed char TcpIp::SendBuffer(const unsigned char*, unsigned short)
{
    return 1;
}

signed char TcpIp::ReceiveBuffer(unsigned char*, unsigned short)
{
    return 1;
}

signed char TcpIp::SendString(const wxString& string)
{
    if (!mConnected || !mSocketClient)
        return 1;
    // Success means that the socket took the bytes. An execute has no reply, so whether the
    // server's link passed the line on is not known here.
    if (IpcWriteAll(*mSocketClient, EncodeIpcExecute(TextToBytes(string)), SEND_TIMEOUT_MS) != IPC_TRANSFER_OK)
    {
        Drop();
        return 2;
    }
    return 0;
}

signed char TcpIp::ReceiveString(wxString& string)
{
    if (!mConnected || !mSocketClient)
        return 1;
    wxSocketClient& socket = *mSocketClient;
    std::string reply;
    // The first byte gets the long receive time-out because the server may be waiting for its
    // robot; once it is there, the rest should follow promptly and gets the send time-out.
    if (IpcWriteAll(socket, EncodeIpcRequest(REQUEST_ITEM), SEND_TIMEOUT_MS) != IPC_TRANSFER_OK ||
        IpcReadExactly(socket, 1, reply, mReceiveTimeoutMs) != IPC_TRANSFER_OK)
    {
        Drop();
        return 2;
    }
    const unsigned char code = (unsigned char)reply[0];
    // This one byte is the whole reply, so the stream is still in step and the connection is kept,
    // unlike after the other failures with code 2.
    if (code == IPC_CODE_FAIL)
        return 2;
    std::string size;
    std::string data;
    // Each test relies on the one before: the size is decoded only after its 4 bytes have arrived,
    // and checked against the limit before the data is read. For 08 03 00 00 00 4F 4B 00 the size
    // is 3 and the line is "OK".
    if (code != IPC_CODE_REQUEST_REPLY || IpcReadExactly(socket, 4, size, SEND_TIMEOUT_MS) != IPC_TRANSFER_OK ||
        DecodeIpcU32((const unsigned char*)size.data()) > IPC_MAX_DATA_BYTES ||
        IpcReadExactly(socket, DecodeIpcU32((const unsigned char*)size.data()), data, SEND_TIMEOUT_MS) !=
            IPC_TRANSFER_OK)
    {
        Drop();
        return 2;
    }
    const std::string text = IpcTextBytes(data);
    // The caller's string is assigned only here, so it keeps its old value on every failure.
    string = BytesToText(text.data(), text.size());
    return 0;
}
