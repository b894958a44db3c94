#ifndef MORAVEL_ARENA_REALTIMECLOCK_H
#define MORAVEL_ARENA_REALTIMECLOCK_H

class Arena;

// The world's clock in real-time mode: the arena advances in ticks of
// TICK seconds to follow the wall clock. A process that was held up
// catches up at most one second, rather than replaying a long pause.
class RealtimeClock
{
public:
    static constexpr double TICK = 0.01;

    // Steps `arena` until it has simulated `seconds` (whole ticks).
    void AdvanceTo(Arena& arena, double seconds);
    long GetTicks() const { return mTicks; }

private:
    long mTicks = 0;
};

#endif
