#ifndef MORAVEL_ARENA_ARENA_H
#define MORAVEL_ARENA_ARENA_H

#include <cstdint>
#include <memory>
#include <string>

#include "arena/arenanoise.h"
#include "arena/arenarobot.h"
#include "arena/world.h"

// A world with one simulated robot and the seeded noise of its sensors.
class Arena
{
public:
    // Builds the robot of `kind` at the world's start. Codes: 0 created,
    // 3 the robot does not fit at the start (`error` says what to change).
    static signed char Create(const World& world, const std::string& worldName, RobotKind kind, uint32_t seed,
                              std::unique_ptr<Arena>& arena, std::string& error);

    // Advances the world by `dt` seconds.
    void Step(double dt);
    // New sensor readings at the current pose, without advancing time.
    void Resense();
    // Puts the robot back at the start, standing, counters at 0; the noise goes on.
    void ResetPose();
    // As at creation: back at the start and the noise sequence restarted.
    void Restart();

    ArenaRobot& GetRobot() { return *mRobot; }
    const ArenaRobot& GetRobot() const { return *mRobot; }
    const World& GetWorld() const { return mWorld; }
    uint32_t GetSeed() const { return mSeed; }
    // Simulated time since creation or Restart, seconds, and the steps taken.
    double GetTime() const { return mTime; }
    long GetSteps() const { return mSteps; }

private:
    Arena(const World& world, std::unique_ptr<ArenaRobot> robot, uint32_t seed);

    World mWorld;
    std::unique_ptr<ArenaRobot> mRobot;
    ArenaNoise mNoise;
    uint32_t mSeed;
    double mTime = 0.0;
    long mSteps = 0;
};

// "khepera" / "koala" (any case) to the kind; false for any other name.
bool RobotKindFromName(const std::string& name, RobotKind& kind);

#endif
