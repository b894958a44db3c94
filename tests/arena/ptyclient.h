/*
 * Gives a test a plain byte stream over a terminal device. Open must succeed first; it stores the
 * one descriptor that sending and reading share, and Close or the destructor gives it back. Reads
 * wait in poll against a steady-clock deadline and return whatever has arrived, so a short or
 * empty string is the only sign of a time-out or a failed read.
 */
#ifndef MORAVEL_TESTS_ARENA_PTYCLIENT_H
#define MORAVEL_TESTS_ARENA_PTYCLIENT_H

#include <chrono>
#include <algorithm>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// The workbench's end of the arena's serial line: the pty slave opened by
// path in raw mode, with bounded reads.
class PtyClient
{
public:
    PtyClient() = default;
    ~PtyClient() { Close(); }
    // A copy would hold the same descriptor number, and both destructors would close it.
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;

    bool Open(const std::string& path)
    {
        Close();
        // O_NOCTTY keeps the line from becoming the test's controlling terminal, whose hang-up
        // could signal the test process.
        mFd = open(path.c_str(), O_RDWR | O_NOCTTY);
        if (mFd < 0)
            return false;
        termios tio;
        if (tcgetattr(mFd, &tio) != 0)
            return false;
        // Raw mode turns off echo, line buffering and CR/LF translation, which could otherwise
        // turn a reply's "\r\n" into "\n\n".
        cfmakeraw(&tio);
        return tcsetattr(mFd, TCSANOW, &tio) == 0;
    }
    void Close()
    {
        if (mFd >= 0)
            close(mFd);
        mFd = -1;
    }
    bool Send(const std::string& data)
    {
        size_t done = 0;
        // A write may take only part of the data, so each pass continues at `done`. Empty data
        // succeeds without a write.
        while (done < data.size())
        {
            const ssize_t n = write(mFd, data.data() + done, data.size() - done);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // Writes as much of `data` as the line takes within `timeoutMs`; returns the bytes written.
    size_t SendWithin(const std::string& data, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        const int flags = fcntl(mFd, F_GETFL);
        fcntl(mFd, F_SETFL, flags | O_NONBLOCK); // a full line must not block the test
        size_t done = 0;
        while (done < data.size() && std::chrono::steady_clock::now() < end)
        {
            pollfd p{mFd, POLLOUT, 0};
            // Waits of at most 50 ms bring the loop back to its deadline check even when the line
            // stays full.
            if (poll(&p, 1, 50) <= 0 || !(p.revents & POLLOUT))
                continue;
            const ssize_t n = write(mFd, data.data() + done, std::min<size_t>(256, data.size() - done));
            if (n > 0)
                done += static_cast<size_t>(n);
        }
        // Send relies on a blocking write, so the old flags must come back.
        fcntl(mFd, F_SETFL, flags);
        return done;
    }
    // Bytes up to and including the next "\n", or what came before the time-out.
    std::string ReadLine(int timeoutMs = 2000)
    {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (line.empty() || line.back() != '\n')
        {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            // A negative time-out would make poll wait without limit.
            if (left <= 0)
                break;
            pollfd p{mFd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0)
                break;
            char c;
            // Reading single bytes leaves everything after the "\n" in the line for the next read.
            if (read(mFd, &c, 1) != 1)
                break;
            line += c;
        }
        return line;
    }
    // Exactly `count` bytes, or what came before the time-out.
    std::string ReadBytes(size_t count, int timeoutMs = 2000)
    {
        std::string bytes;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (bytes.size() < count)
        {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            pollfd p{mFd, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
                break;
            char c;
            if (read(mFd, &c, 1) != 1)
                break;
            bytes += c;
        }
        return bytes;
    }
    std::string Exchange(const std::string& command)
    {
        // The command goes out unchanged, so the caller supplies any line ending.
        return Send(command) ? ReadLine() : std::string();
    }

private:
    int mFd = -1;
};

#endif
