// A Braitenberg reflex written from the infrared readings alone keeps the
// simulated Khepera off the walls for a whole epoch, through the firmware.
#include <cmath>

#include <gtest/gtest.h>

#include "arena/firmwaresession.h"
#include "arenatesthelpers.h"

namespace
{
// Closes the control loop through the firmware: N fetches the infrared readings, AvoidingReflex
// turns them into two wheel speeds, and D sends these back. The verdict comes from the arena
// directly, whose pose and collision state the reflex does not see. A case pairs a world with a
// noise seed.
struct ReflexCase
{
    const char* world;
    uint32_t seed;
};
} // namespace

class ArenaReflex : public ::testing::TestWithParam<ReflexCase>
{
};

TEST_P(ArenaReflex, AvoidsWallsForA400StepEpoch)
{
    const ReflexCase& c = GetParam();
    std::unique_ptr<Arena> arena = MakeShippedArena(c.world, ROBOT_KHEPERA, c.seed);
    FirmwareSession session(*arena, TIMING_LOCKSTEP, 0.1);
    const World& world = arena->GetWorld();
    double travelled = 0, closest = 1e9;
    Vec2 last = arena->GetRobot().GetPose().position;
    for (int step = 0; step < 400; ++step)
    {
        const std::vector<int> ir = ReplyValues(session.Execute("N"));
        ASSERT_EQ(8u, ir.size());
        int left, right;
        AvoidingReflex(ir, left, right);
        ASSERT_EQ("d\r\n", session.Execute("D," + std::to_string(left) + "," + std::to_string(right)));
        const Vec2 now = arena->GetRobot().GetPose().position;
        travelled += (now - last).Length();
        last = now;
        // Clearance is taken at the robot's centre, so the body radius of 27.5 mm comes off and 0
        // means contact.
        closest = std::min(closest, world.Clearance(now) - 27.5);
        ASSERT_FALSE(arena->GetRobot().WasBlocked()) << "collision at step " << step << " at " << now.x << ","
                                                     << now.y;
    }
    // One round of N and D makes one step of the lockstep world.
    EXPECT_EQ(400, arena->GetSteps());
    EXPECT_EQ(0, arena->GetRobot().GetBlockedSteps());
    // 1500 mm in 400 steps is an average of 3.75 mm a step, which a robot circling on the spot
    // would not reach.
    EXPECT_GT(travelled, 1500.0) << "the robot must keep moving, not hide";
    EXPECT_GT(closest, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Worlds, ArenaReflex,
                         ::testing::Values(ReflexCase{"default.world", 1}, ReflexCase{"default.world", 2},
                                           ReflexCase{"default.world", 3}, ReflexCase{"corridor.world", 1},
                                           ReflexCase{"corridor.world", 2}, ReflexCase{"empty.world", 1}));
