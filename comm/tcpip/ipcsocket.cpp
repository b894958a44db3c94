/*
 * Moves bytes over a wxWidgets socket, polling the descriptor first so that a read or write starts
 * when the socket is ready. The two transfer loops fix one deadline for the whole transfer, then
 * repeat: check for a stop, the time left and the connection, wait a slice, move what the socket
 * takes or gives. The read of available bytes makes a single wait of the caller's length and does
 * not look for a stop request.
 */
#include "comm/tcpip/ipcsocket.h"

#include <chrono>

#include <poll.h>

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <wx/socket.h>

#include "utils/ithread.h"

namespace
{
typedef std::chrono::steady_clock Clock;

// Milliseconds left until `deadline`, at most one slice; 0 when it has passed.
long SliceUntil(Clock::time_point deadline)
{
    // The cast truncates, so less than 1 ms counts as passed. With 120 ms left, successive full
    // waits are about 50, 50 and 20 ms.
    const long left = (long)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return 0;
    return left < IPC_WAIT_SLICE_MS ? left : IPC_WAIT_SLICE_MS;
}

bool Failed(wxSocketBase& socket)
{
    // Would-block and time-out are not failures: the write loop tries again until its own
    // deadline.
    return socket.Error() && socket.LastError() != wxSOCKET_WOULDBLOCK && socket.LastError() != wxSOCKET_TIMEDOUT;
}
} // namespace

void IpcSendAtOnce(wxSocketBase& socket)
{
    int on = 1;
    socket.SetOption(IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool IpcWaitReady(wxSocketBase& socket, bool forWrite, long waitMs)
{
    const wxSOCKET_T fd = socket.GetSocket();
    if (fd == wxSOCKET_T(-1))
        return false;
    pollfd entry = {};
    entry.fd = fd;
    entry.events = forWrite ? POLLOUT : POLLIN;
    const int ready = poll(&entry, 1, (int)waitMs);
    // A hang-up or socket error also makes the result positive, so the transfer that follows
    // discovers it. A failed poll is negative and looks like a wait without result.
    return ready > 0;
}

IpcTransfer IpcWriteAll(wxSocketBase& socket, const std::string& bytes, int timeoutMs)
{
    size_t done = 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (done < bytes.size())
    {
        if (!socket.IsConnected())
            return IPC_TRANSFER_CLOSED;
        if (iStopRequested())
            return IPC_TRANSFER_STOPPED;
        const long slice = SliceUntil(deadline);
        if (slice == 0)
            return IPC_TRANSFER_TIMEOUT;
        if (!IpcWaitReady(socket, true, slice))
            continue;
        socket.Write(bytes.data() + done, (wxUint32)(bytes.size() - done));
        if (Failed(socket))
            return IPC_TRANSFER_CLOSED;
        // A write may take fewer bytes than offered; the next round continues after those.
        done += socket.LastCount();
    }
    return IPC_TRANSFER_OK;
}

IpcTransfer IpcReadExactly(wxSocketBase& socket, size_t count, std::string& out, int timeoutMs)
{
    // Counts from what `out` already holds: with 3 bytes there and `count` 4, the target is 7.
    const size_t target = out.size() + count;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    while (out.size() < target)
    {
        if (iStopRequested())
            return IPC_TRANSFER_STOPPED;
        const long slice = SliceUntil(deadline);
        if (slice == 0)
            return IPC_TRANSFER_TIMEOUT;
        if (!socket.IsConnected())
            return IPC_TRANSFER_CLOSED;
        if (!IpcWaitReady(socket, false, slice))
            continue;
        // Asking for no more than is missing leaves the next message's bytes in the socket. A
        // count of 5000 takes at least two reads, at most 4096 and then the rest.
        const size_t want = target - out.size() < sizeof buffer ? target - out.size() : sizeof buffer;
        socket.Read(buffer, (wxUint32)want);
        // Readable without data: the peer has closed the connection.
        if (socket.LastCount() == 0)
            return IPC_TRANSFER_CLOSED;
        out.append(buffer, socket.LastCount());
    }
    return IPC_TRANSFER_OK;
}

IpcTransfer IpcReadAvailable(wxSocketBase& socket, std::string& out, int waitMs, size_t limit)
{
    if (!socket.IsConnected())
        return IPC_TRANSFER_CLOSED;
    if (!IpcWaitReady(socket, false, waitMs))
        return socket.IsConnected() ? IPC_TRANSFER_OK : IPC_TRANSFER_CLOSED;
    char buffer[4096];
    const size_t want = limit < sizeof buffer ? limit : sizeof buffer;
    // Must come before the read: a read of zero bytes would be taken for a closed peer below.
    if (want == 0)
        return IPC_TRANSFER_OK;
    socket.Read(buffer, (wxUint32)want);
    if (socket.LastCount() == 0)
        return IPC_TRANSFER_CLOSED;
    out.append(buffer, socket.LastCount());
    return IPC_TRANSFER_OK;
}
