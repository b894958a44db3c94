#ifndef MORAVEL_ARENA_PTYSERVER_H
#define MORAVEL_ARENA_PTYSERVER_H

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "arena/irobotline.h"

class FirmwareSession;
class IRobotSession;
class LockstepGate;

// The simulated robot's serial line: a pseudo-terminal whose slave side the
// workbench opens like a serial port. Owns the master descriptor and the
// optional symbolic link to the slave; both go away with the object.
// Result codes: 0 success, 1 the terminal cannot be created, 2 the link
// cannot be made, 3 the terminal failed while serving.
class PtyServer : public IRobotLine
{
public:
    PtyServer();
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Creates the terminal in raw mode (8 data bits, no echo, no line editing).
    signed char Open(std::string& error);
    // A symbolic link at `path` to the slave. An old symbolic link there is
    // replaced; any other kind of file is left alone and refused.
    signed char CreateLink(const std::string& path, std::string& error);
    const std::string& GetSlavePath() const { return mSlavePath; }

    // Answers the peer's commands through `session` until `stop` becomes true
    // (checked at least every 100 ms). A peer that opens the slave after it
    // had been closed is a fresh connection (FirmwareSession::Reconnected).
    signed char Serve(FirmwareSession& session, const std::atomic<bool>& stop, std::string& error);

    // The same for several robots in one world: terminal i plays robot i
    // through sessions[i], all in one thread. In real-time mode the first
    // session keeps the world's clock; in lockstep mode with a `gate` the
    // world steps when every connected robot has sent its D. `afterRound`,
    // when given, is called on this thread after every round of input (at
    // least every 100 ms, also while the line is quiet).
    static signed char ServeAll(const std::vector<PtyServer*>& servers, const std::vector<FirmwareSession*>& sessions,
                                LockstepGate* gate, const std::atomic<bool>& stop, std::string& error,
                                const std::function<void()>& afterRound = nullptr);

    // Number of fresh connections seen so far.
    long GetConnections() const { return mConnections.load(); }

    // The line's side of the serving loop (lineserver.h).
    int Descriptors(int* fds) const override;
    void Handle(const short* revents, IRobotSession& session, LockstepGate* gate, int robot,
                std::vector<char>& buffer) override;
    void Deliver(const std::string& replies) override;

private:
    bool WriteAll(const std::string& data);
    void RemoveLink();
    void Connected(IRobotSession& session, LockstepGate* gate, int robot);

    bool mPeer = false;

    int mMaster = -1;
    std::string mSlavePath;
    std::string mLinkPath;
    std::atomic<long> mConnections{0};
};

#endif
