/*
 * Builds the robots of a world, refuses starts where a body does not fit, and then runs the
 * simulation in steps. Create fills parallel lists of robots, start poses and autonomy flags,
 * where one index means one robot, and hands them to the private constructor, which ends in
 * Restart so that a new arena already holds sensor readings. Step takes all robots through one
 * phase before the next begins, then tells the observers. All sensing draws on the one noise
 * generator, so the order in which robots sense is part of what a seed reproduces.
 */
#include "arena/arena.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "arena/kheperamodel.h"
#include "arena/koalamodel.h"
#include "arena/wandercontroller.h"

namespace
{
std::unique_ptr<ArenaRobot> BuildRobot(RobotKind kind)
{
    return kind == ROBOT_KOALA ? BuildKoala() : BuildKhepera();
}

// An obstacle robot: a Khepera that steers itself, seeded apart from the
// sensor noise and from the other obstacle robots.
std::unique_ptr<ArenaRobot> BuildObstacle(uint32_t seed, int index)
{
    std::unique_ptr<ArenaRobot> robot = BuildKhepera();
    const RobotDevices& dev = robot->Devices();
    // The unsigned product wraps modulo 2^32, so any seed is valid, and the index keeps the
    // obstacle robots of one arena apart: seed 1 gives 2654435762 for index 1 and 2654435763 for
    // index 2.
    robot->Add(std::make_unique<WanderController>(dev.drive, dev.proximity,
                                                  seed * 2654435761u + static_cast<uint32_t>(index)));
    return robot;
}

std::string Where(const Vec2& p)
{
    char where[96];
    std::snprintf(where, sizeof where, "(%.1f, %.1f)", p.x, p.y);
    return where;
}
} // namespace

Arena::Arena(const World& world, std::vector<std::unique_ptr<ArenaRobot>> robots, std::vector<Pose> starts,
             uint32_t seed)
    : mWorld(world), mRobots(std::move(robots)), mStarts(std::move(starts)), mNoise(seed), mSeed(seed)
{
    mWorld.BuildIndex();
    Restart();
}

signed char Arena::Create(const World& world, const std::string& worldName, RobotKind kind, uint32_t seed,
                          std::unique_ptr<Arena>& arena, std::string& error)
{
    std::vector<std::unique_ptr<ArenaRobot>> robots;
    std::vector<Pose> starts;
    robots.push_back(BuildRobot(kind));
    starts.push_back(world.GetStart());
    // Starts with the entry of robot 0, so the flags stay aligned with robots and starts.
    std::vector<bool> autonomous(1, false);
    for (const RobotPlacement& p : world.GetRobots())
    {
        const int index = static_cast<int>(robots.size());
        robots.push_back(p.autonomous ? BuildObstacle(seed, index) : BuildRobot(p.kind));
        robots.back()->SetColour(p.colour);
        starts.push_back(p.start);
        autonomous.push_back(p.autonomous);
    }
    for (size_t i = 0; i < robots.size(); ++i)
    {
        const Vec2& start = starts[i].position;
        const double radius = robots[i]->GetBody().radius;
        const std::string robotName =
            "The " + robots[i]->GetBody().name + (i == 0 ? "" : " of robot line " + std::to_string(i)) + " (radius " +
            std::to_string(static_cast<int>(radius)) + " mm)";
        if (world.Overlaps(start, radius))
        {
            error = "moravel-arena - " + robotName + " does not fit at the start " + Where(start) + " of \"" +
                    worldName + "\": move the start away from walls and cylinders or choose a larger world.";
            return 3;
        }
        // Comparing with earlier robots only tests each pair once. Squares avoid the root, and
        // bodies that just touch pass: with two radii of 30, centres 50 apart fail (2500 < 3600)
        // and centres 60 apart fit.
        for (size_t j = 0; j < i; ++j)
        {
            const double gap = robots[j]->GetBody().radius + radius;
            if ((starts[j].position - start).Length2() < gap * gap)
            {
                error = "moravel-arena - " + robotName + " does not fit at the start " + Where(start) + " of \"" +
                        worldName + "\": it overlaps robot " + std::to_string(j) + "; move the robots apart.";
                return 3;
            }
        }
    }
    // The constructor is private, so std::make_unique could not call it. It runs Restart before
    // the flags arrive on the next line, so nothing in Restart may ask IsAutonomous.
    arena.reset(new Arena(world, std::move(robots), std::move(starts), seed));
    arena->mAutonomous = std::move(autonomous);
    return 0;
}

// Returns the shared buffer mOthers, which the next call overwrites; use the result before asking
// for another robot's.
const std::vector<Cylinder>& Arena::Others(int robot)
{
    mOthers.clear();
    for (int i = 0; i < GetRobotCount(); ++i)
        if (i != robot)
            mOthers.push_back(mRobots[i]->GetDisc());
    return mOthers;
}

void Arena::SenseOne(int robot)
{
    mRobots[robot]->Sense(mWorld, Others(robot), mNoise);
}

void Arena::Step(double dt)
{
    const int n = GetRobotCount();
    for (int i = 0; i < n; ++i)
        mRobots[i]->BeginStep(dt);
    // Each robot moves against the current discs, so robot 1 meets robot 0 where it has just moved
    // to. Sensing waits for the last move, so all readings of a step describe the same poses.
    for (int i = 0; i < n; ++i)
        mRobots[i]->Move(mWorld, Others(i), dt);
    for (int i = 0; i < n; ++i)
        SenseOne(i);
    mTime += dt;
    ++mSteps;
    // An observer must not add or remove observers from its callback, as that would invalidate
    // this loop's iterators.
    for (IArenaObserver* o : mObservers)
        o->OnStep(*this);
}

void Arena::Resense()
{
    for (int i = 0; i < GetRobotCount(); ++i)
        SenseOne(i);
}

void Arena::Resense(int robot)
{
    if (robot >= 0 && robot < GetRobotCount())
        SenseOne(robot);
}

void Arena::ResetPose(int robot)
{
    if (robot < 0 || robot >= GetRobotCount())
        return;
    mRobots[robot]->Reset(mStarts[robot]);
    SenseOne(robot);
    NotifyReset(robot);
}

void Arena::Restart()
{
    // Reseeding comes before Resense and all resets come before any sensing; otherwise the first
    // readings would depend on the previous run.
    mNoise.Reseed(mSeed);
    mTime = 0.0;
    mSteps = 0;
    for (int i = 0; i < GetRobotCount(); ++i)
        mRobots[i]->Reset(mStarts[i]);
    Resense();
    for (int i = 0; i < GetRobotCount(); ++i)
        NotifyReset(i);
}

void Arena::NotifyReset(int robot)
{
    for (IArenaObserver* o : mObservers)
        o->OnReset(*this, robot);
}

void Arena::AddObserver(IArenaObserver* observer)
{
    if (observer && std::find(mObservers.begin(), mObservers.end(), observer) == mObservers.end())
        mObservers.push_back(observer);
}

void Arena::RemoveObserver(IArenaObserver* observer)
{
    mObservers.erase(std::remove(mObservers.begin(), mObservers.end(), observer), mObservers.end());
}

int Arena::GetDrivenCount() const
{
    int driven = 0;
    for (bool autonomous : mAutonomous)
        driven += autonomous ? 0 : 1;
    return driven;
}

bool RobotKindFromName(const std::string& name, RobotKind& kind)
{
    std::string lower;
    // The cast matters because std::tolower is undefined for negative char values other than EOF.
    for (char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "khepera")
        kind = ROBOT_KHEPERA;
    else if (lower == "koala")
        kind = ROBOT_KOALA;
    else
        return false;
    return true;
}
