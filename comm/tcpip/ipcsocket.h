#ifndef MORAVEL_COMM_TCPIP_IPCSOCKET_H
#define MORAVEL_COMM_TCPIP_IPCSOCKET_H

#include <string>

class wxSocketBase;

// Bounded transfers on a blocking socket (wxSOCKET_BLOCK, no event
// handler), for the remote-control client and server, which run on worker
// threads. Every wait is cut into slices of IPC_WAIT_SLICE_MS; between them a
// worker that has been asked to end gives up, so a silent peer never holds
// up a stop request for longer than a slice.

const int IPC_WAIT_SLICE_MS = 50;

enum IpcTransfer
{
    IPC_TRANSFER_OK,
    IPC_TRANSFER_TIMEOUT, // the time ran out first
    IPC_TRANSFER_CLOSED,  // the peer has gone (or a socket error)
    IPC_TRANSFER_STOPPED  // the worker was asked to end
};

// Sends small messages at once (no Nagle delay): an execute followed by a
// request would otherwise wait for the acknowledgement of the first, which
// the peer delays, and every exchange would take some 40 ms.
void IpcSendAtOnce(wxSocketBase& socket);

// Waits at most `waitMs` until `socket` can be read (or written, with
// `forWrite`); a closed peer counts as readable. This is poll() on the
// socket's descriptor: wxWidgets' own waits, used off the main thread, check
// the socket about once a millisecond, which made every relayed exchange
// take a millisecond or more.
bool IpcWaitReady(wxSocketBase& socket, bool forWrite, long waitMs);

// Writes all of `bytes` within `timeoutMs`.
IpcTransfer IpcWriteAll(wxSocketBase& socket, const std::string& bytes, int timeoutMs);
// Reads exactly `count` bytes within `timeoutMs` and appends them to `out`
// (a partial read appends what arrived).
IpcTransfer IpcReadExactly(wxSocketBase& socket, size_t count, std::string& out, int timeoutMs);
// Waits at most `waitMs` for something to read, then appends what can be
// read at once (at most `limit` bytes). OK also when nothing came in time.
IpcTransfer IpcReadAvailable(wxSocketBase& socket, std::string& out, int waitMs, size_t limit);

#endif
