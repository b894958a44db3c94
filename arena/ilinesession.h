#ifndef MORAVEL_ARENA_ILINESESSION_H
#define MORAVEL_ARENA_ILINESESSION_H

#include <cstddef>
#include <string>

// What answers on a simulated robot's serial line: the robot's firmware
// itself, or a device in front of it (a Bluetooth module). The terminal
// server hands it the bytes that arrive and sends back what it answers.
class ILineSession
{
public:
    virtual ~ILineSession() = default;

    // Bytes as they arrive on the line; the answers are appended to `out`.
    virtual void Feed(const char* data, size_t length, std::string& out) = 0;
    // A new peer opened the line.
    virtual void Reconnected() = 0;
    // The peer closed the line.
    virtual void Disconnected() = 0;
    // Waiting for the world's step after a motor command (shared gate only).
    virtual bool IsHeld() const = 0;
    // The world has stepped: what was held back, appended to `out`.
    virtual void Release(std::string& out) = 0;
    // Real-time mode: lets the world catch up with `seconds` of wall-clock
    // time since the session started.
    virtual void AdvanceTo(double seconds) = 0;
};

#endif
