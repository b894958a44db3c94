#include "comm/webots.h"

#include <chrono>

#include <wx/socket.h>
#include <wx/thread.h>

#include "comm/hostattributes.h"
#include "utils/ithread.h"
#include "utils/xml/xmlelement.h"

namespace
{
typedef std::chrono::steady_clock Clock;

const char* const LOOPBACK = "127.0.0.1";
// Synchronize gives up on a peer that never stops sending.
const int SYNCHRONIZE_LIMIT_MS = 1000;

// Milliseconds left until `deadline`, at most one wait slice; 0 when it has passed.
long SliceUntil(Clock::time_point deadline)
{
    const long left = (long)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return 0;
    return left < Webots::WAIT_SLICE_MS ? left : Webots::WAIT_SLICE_MS;
}
} // namespace

const wxString Webots::ItemDesc = "Webots";

Webots::Webots() : mPort(DEFAULT_PORT), mReceiveTimeoutMs(RECEIVE_TIMEOUT_MS) {}

Webots::~Webots()
{
    CloseSocket();
}

wxString Webots::GetShortXMLName()
{
    return "commlink-webots";
}

wxString Webots::GetXMLName()
{
    return GetShortXMLName();
}

XMLElement* Webots::SaveSelf()
{
    XMLElement* element = new XMLElement(GetShortXMLName());
    SaveHostAttributes(element, mHost, mPort, DEFAULT_PORT);
    return element;
}

void Webots::Load(XMLElement* element, XMLLoader* loader)
{
    CommLink::Load(element, loader);
    // Both attributes are optional: without them the link reaches port
    // 10020 of this machine.
    if (element)
        LoadHostAttributes(element, "Webots", mHost, mPort);
}

bool Webots::IsValidHost(const wxString& host)
{
    if (host.empty() || host.length() > 253)
        return false;
    for (wxUniChar c : host)
    {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '.' && c != '-')
            return false;
    }
    return host[0] != '-' && host[0] != '.';
}

void Webots::CloseSocket()
{
    mSocketClient.reset();
    mConnected = false;
}

signed char Webots::Connect()
{
    if (mConnected && mSocketClient)
        return 0;
    CloseSocket();
    // The socket layer may be asked about only on the main thread (elsewhere
    // wx asserts, with a call stack on the console); both programs initialise
    // it there at start-up, before any worker runs.
    if (wxThread::IsMain() && !wxSocketBase::IsInitialized())
        return 1;

    wxIPV4address address;
    if (!address.Hostname(mHost.empty() ? wxString(LOOPBACK) : mHost) || !address.Service(mPort))
        return 1;
    // Wait-all is left out on purpose: a read that waits for all its bytes
    // cannot be bounded. The loops below gather the bytes themselves.
    mSocketClient.reset(new wxSocketClient(wxSOCKET_BLOCK));
    mSocketClient->Notify(false);
    // A refused connection fails at once; one in progress is waited for.
    const bool inProgress =
        !mSocketClient->Connect(address, false) && mSocketClient->LastError() == wxSOCKET_WOULDBLOCK;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(CONNECT_TIMEOUT_MS);
    while (inProgress && !mSocketClient->IsConnected())
    {
        const long slice = SliceUntil(deadline);
        if (slice == 0 || iStopRequested())
            break;
        // True once the attempt has ended, one way or the other.
        if (mSocketClient->WaitOnConnect(0, slice))
            break;
    }
    mConnected = mSocketClient->IsConnected();
    if (!mConnected)
    {
        CloseSocket();
        return 1;
    }
    return 0;
}

signed char Webots::Disconnect()
{
    if (mSocketClient)
    {
        const unsigned char endOfConnection[2] = {0xFF, 0xFF};
        if (mConnected)
            SendBuffer(endOfConnection, 2);
        CloseSocket();
    }
    mConnected = false;
    return 0;
}

signed char Webots::SendBuffer(const unsigned char* buffer, unsigned short length)
{
    if (!mConnected || !mSocketClient)
        return 1;
    if (!buffer && length > 0)
        return 2;
    wxSocketClient* socket = mSocketClient.get();
    bool peerGone = false;
    const unsigned short sent = Transfer(
        length, SEND_TIMEOUT_MS, [socket](long ms) { return socket->WaitForWrite(0, ms); },
        [socket, buffer, length](unsigned short done) {
            socket->Write(buffer + done, length - done);
            return socket->Error() && socket->LastError() != wxSOCKET_WOULDBLOCK ? 0u : socket->LastCount();
        },
        peerGone);
    if (sent == length)
        return 0;
    if (peerGone)
    {
        // The simulator has closed the connection: the link says so from
        // now on (the socket stays for Disconnect to destroy).
        mConnected = false;
        return 2;
    }
    return 3;
}

signed char Webots::ReceiveBuffer(unsigned char* buffer, unsigned short length)
{
    if (!mConnected || !mSocketClient)
        return 1;
    if (!buffer && length > 0)
        return 1;
    wxSocketClient* socket = mSocketClient.get();
    bool peerGone = false;
    const unsigned short received = Transfer(
        length, mReceiveTimeoutMs, [socket](long ms) { return socket->WaitForRead(0, ms); },
        [socket, buffer, length](unsigned short done) {
            socket->Read(buffer + done, length - done);
            // Readable without data: the peer has closed the connection.
            return socket->LastCount();
        },
        peerGone);
    if (received == length)
        return 0;
    if (peerGone)
    {
        mConnected = false;
        return 1;
    }
    return 3;
}

template <class Wait, class Move>
unsigned short Webots::Transfer(unsigned short length, int timeoutMs, Wait wait, Move move, bool& peerGone)
{
    unsigned short done = 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (done < length)
    {
        const long slice = SliceUntil(deadline);
        if (slice == 0 || iStopRequested())
            break;
        if (!mSocketClient->IsConnected())
        {
            peerGone = true;
            break;
        }
        if (!wait(slice))
            continue;
        const unsigned int n = move(done);
        if (n == 0)
        {
            peerGone = true;
            break;
        }
        done = (unsigned short)(done + n);
    }
    return done;
}

signed char Webots::SendString(const wxString&)
{
    return 1;
}

signed char Webots::ReceiveString(wxString&)
{
    return 1;
}

signed char Webots::Synchronize()
{
    if (!mConnected || !mSocketClient)
        return 0;
    unsigned char scratch[256];
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(SYNCHRONIZE_LIMIT_MS);
    while (Clock::now() < deadline && mSocketClient->WaitForRead(0, WAIT_SLICE_MS))
    {
        mSocketClient->Read(scratch, sizeof scratch);
        if (mSocketClient->LastCount() == 0)
            break;
    }
    return 0;
}
