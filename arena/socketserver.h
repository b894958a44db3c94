#ifndef MORAVEL_ARENA_SOCKETSERVER_H
#define MORAVEL_ARENA_SOCKETSERVER_H

#include <functional>
#include <string>
#include <vector>

#include "arena/irobotline.h"

// A simulated robot's line on a TCP port of the loopback interface, where
// the workbench's simulator link connects (port 10020 unless told
// otherwise). Only this machine can reach it. It serves one client at a
// time: a second one is closed at once, and the notice says so. Owns the
// listening and the client socket; both close with the object.
// Result codes: 0 success, 1 the port cannot be listened on.
class SocketServer : public IRobotLine
{
public:
    static constexpr unsigned short DEFAULT_PORT = 10020;

    SocketServer();
    ~SocketServer() override;
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    // Listens on 127.0.0.1:`port`; port 0 takes a free one (GetPort tells which).
    signed char Open(unsigned short port, std::string& error);
    unsigned short GetPort() const { return mPort; }
    // "127.0.0.1:10020".
    std::string GetAddress() const;
    // Lines for the arena's console (a refused client); none by default.
    void SetNotice(std::function<void(const std::string&)> notice) { mNotice = std::move(notice); }
    // Which robot's line this is, for the notices.
    void SetRobotName(const std::string& name) { mRobotName = name; }

    long GetConnections() const { return mConnections; }
    long GetRefused() const { return mRefused; }
    bool HasClient() const { return mClient >= 0; }

    int Descriptors(int* fds) const override;
    void Handle(const short* revents, IRobotSession& session, LockstepGate* gate, int robot,
                std::vector<char>& buffer) override;
    void Deliver(const std::string& replies) override;

private:
    void Accept(IRobotSession& session, LockstepGate* gate, int robot);
    void DropClient(IRobotSession& session, LockstepGate* gate, int robot);

    int mListener = -1;
    int mClient = -1;
    unsigned short mPort = 0;
    long mConnections = 0;
    long mRefused = 0;
    std::string mRobotName = "the robot";
    std::function<void(const std::string&)> mNotice;
};

#endif
