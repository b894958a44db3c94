/*
 * Listens on a TCP port and lets one client at a time use the link. A thread of its own runs the
 * loop in Run, which serves the current client and takes newcomers through AcceptPending,
 * ReadTopic and OnAcceptConnection. The loop waits in short slices, so that a request to end is
 * noticed soon. The connection belongs to that thread while it runs; Stop touches it only after
 * the thread has ended.
 */
#include "comm/tcpip/commlinkserver.h"

#include <wx/socket.h>

#include "comm/commlink.h"
#include "comm/tcpip/commlinkconnection.h"
#include "comm/tcpip/ipcmessage.h"
#include "comm/tcpip/ipcsocket.h"
#include "utils/ithread.h"
#include "utils/statusline.h"

namespace
{
// Sends the refusal a wxWidgets client understands, then closes.
void Refuse(wxSocketBase* socket)
{
    // The result is ignored because the socket is closed either way. The socket is deleted here,
    // so callers must not use it afterwards.
    IpcWriteAll(*socket, EncodeIpcCode(IPC_CODE_FAIL), CommLinkConnection::SEND_TIMEOUT_MS);
    socket->Close();
    delete socket;
}
} // namespace

CommLinkServer::CommLinkServer(CommLink* commLink)
    : mCommLink(commLink), mConnected(false), mAllowOtherHosts(false), mPort(0)
{
}

CommLinkServer::~CommLinkServer()
{
    Stop();
}

bool CommLinkServer::IsLoopbackAddress(const wxString& address)
{
    return address.StartsWith("127.") && address.find_first_not_of("0123456789.") == wxString::npos;
}

// The first reason found is returned: a peer from another host gets REFUSE_HOST even while the
// server is busy.
CommLinkServer::Admission CommLinkServer::Admit(const wxString& topic, const wxString& peerAddress) const
{
    if (!mAllowOtherHosts && !IsLoopbackAddress(peerAddress))
        return REFUSE_HOST;
    if (topic == "STDIO")
        return REFUSE_TOPIC;
    if (mConnected)
        return REFUSE_BUSY;
    return ADMIT;
}

bool CommLinkServer::Start(unsigned short port, bool allowOtherHosts)
{
    Stop();
    if (!wxSocketBase::IsInitialized())
        return false;
    mAllowOtherHosts = allowOtherHosts;
    wxIPV4address address;
    if (allowOtherHosts)
        address.AnyAddress();
    else
        address.Hostname("127.0.0.1");
    address.Service(port);
    // Blocking and without events: the socket is used by the server's thread.
    std::unique_ptr<wxSocketServer> listener(new wxSocketServer(address, wxSOCKET_BLOCK | wxSOCKET_REUSEADDR));
    listener->Notify(false);
    wxIPV4address local;
    if (!listener->IsOk() || !listener->GetLocal(local))
        return false;
    // Asked from the bound socket, because with port 0 the system picks a free one.
    mPort = local.Service();
    mListener = std::move(listener);
    // Both mListener and mThread are set before Run, since the new thread reads them at once.
    mThread.reset(new IThread(this));
    if (mThread->Create() != wxTHREAD_NO_ERROR || mThread->Run() != wxTHREAD_NO_ERROR)
    {
        mThread.reset();
        mListener.reset();
        return false;
    }
    return true;
}

// Must be called from another thread, as a thread cannot wait for its own end. Waiting comes
// before the connection is dropped, because Run may be using it until then.
void CommLinkServer::Stop()
{
    if (mThread)
    {
        mThread->Delete();
        mThread->Wait();
        mThread.reset();
    }
    if (mConnection)
    {
        mConnection.reset();
        OnDisconnect();
    }
    mListener.reset();
}

// The link's code is not looked at: the place becomes free for the next client even when closing
// failed.
void CommLinkServer::OnDisconnect()
{
    if (mCommLink)
        mCommLink->Disconnect();
    StatusLine("Disconnected.");
    mConnected = false;
}

void CommLinkServer::Run()
{
    IThread* thread = mThread.get();
    while (thread && thread->Proceed())
    {
        if (mConnection)
        {
            // One wait per turn takes the slice: here it is the client's, and newcomers are only
            // polled; without a client it is the listener's. After a client leaves, the poll in
            // the same turn can already admit the next one.
            if (!mConnection->Serve(IPC_WAIT_SLICE_MS))
            {
                mConnection.reset();
                OnDisconnect();
            }
            // A newcomer is answered between two slices of the client's.
            AcceptPending(0);
        }
        else
        {
            AcceptPending(IPC_WAIT_SLICE_MS);
        }
    }
}

void CommLinkServer::AcceptPending(int waitMs)
{
    if (!IpcWaitReady(*mListener, false, waitMs))
        return;
    wxSocketBase* socket = new wxSocketBase(wxSOCKET_BLOCK, wxSOCKET_BASE);
    // Does not wait, since a client may be gone again between the readiness check and this call.
    if (!mListener->AcceptWith(*socket, false))
    {
        delete socket;
        return;
    }
    socket->Notify(false);
    IpcSendAtOnce(*socket);
    wxIPV4address peer;
    // If the peer cannot be determined the address stays empty and is refused below, unless other
    // hosts are allowed.
    const wxString peerAddress = socket->GetPeer(peer) ? peer.IPAddress() : wxString();
    // Another host's peer is turned away before anything it sends is read.
    if (!mAllowOtherHosts && !IsLoopbackAddress(peerAddress))
    {
        StatusLine("Refusing connection from" + QuotedPath(peerAddress) + ": only this machine may connect.");
        Refuse(socket);
        return;
    }
    wxString topic;
    if (!ReadTopic(*socket, topic))
    {
        Refuse(socket);
        return;
    }
    OnAcceptConnection(socket, topic, peerAddress);
}

bool CommLinkServer::ReadTopic(wxSocketBase& socket, wxString& topic)
{
    std::string bytes;
    // Bounds how long a silent newcomer can hold the thread that also serves the current client.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(HANDSHAKE_TIMEOUT_MS);
    while (std::chrono::steady_clock::now() < deadline && !iStopRequested())
    {
        IpcClientMessage message;
        size_t consumed = 0;
        const IpcParseResult result =
            ParseIpcClientMessage((const unsigned char*)bytes.data(), bytes.size(), message, consumed);
        if (result == IPC_PARSE_BAD)
            return false;
        if (result == IPC_PARSE_OK)
        {
            topic = wxString::FromUTF8(message.name.data(), message.name.size());
            // Bytes after the connect message mean refusal: this buffer is not handed on to the
            // connection, so they would be lost. A client has to wait for the answer before it
            // sends more.
            return message.code == IPC_CODE_CONNECT && consumed == bytes.size();
        }
        // The limit shrinks by what has already arrived: after 3 bytes, the next read may add
        // IPC_MAX_NAME_BYTES + 2.
        if (IpcReadAvailable(socket, bytes, IPC_WAIT_SLICE_MS, IPC_MAX_NAME_BYTES + 5 - bytes.size()) ==
            IPC_TRANSFER_CLOSED)
            return false;
    }
    return false;
}

bool CommLinkServer::OnAcceptConnection(wxSocketBase* socket, const wxString& topic, const wxString& peer)
{
    // The checks come first: a refused client never makes the link connect.
    if (Admit(topic, peer) != ADMIT)
    {
        StatusLine("Refusing connection.");
        Refuse(socket);
        return false;
    }
    // A missing link counts as a failed connect, so the client is refused.
    const signed char code = mCommLink ? mCommLink->Connect() : 1;
    if (code != 0)
    {
        StatusLineErr("Couldn't connect local CommLink, refusing.", code);
        Refuse(socket);
        return false;
    }
    // Confirmed only once the link is connected. If the confirmation cannot be sent, the link is
    // disconnected again, as no connection exists that would do it later.
    if (IpcWriteAll(*socket, EncodeIpcCode(IPC_CODE_CONNECT), CommLinkConnection::SEND_TIMEOUT_MS) !=
        IPC_TRANSFER_OK)
    {
        socket->Close();
        delete socket;
        mCommLink->Disconnect();
        return false;
    }
    StatusLine("Accepting connection with topic \"" + topic + "\".");
    mConnected = true;
    // From here the connection owns the socket, while the link stays borrowed.
    mConnection.reset(new CommLinkConnection(mCommLink, topic, socket));
    return true;
}
