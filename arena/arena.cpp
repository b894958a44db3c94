#include "arena/arena.h"

#include <cctype>
#include <cstdio>

#include "arena/kheperamodel.h"
#include "arena/koalamodel.h"

Arena::Arena(const World& world, std::unique_ptr<ArenaRobot> robot, uint32_t seed)
    : mWorld(world), mRobot(std::move(robot)), mNoise(seed), mSeed(seed)
{
    Restart();
}

signed char Arena::Create(const World& world, const std::string& worldName, RobotKind kind, uint32_t seed,
                          std::unique_ptr<Arena>& arena, std::string& error)
{
    std::unique_ptr<ArenaRobot> robot = kind == ROBOT_KOALA ? BuildKoala() : BuildKhepera();
    const Vec2& start = world.GetStart().position;
    const double radius = robot->GetBody().radius;
    if (world.Overlaps(start, radius))
    {
        char where[96];
        std::snprintf(where, sizeof where, "(%.1f, %.1f)", start.x, start.y);
        error = "moravel-arena - The " + robot->GetBody().name + " (radius " +
                std::to_string(static_cast<int>(radius)) + " mm) does not fit at the start " + where + " of \"" +
                worldName + "\": move the start away from walls and cylinders or choose a larger world.";
        return 3;
    }
    arena.reset(new Arena(world, std::move(robot), seed));
    return 0;
}

void Arena::Step(double dt)
{
    mRobot->Step(mWorld, mNoise, dt);
    mTime += dt;
    ++mSteps;
}

void Arena::Resense()
{
    mRobot->Sense(mWorld, mNoise);
}

void Arena::ResetPose()
{
    mRobot->Reset(mWorld.GetStart(), mWorld, mNoise);
}

void Arena::Restart()
{
    mNoise.Reseed(mSeed);
    mTime = 0.0;
    mSteps = 0;
    mRobot->Reset(mWorld.GetStart(), mWorld, mNoise);
}

bool RobotKindFromName(const std::string& name, RobotKind& kind)
{
    std::string lower;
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
