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

bool LockstepGate::TryStep()
{
    bool anyone = false;
    for (size_t i = 0; i < mArrived.size(); ++i)
    {
        if (mConnected[i] && !mArrived[i])
            return false;
        anyone = anyone || mArrived[i];
    }
    if (!anyone)
        return false;
    mArena.Step(mStep);
    mArrived.assign(mArrived.size(), false);
    return true;
}
