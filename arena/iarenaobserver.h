#ifndef MORAVEL_ARENA_IARENAOBSERVER_H
#define MORAVEL_ARENA_IARENAOBSERVER_H

class Arena;

// Watches an arena from the thread that steps it: the viewer's snapshots and
// the trace recorders. The arena calls OnStep after every world step (every
// robot has moved and sensed) and OnReset after a robot was put back at its
// start (an 0xEE 0xEE request, a fresh lockstep connection, a restart: once
// per robot). Observers are borrowed; they must outlive their registration.
class IArenaObserver
{
public:
    virtual ~IArenaObserver() = default;
    virtual void OnStep(const Arena& arena) = 0;
    virtual void OnReset(const Arena& arena, int robot) = 0;
};

#endif
