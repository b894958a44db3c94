/*
 * Connects to a port on this machine and exchanges raw bytes over one TCP socket. Connect replaces
 * any earlier connection, and the other methods work on the descriptor it leaves in mFd. Read
 * gathers pieces until the count, the deadline or the end of the stream.
 */
#ifndef MORAVEL_TESTS_ARENA_SOCKETCLIENT_H
#define MORAVEL_TESTS_ARENA_SOCKETCLIENT_H

#include <chrono>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The workbench's end of the arena board's TCP line: a loopback client with
// bounded reads.
class SocketClient
{
public:
    SocketClient() = default;
    ~SocketClient() { Close(); }
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    bool Connect(unsigned short port)
    {
        Close();
        mFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return mFd >= 0 && connect(mFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    void Close()
    {
        if (mFd >= 0)
            close(mFd);
        mFd = -1;
    }
    bool Send(const std::string& bytes)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into a false result instead of a
        // SIGPIPE that would end the test. Data taken only in part also counts as failure.
        return mFd >= 0 && send(mFd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Exactly `count` bytes, or what came before the time-out.
    std::string Read(size_t count, int timeoutMs = 2000)
    {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (got.size() < count && mFd >= 0)
        {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            pollfd p{mFd, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
                break;
            char buf[512];
            // The size is capped at what is still missing, so later bytes stay queued for the next
            // Read: for a count of 600, a first piece of 512 leaves at most 88.
            const ssize_t n = recv(mFd, buf, std::min(sizeof buf, count - got.size()), 0);
            if (n <= 0)
                break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
    // True when the server closed the connection within the wait.
    bool ClosedByPeer(int timeoutMs = 2000)
    {
        pollfd p{mFd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        char c;
        // A close makes the socket readable with recv returning 0, and a reset gives -1. A waiting
        // data byte gives false and is consumed, so expected replies should be read first.
        return recv(mFd, &c, 1, 0) <= 0;
    }

private:
    int mFd = -1;
};

#endif
