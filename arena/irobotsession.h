#ifndef MORAVEL_ARENA_IROBOTSESSION_H
#define MORAVEL_ARENA_IROBOTSESSION_H

#include <cstddef>
#include <string>

enum ArenaTiming
{
    TIMING_REALTIME = 0, // the world follows the wall clock in ticks of 10 ms
    TIMING_LOCKSTEP = 1  // the world advances one fixed step per motor command
};

// The robot's side of one line: the firmware that reads what the workbench
// sends and answers it. The servers hand it the bytes of its line and the
// connection's comings and goings; it never touches a descriptor.
class IRobotSession
{
public:
    virtual ~IRobotSession() = default;

    // Bytes as they arrive on the line; the replies are appended to `out`.
    virtual void Feed(const char* data, size_t length, std::string& out) = 0;
    // A new peer opened the line.
    virtual void Reconnected() = 0;
    // The peer closed the line.
    virtual void Disconnected() = 0;
    // Waiting for the world's step of a shared lockstep gate.
    virtual bool IsHeld() const = 0;
    // The world has stepped: what was held, then the replies of the input after it.
    virtual void Release(std::string& out) = 0;
    // Real-time mode: lets the world catch up with `seconds` of wall-clock
    // time since serving began (called on the session that keeps the clock).
    virtual void AdvanceTo(double seconds) = 0;
    // Work of its own that is due by `seconds` (called on every session
    // after the clock moved); its replies go to `out`.
    virtual void Poll(double, std::string&) {}
    // True while Poll has work that must not wait for the next input.
    virtual bool HasTimedWork() const { return false; }
    // True once the peer asked to end the connection (the server closes it
    // where it can, and then calls Disconnected).
    virtual bool WantsClose() const { return false; }
};

#endif
