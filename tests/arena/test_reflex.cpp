// A Braitenberg reflex written from the infrared readings alone keeps the
// simulated Khepera off the walls for a whole epoch, through the firmware.
#include <cmath>

#include <gtest/gtest.h>

#include "arena/firmwaresession.h"
#include "arenatesthelpers.h"

namespace
{
// Wheel commands from the eight proximity readings (0 left ... 5 right, 6 and 7 rear):
// obstacles on one side speed up the wheel on that side, so the robot turns away;
// equal readings on both sides cancel, so a corridor does not slow it down.
void Reflex(const std::vector<int>& ir, int& left, int& right)
{
    static const double toLeft[8] = {6, 8, 6, -24, -16, -6, 0, 0};
    static const double toRight[8] = {-6, -16, -24, 6, 8, 6, 0, 0};
    double l = 8, r = 8;
    for (int i = 0; i < 8; ++i)
    {
        l += toLeft[i] * ir[i] / 600.0;
        r += toRight[i] * ir[i] / 600.0;
    }
    if (l + r < 0) // turn on the spot rather than back away
    {
        if (std::fabs(l) > std::fabs(r))
            r = std::fabs(l);
        else
            l = std::fabs(r);
    }
    left = static_cast<int>(std::lround(std::clamp(l, -40.0, 40.0)));
    right = static_cast<int>(std::lround(std::clamp(r, -40.0, 40.0)));
}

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
        Reflex(ir, left, right);
        ASSERT_EQ("d\r\n", session.Execute("D," + std::to_string(left) + "," + std::to_string(right)));
        const Vec2 now = arena->GetRobot().GetPose().position;
        travelled += (now - last).Length();
        last = now;
        closest = std::min(closest, world.Clearance(now) - 27.5);
        ASSERT_FALSE(arena->GetRobot().WasBlocked()) << "collision at step " << step << " at " << now.x << ","
                                                     << now.y;
    }
    EXPECT_EQ(400, arena->GetSteps());
    EXPECT_EQ(0, arena->GetRobot().GetBlockedSteps());
    EXPECT_GT(travelled, 1500.0) << "the robot must keep moving, not hide";
    EXPECT_GT(closest, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Worlds, ArenaReflex,
                         ::testing::Values(ReflexCase{"default.world", 1}, ReflexCase{"default.world", 2},
                                           ReflexCase{"default.world", 3}, ReflexCase{"corridor.world", 1},
                                           ReflexCase{"corridor.world", 2}, ReflexCase{"empty.world", 1}));
