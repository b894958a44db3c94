/*
 * Carries one robot session over a loopback TCP connection. Open must succeed first; then
 * Descriptors hands out the listener and the client in a fixed order, and Handle expects the poll
 * results in that same order. Received bytes go to the session, whose replies are sent before
 * anything more is read. Accept and DropClient tell the session and the optional gate about the
 * start and end of a connection, so a client should come and go only through them.
 */
#include "arena/socketserver.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "arena/irobotsession.h"
#include "arena/lockstepgate.h"

namespace
{
// Limits each single wait for room in the send buffer, not the whole delivery.
const int WRITE_WAIT_MS = 1000;

// Reads errno, so call it before another library call can change it.
std::string Errno()
{
    return std::strerror(errno);
}

std::string PeerName(const sockaddr_in& peer)
{
    char host[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &peer.sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(ntohs(peer.sin_port));
}

// Non-blocking, so that accept, recv and send can't hold up the serving thread; close-on-exec, so
// that programs started from here don't inherit the socket.
void SetNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}
} // namespace

SocketServer::SocketServer() = default;

SocketServer::~SocketServer()
{
    if (mClient >= 0)
        close(mClient);
    if (mListener >= 0)
        close(mListener);
}

std::string SocketServer::GetAddress() const
{
    return "127.0.0.1:" + std::to_string(mPort);
}

signed char SocketServer::Open(unsigned short port, std::string& error)
{
    // A second Open succeeds without effect: the first port stays, whatever `port` says.
    if (mListener >= 0)
        return 0;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
    {
        error = "moravel-arena - Couldn't create a socket: " + Errno() + ".";
        return 1;
    }
    // A restarted arena gets its port back at once.
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // this machine only
    address.sin_port = htons(port);
    socklen_t size = sizeof address;
    // getsockname overwrites the requested port with the bound one, which is how port 0 becomes a
    // real number in mPort.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    {
        error = "moravel-arena - Couldn't listen on 127.0.0.1:" + std::to_string(port) + ": " + Errno() +
                "; is another arena serving there? Choose another port with --board-port.";
        // Closed only after the message is built, since close may change errno.
        close(fd);
        return 1;
    }
    SetNonBlocking(fd);
    mListener = fd;
    mPort = ntohs(address.sin_port);
    return 0;
}

int SocketServer::Descriptors(int* fds) const
{
    fds[0] = mListener;
    // This is -1 while there is no client; poll ignores negative descriptors, so the slot can stay
    // in place.
    fds[1] = mClient;
    return 2;
}

void SocketServer::Accept(IRobotSession& session, LockstepGate* gate, int robot)
{
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    const int fd = accept(mListener, reinterpret_cast<sockaddr*>(&peer), &size);
    // The caller may have given up between the poll and this call; the non-blocking listener then
    // returns an error instead of waiting.
    if (fd < 0)
        return;
    // The extra connection is accepted and then closed, because leaving it queued would keep the
    // listener readable and the caller waiting.
    if (mClient >= 0)
    {
        close(fd);
        ++mRefused;
        if (mNotice)
            mNotice("moravel-arena - Refused a second connection to " + mRobotName + " on " + GetAddress() +
                    " from " + PeerName(peer) + ": it serves one client at a time.");
        return;
    }
    SetNonBlocking(fd);
    const int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes); // replies are small and awaited
    mClient = fd;
    ++mConnections;
    session.Reconnected();
    if (gate)
        gate->SetConnected(robot, true);
}

void SocketServer::DropClient(IRobotSession& session, LockstepGate* gate, int robot)
{
    if (mClient < 0)
        return;
    close(mClient);
    mClient = -1;
    session.Disconnected();
    if (gate)
        gate->SetConnected(robot, false);
}

void SocketServer::Handle(const short* revents, IRobotSession& session, LockstepGate* gate, int robot,
                          std::vector<char>& buffer)
{
    // The client comes before the listener: if the old client has left and a new one is waiting in
    // the same round, the old one is dropped first and the new one isn't refused. Any event leads
    // to recv, whose result tells data from an ended connection.
    if (mClient >= 0 && revents[1] != 0)
    {
        const ssize_t n = recv(mClient, buffer.data(), buffer.size(), 0);
        if (n > 0)
        {
            std::string replies;
            session.Feed(buffer.data(), static_cast<size_t>(n), replies);
            Deliver(replies);
            // Checked after Deliver, so that the last replies go out before the connection closes.
            if (session.WantsClose())
                DropClient(session, gate, robot);
        }
        else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            DropClient(session, gate, robot); // the peer has gone
    }
    if (revents[0] & POLLIN)
        Accept(session, gate, robot);
}

// There is no session or gate here to notify, so a failed delivery drops the remaining bytes and
// only shuts the socket down. mClient stays set until Handle sees the end and calls DropClient.
void SocketServer::Deliver(const std::string& replies)
{
    size_t done = 0;
    while (mClient >= 0 && done < replies.size())
    {
        const ssize_t n = send(mClient, replies.data() + done, replies.size() - done, MSG_NOSIGNAL);
        if (n > 0)
        {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        pollfd p{mClient, POLLOUT, 0};
        // Only a full send buffer is worth waiting for; another error or a timeout ends the
        // connection.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && poll(&p, 1, WRITE_WAIT_MS) > 0 &&
            (p.revents & POLLOUT))
            continue;
        // Gone or stuck: the next wait reports the end of the connection.
        shutdown(mClient, SHUT_RDWR);
        return;
    }
}
