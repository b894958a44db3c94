#ifndef MORAVEL_ARENA_ARENA_H
#define MORAVEL_ARENA_ARENA_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "arena/arenanoise.h"
#include "arena/arenarobot.h"
#include "arena/iarenaobserver.h"
#include "arena/world.h"

// A world with its simulated robots and the seeded noise of their sensors.
// Robot 0 stands at the world's start; the world's "robot" lines add more,
// in their order (obstacle robots among them drive themselves). The robots see and hit each other; each world step moves
// them one after the other, then lets each sense.
class Arena
{
public:
    // Builds robot 0 of `kind` at the world's start and the world's further
    // robots. Codes: 0 created, 3 a robot does not fit where it starts
    // (`error` says which and what to change).
    static signed char Create(const World& world, const std::string& worldName, RobotKind kind, uint32_t seed,
                              std::unique_ptr<Arena>& arena, std::string& error);

    // Advances the world by `dt` seconds.
    void Step(double dt);
    // New sensor readings at the current poses, without advancing time (of
    // every robot, or of one).
    void Resense();
    void Resense(int robot);
    // Puts one robot back at its start, standing, counters at 0; the noise
    // and the other robots go on.
    void ResetPose(int robot = 0);
    // As at creation: every robot back at its start and the noise sequence restarted.
    void Restart();

    int GetRobotCount() const { return static_cast<int>(mRobots.size()); }
    // True for an obstacle robot, which drives itself and has no line.
    bool IsAutonomous(int robot) const { return mAutonomous[robot]; }
    // The robots that are not obstacle robots (those a peer drives).
    int GetDrivenCount() const;
    ArenaRobot& GetRobot(int robot = 0) { return *mRobots[robot]; }
    const ArenaRobot& GetRobot(int robot = 0) const { return *mRobots[robot]; }
    const World& GetWorld() const { return mWorld; }
    uint32_t GetSeed() const { return mSeed; }
    // Simulated time since creation or Restart, seconds, and the steps taken.
    double GetTime() const { return mTime; }
    long GetSteps() const { return mSteps; }

    // Observers are told of every step and reset, in the order they were
    // added; the arena does not own them.
    void AddObserver(IArenaObserver* observer);
    void RemoveObserver(IArenaObserver* observer);

private:
    Arena(const World& world, std::vector<std::unique_ptr<ArenaRobot>> robots, std::vector<Pose> starts,
          uint32_t seed);
    // The bodies of every robot but `robot`.
    const std::vector<Cylinder>& Others(int robot);
    void SenseOne(int robot);
    void NotifyReset(int robot);

    World mWorld;
    std::vector<std::unique_ptr<ArenaRobot>> mRobots;
    std::vector<Pose> mStarts;
    std::vector<bool> mAutonomous;
    std::vector<Cylinder> mOthers;
    std::vector<IArenaObserver*> mObservers;
    ArenaNoise mNoise;
    uint32_t mSeed;
    double mTime = 0.0;
    long mSteps = 0;
};

// "khepera" / "koala" (any case) to the kind; false for any other name.
bool RobotKindFromName(const std::string& name, RobotKind& kind);

#endif
