/*
 * Counts steps per robot: Begin clears the count but keeps the epoch number, and Step raises that
 * number only at the first step afterwards, so consecutive resets use up no number.
 */
#include "arena/epochtracker.h"

#include "arena/arena.h"

EpochTracker::EpochTracker(const Arena& arena) : mRobots(static_cast<size_t>(arena.GetRobotCount()))
{
    for (int i = 0; i < arena.GetRobotCount(); ++i)
        Begin(arena, i);
}

void EpochTracker::Begin(const Arena& arena, int robot)
{
    RobotEpoch& r = mRobots[robot];
    r.steps = 0;
    r.startTime = r.lastTime = arena.GetTime();
    r.start = arena.GetRobot(robot).GetPose();
}

bool EpochTracker::Step(const Arena& arena, int robot)
{
    RobotEpoch& r = mRobots[robot];
    r.lastTime = arena.GetTime();
    if (r.steps++ > 0)
        return false;
    ++r.epoch;
    return true;
}

