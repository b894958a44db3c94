#ifndef MORAVEL_ARENA_EPOCHTRACKER_H
#define MORAVEL_ARENA_EPOCHTRACKER_H

#include <vector>

#include "arena/vec2.h"

class Arena;

// Tells the epochs of each robot apart for the recorders: an epoch begins
// when the robot is put at its start (at the arena's creation and at every
// reset) and holds the world steps until the next reset. An epoch without
// a step (a reset straight after another) is no epoch: epochs are numbered
// 1, 2, ... in the order of their first step, so a trace and its pictures
// number them alike.
class EpochTracker
{
public:
    // Every robot's first epoch begins now.
    explicit EpochTracker(const Arena& arena);

    // The robot was put at its start: its next epoch begins here.
    void Begin(const Arena& arena, int robot);
    // A world step of the robot; true when it is the first of its epoch
    // (which then gets its number).
    bool Step(const Arena& arena, int robot);

    // Whether the robot's epoch has steps (has a number).
    bool HasSteps(int robot) const { return mRobots[robot].steps > 0; }
    long Epoch(int robot) const { return mRobots[robot].epoch; }
    long Steps(int robot) const { return mRobots[robot].steps; }
    // Simulated seconds from the epoch's start to its last step.
    double Time(int robot) const { return mRobots[robot].lastTime - mRobots[robot].startTime; }
    // Where the robot stood when the epoch began.
    const Pose& Start(int robot) const { return mRobots[robot].start; }

private:
    struct RobotEpoch
    {
        long epoch = 0;
        long steps = 0;
        double startTime = 0.0;
        double lastTime = 0.0;
        Pose start;
    };
    std::vector<RobotEpoch> mRobots;
};

#endif
