/*
 * Turns elapsed seconds into whole, equal arena steps, remembering how many are done.
 */
#include "arena/realtimeclock.h"

#include <cmath>

#include "arena/arena.h"

void RealtimeClock::AdvanceTo(Arena& arena, double seconds)
{
    // The negated comparison rejects NaN as well as negative times.
    if (!(seconds >= 0.0) || seconds > 1e9)
        return;
    // The 1e-6 keeps a quotient a hair under a whole number, such as 28.9999999, from losing a
    // tick.
    const long target = static_cast<long>(std::floor(seconds / TICK + 1e-6));
    const long maxCatchUp = static_cast<long>(std::lround(1.0 / TICK));
    if (target - mTicks > maxCatchUp)
        mTicks = target - maxCatchUp;
    for (; mTicks < target; ++mTicks)
        arena.Step(TICK);
}
