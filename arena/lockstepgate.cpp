/*
 * Keeps two flags per robot, connected and arrived, and moves the arena when they allow it. A step
 * clears all arrivals, so robots must arrive anew for the next one.
 */
#include "arena/lockstepgate.h"

#include "arena/arena.h"

LockstepGate::LockstepGate(Arena& arena, double stepSeconds)
    : mArena(arena), mStep(stepSeconds), mConnected(arena.GetRobotCount(), false),
      mArrived(arena.GetRobotCount(), false)
{
}

void LockstepGate::SetConnected(int robot, bool connected)
{
    if (robot < 0 || robot >= static_cast<int>(mConnected.size()))
        return;
    mConnected[robot] = connected;
    // A robot that left must not count as waiting, or TryStep could step the world for nobody.
    if (!connected)
        mArrived[robot] = false;
}

void LockstepGate::Arrive(int robot)
{
    if (robot >= 0 && robot < static_cast<int>(mArrived.size()))
        mArrived[robot] = true;
}

bool LockstepGate::HasArrived(int robot) const
{
    return robot >= 0 && robot < static_cast<int>(mArrived.size()) && mArrived[robot];
}

bool LockstepGate::AnyoneWaiting() const
{
    for (bool arrived : mArrived)
        if (arrived)
            return true;
    return false;
}

bool LockstepGate::TryStep(long waitedMs)
{
    if (!AnyoneWaiting())
        return false;
    // With robots 0 and 1 connected and only 0 arrived, 400 ms gives false and 1000 ms steps.
    if (waitedMs < MAX_WAIT_MS)
        for (size_t i = 0; i < mArrived.size(); ++i)
            if (mConnected[i] && !mArrived[i])
                return false;
    mArena.Step(mStep);
    mArrived.assign(mArrived.size(), false);
    return true;
}
