#ifndef MORAVEL_TESTS_SCRIPTEDBOARD_H
#define MORAVEL_TESTS_SCRIPTEDBOARD_H

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/pty.h"
#include "support/scriptedlink.h"
#include "support/scriptedpeer.h"

// A byte-packet board on the far end of a link, for tests of robots that
// speak the extension board's packets (code, length, payload). It plays on
// a pseudo-terminal (the program opens DevicePath() with the Serial Port
// link) or on a loopback TCP listener (the program connects to Port() with
// the simulator link; one client at a time). A thread reads every request
// packet, records it as upper-case hex ("3A 00") and answers from a script:
//
//   ScriptedBoard board(ScriptedBoard::SOCKET);
//   board.On("FF 00", "FF 00")          // expected request -> reply
//        .SilentOn("20 00")             // expected request, no answer
//        .Otherwise(handler);           // every request after the script
//   board.Start();
//
// The script works as ScriptedPeer says. The simulator's two-byte requests
// EE EE and FF FF are taken as whole packets.
class ScriptedBoard : public ScriptedPeer<ScriptedBoard>
{
public:
    enum Transport
    {
        PTY,
        SOCKET
    };
    explicit ScriptedBoard(Transport transport) : mTransport(transport)
    {
        if (transport == SOCKET)
            Listen();
    }
    ~ScriptedBoard() override
    {
        Stop();
        CloseClient();
        if (mListener >= 0)
            close(mListener);
    }
    ScriptedBoard(const ScriptedBoard&) = delete;
    ScriptedBoard& operator=(const ScriptedBoard&) = delete;

    bool IsOk() const { return mTransport == PTY ? mPty.IsOk() : mListener >= 0; }
    const std::string& DevicePath() const { return mPty.SlavePath(); }
    unsigned short Port() const { return mPort; }

    // Sends bytes unasked (a late reply, stray bytes) from the board's thread.
    void Send(const std::string& hex)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOutgoing += Bytes(hex);
    }
    // The board goes away now: the pseudo-terminal's master closes, or the
    // listener drops its client.
    void CloseLinkNow() { mCloseRequested = true; }

    // The bytes as "3A 02 05 FB".
    static std::string Hex(const std::string& bytes)
    {
        return ScriptedLink::Hex(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }
    // "3A 02 05 FB" as bytes.
    static std::string Bytes(const std::string& hex)
    {
        std::string bytes;
        size_t i = 0;
        while (i < hex.size())
        {
            if (hex[i] == ' ')
            {
                ++i;
                continue;
            }
            bytes += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
            i += 2;
        }
        return bytes;
    }

private:
    void Listen()
    {
        mListener = socket(AF_INET, SOCK_STREAM, 0);
        if (mListener < 0)
            return;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0; // any free port: tests run in parallel
        socklen_t size = sizeof address;
        if (bind(mListener, (sockaddr*)&address, sizeof address) != 0 || listen(mListener, 1) != 0 ||
            getsockname(mListener, (sockaddr*)&address, &size) != 0)
        {
            close(mListener);
            mListener = -1;
            return;
        }
        mPort = ntohs(address.sin_port);
    }

    void CloseClient()
    {
        if (mClient >= 0)
            close(mClient);
        mClient = -1;
    }

    // Exactly `count` bytes from the link within `timeoutMs`; false otherwise
    // (what came is kept for the next call).
    bool Read(size_t count, std::string& out, int timeoutMs)
    {
        if (mTransport == PTY)
            return mPty.ReadExactly(count, out, timeoutMs);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (mPending.size() < count)
        {
            if (mClient < 0)
            {
                pollfd p{mListener, POLLIN, 0};
                if (poll(&p, 1, 5) > 0)
                    mClient = accept(mListener, nullptr, nullptr);
            }
            else
            {
                pollfd p{mClient, POLLIN, 0};
                if (poll(&p, 1, 5) > 0)
                {
                    char buf[512];
                    ssize_t n = recv(mClient, buf, sizeof buf, 0);
                    if (n > 0)
                        mPending.append(buf, (size_t)n);
                    else
                    {
                        // The client has gone: the next one may come.
                        CloseClient();
                        mPending.clear();
                    }
                }
            }
            if (std::chrono::steady_clock::now() >= deadline)
                break;
        }
        if (mPending.size() < count)
            return false;
        out = mPending.substr(0, count);
        mPending.erase(0, count);
        return true;
    }

    void Write(const std::string& bytes)
    {
        if (mTransport == PTY)
            mPty.Write(bytes);
        else if (mClient >= 0)
            send(mClient, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    void CloseLink()
    {
        if (mTransport == PTY)
            mPty.CloseMaster();
        else
            CloseClient();
    }

    void Serve() override
    {
        while (!mStop)
        {
            // A client that has not been accepted yet is closed once it is.
            if (mCloseRequested && (mTransport == PTY || mClient >= 0))
            {
                mCloseRequested = false;
                CloseLink();
            }
            std::string outgoing;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                outgoing.swap(mOutgoing);
            }
            if (!outgoing.empty())
                Write(outgoing);
            std::string header;
            if (!Read(2, header, 10))
                continue;
            std::string packet = header;
            const unsigned char code = (unsigned char)header[0];
            const unsigned char second = (unsigned char)header[1];
            const bool simulatorRequest = (code == 0xEE || code == 0xFF) && second == code;
            if (!simulatorRequest && second > 0)
            {
                std::string payload;
                if (!Read(second, payload, 1000))
                    payload.clear();
                packet += payload;
            }
            Answer(Hex(packet));
        }
    }

    void Answer(const std::string& request)
    {
        Step step;
        if (!NextStep(request, step))
            return;
        if (step.action == ACTION_CLOSE)
            CloseLink();
        else if (step.action == ACTION_REPLY && step.responder)
        {
            const std::string reply = step.responder(request);
            if (!reply.empty())
                Write(Bytes(reply));
        }
    }

    Transport mTransport;
    PseudoTerminal mPty;
    int mListener = -1;
    int mClient = -1;
    unsigned short mPort = 0;
    std::string mPending;
    std::atomic<bool> mCloseRequested{false};
    std::string mOutgoing; // guarded by mMutex
};

#endif
