// The simulated Khepera's body and wheels: kinematics in the robot's units,
// collisions that stop the body, encoders that count only real motion.
#include <cmath>

#include <gtest/gtest.h>

#include "arena/irproximitysensor.h"
#include "arena/wheeldrive.h"
#include "arenatesthelpers.h"

namespace
{
// With a body radius of 27.5 mm the centre can go no farther than x = 472.5, which leaves 222.5 mm
// of free way ahead.
const char* const BOX = "size 500 500\nbox 0 0 500 500\nstart 250 250 0\n";
const double RADIUS = 27.5;
} // namespace

TEST(ArenaMotionTest, DrivingAtAWallTheFrontReadingsRiseSaturateAndTheBodyStops)
{
    std::unique_ptr<Arena> arena = MakeArena(BOX);
    ArenaRobot& robot = arena->GetRobot();
    RobotDevices& dev = robot.Devices();
    const double wallX = 500.0;

    // Below the lowest reading, so the first comparison in the loop holds.
    double previous = -1.0;
    bool sawRamp = false;
    int32_t counterAtStop = 0;
    bool stopped = false;
    // The way to the wall takes 27 full steps of 8 mm and a 28th that is cut short after 6.5 mm.
    // The remaining steps push against the wall.
    for (int step = 0; step < 40; ++step)
    {
        dev.drive->SetSpeed(10, 10); // 80 mm/s, 8 mm per step
        const int32_t before = dev.drive->GetCounterLeft();
        arena->Step(0.1);
        const double gap = wallX - robot.GetPose().position.x - RADIUS;
        // Sensors 2 and 3 form the front pair. The noiseless values are needed for the rising
        // check, because noise could make a reading fall while the robot approaches.
        const double front = (dev.proximity[2]->GetNoiselessReading() + dev.proximity[3]->GetNoiselessReading()) / 2;
        const int noisyFront = std::max(dev.proximity[2]->GetReading(), dev.proximity[3]->GetReading());

        EXPECT_GE(gap, 0.0) << "the body entered the wall at step " << step;
        EXPECT_GE(front, previous) << "the front reading fell while approaching, step " << step;
        previous = front;
        if (gap > 36.0)
        {
            EXPECT_EQ(0.0, front) << "gap " << gap;
            EXPECT_LE(noisyFront, 15) << "only the noise floor far from the wall";
        }
        // The ramp must be wide enough for steps of 8 mm to land on it; a response that jumped
        // from nothing to saturation would leave sawRamp false.
        if (front > 100 && front < 1000)
            sawRamp = true;
        if (gap < 15.0)
        {
            EXPECT_EQ(1023, dev.proximity[2]->GetReading()) << "saturated near contact, gap " << gap;
            EXPECT_EQ(1023, dev.proximity[3]->GetReading());
        }
        // A blocked step covers less than 8 mm, and the encoders count only what was really
        // driven.
        if (!robot.WasBlocked())
        {
            EXPECT_EQ(100, dev.drive->GetCounterLeft() - before) << "8 mm is 100 pulses of 0.08 mm";
        }
        // Stands before the block that sets `stopped`, so these checks begin one step after
        // contact. The contact step itself still moves the wheels and would fail them.
        if (stopped)
        {
            EXPECT_EQ(0, dev.drive->GetMeasuredLeft()) << "stalled wheels read no speed";
            EXPECT_EQ(0, dev.drive->GetMeasuredRight());
            EXPECT_EQ(counterAtStop, dev.drive->GetCounterLeft());
        }
        // Blocked alone is not enough: the gap must also be closed, so that the saved counter is
        // the final one.
        if (robot.WasBlocked() && gap < 1e-3)
        {
            stopped = true;
            counterAtStop = dev.drive->GetCounterLeft();
        }
    }
    EXPECT_TRUE(sawRamp) << "the reading passes through the steep part of the response";
    ASSERT_TRUE(stopped);
    EXPECT_NEAR(wallX - RADIUS, robot.GetPose().position.x, 1e-3);
    // About 13 of the 40 steps end blocked, so the limit of 5 leaves room for small changes in
    // speed or distance.
    EXPECT_GT(robot.GetBlockedSteps(), 5);

    // Backing away is free again.
    dev.drive->SetSpeed(-10, -10);
    arena->Step(0.1);
    EXPECT_FALSE(robot.WasBlocked());
    // One full step back from the contact point. A body that had sunk into the wall or stuck to it
    // would miss this.
    EXPECT_NEAR(wallX - RADIUS - 8.0, robot.GetPose().position.x, 1e-3);
    EXPECT_EQ(-10, dev.drive->GetMeasuredLeft());
}

struct TunnelCase
{
    const char* name;
    const char* obstacle;
    double stopX; // farthest the centre may get
    double step;  // seconds per world step
};

class ArenaTunnelling : public ::testing::TestWithParam<TunnelCase>
{
};

TEST_P(ArenaTunnelling, FullSpeedNeverPassesThroughAThinObstacle)
{
    const TunnelCase& c = GetParam();
    // No outer box is built, so the obstacle under test is what has to stop the robot.
    std::unique_ptr<Arena> arena =
        MakeArena(std::string("size 2000 500\nstart 250 250 0\n") + c.obstacle + "\n");
    ArenaRobot& robot = arena->GetRobot();
    for (int i = 0; i < 5; ++i)
    {
        // One step of 0.1 s covers 101.6 mm. From x = 250 the centre would land at 351.6, beyond
        // the wall at 300, so a check of the end position alone would miss the crossing.
        robot.Devices().drive->SetSpeed(127, 127); // 1016 mm/s
        arena->Step(c.step);
    }
    EXPECT_LE(robot.GetPose().position.x, c.stopX + 1e-9);
    // The lower bound matters as well: stopping far short of the obstacle would satisfy the check
    // above.
    EXPECT_GT(robot.GetPose().position.x, c.stopX - 1e-3);
    EXPECT_TRUE(robot.WasBlocked());
}

// The stop is the obstacle's near side less the body radius, so for the cylinder of radius 1 it is
// 300 - 27.5 - 1 = 271.5. WallEnd begins exactly on the robot's line of travel and tests the end
// point of a segment. OneSecondSteps moves up to 1016 mm at once, from 250 past the wall at 1200.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArenaTunnelling,
    ::testing::Values(TunnelCase{"ThinWall", "wall 300 0 300 500", 300 - RADIUS, 0.1},
                      TunnelCase{"WallEnd", "wall 300 250 300 600", 300 - RADIUS, 0.1},
                      TunnelCase{"NeedleCylinder", "cylinder 300 250 1", 300 - RADIUS - 1, 0.1},
                      TunnelCase{"OneSecondSteps", "wall 1200 0 1200 500", 1200 - RADIUS, 1.0}),
    [](const ::testing::TestParamInfo<TunnelCase>& info) { return std::string(info.param.name); });

struct KinematicsCase
{
    const char* name;
    int left, right, steps;
};

class ArenaKinematics : public ::testing::TestWithParam<KinematicsCase>
{
};

TEST_P(ArenaKinematics, FollowsTheDifferentialDriveInTheRobotsUnits)
{
    const KinematicsCase& c = GetParam();
    std::unique_ptr<Arena> arena = MakeArena("size 2000 2000\nstart 1000 1000 0\n");
    ArenaRobot& robot = arena->GetRobot();
    WheelDrive& drive = *robot.Devices().drive;
    for (int i = 0; i < c.steps; ++i)
    {
        drive.SetSpeed(c.left, c.right);
        arena->Step(0.1);
    }
    const double t = c.steps * 0.1;
    const double vl = c.left * 8.0, vr = c.right * 8.0; // mm/s
    // The wheels are 53 mm apart, so their speed difference divided by 53 is the turning rate in
    // radians per second.
    const double dTheta = (vr - vl) / 53.0 * t;
    const double v = (vl + vr) / 2;
    Vec2 expected(1000 + v * t, 1000);
    // Equal wheel speeds have no turning radius, and the formula below would divide by zero. The
    // straight-line value set above then stands.
    if (std::fabs(dTheta) > 1e-12)
    {
        // Signed radius of the circle that the centre follows. Arc has wheel speeds of 40 and 96
        // mm/s, hence v = 68, a rate of 56 / 53 = 1.057 and r = 64.4 mm. SpinOnTheSpot has v = 0,
        // so r = 0 and the position stays.
        const double r = v / ((vr - vl) / 53.0);
        expected = Vec2(1000 + r * std::sin(dTheta), 1000 + r * (1 - std::cos(dTheta)));
    }
    EXPECT_NEAR(expected.x, robot.GetPose().position.x, 1e-6);
    EXPECT_NEAR(expected.y, robot.GetPose().position.y, 1e-6);
    // The remainder brings the angle to between -pi and pi, so a new case may turn more than half
    // a circle.
    EXPECT_NEAR(std::remainder(dTheta, 2 * M_PI), robot.GetPose().heading, 1e-9);
    // Counters hold whole pulses, which explains the tolerance of one.
    EXPECT_NEAR(vl * t / 0.08, drive.GetCounterLeft(), 1.0);
    EXPECT_NEAR(vr * t / 0.08, drive.GetCounterRight(), 1.0);
    EXPECT_EQ(c.left, drive.GetMeasuredLeft());
    EXPECT_EQ(c.right, drive.GetMeasuredRight());
    EXPECT_FALSE(robot.WasBlocked());
}

INSTANTIATE_TEST_SUITE_P(Cases, ArenaKinematics,
                         ::testing::Values(KinematicsCase{"Straight", 10, 10, 10},
                                           KinematicsCase{"SpinOnTheSpot", -10, 10, 3},
                                           KinematicsCase{"Arc", 5, 12, 7},
                                           KinematicsCase{"Backwards", -127, -127, 2}),
                         [](const ::testing::TestParamInfo<KinematicsCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ArenaMotionTest, SpeedsBeyondTheMotorsRangeAreClamped)
{
    std::unique_ptr<Arena> arena = MakeArena(BOX);
    WheelDrive& drive = *arena->GetRobot().Devices().drive;
    // No step follows: the clamping is expected in SetSpeed itself, before the world moves.
    drive.SetSpeed(500, -100000);
    EXPECT_EQ(127, drive.GetCommandLeft());
    EXPECT_EQ(-127, drive.GetCommandRight());
}

TEST(ArenaMotionTest, AgainstAWallTheRobotStillTurnsOnTheSpot)
{
    // The centre starts 0.1 mm short of the contact point at 472.5.
    std::unique_ptr<Arena> arena = MakeArena("size 500 500\nbox 0 0 500 500\nstart 472.4 250 0\n");
    ArenaRobot& robot = arena->GetRobot();
    const Vec2 start = robot.GetPose().position;
    robot.Devices().drive->SetSpeed(-20, 20);
    arena->Step(0.1);
    // Wheels at -160 and 160 mm/s differ by 320, which turns the robot about 0.6 rad in 0.1 s. A
    // round body turning about its centre takes no new room, so the wall must not hold it back.
    EXPECT_NEAR(320.0 / 53.0 * 0.1, robot.GetPose().heading, 1e-9);
    EXPECT_NEAR(start.x, robot.GetPose().position.x, 1e-9);
    EXPECT_EQ(-20, robot.Devices().drive->GetMeasuredLeft());
    EXPECT_EQ(20, robot.Devices().drive->GetMeasuredRight());
}

TEST(ArenaMotionTest, PositionCountersWrapLikeThe32BitCounters)
{
    std::unique_ptr<Arena> arena = MakeArena(BOX);
    WheelDrive& drive = *arena->GetRobot().Devices().drive;
    // Both values lie within 50 pulses of the 32-bit limits, so the 100 pulses of one step carry
    // each counter across.
    drive.SetCounters(2147483600, -2147483600);
    drive.SetSpeed(10, -10);
    arena->Step(0.1);
    // Adds in unsigned arithmetic because signed overflow is undefined in C++. The sum 2147483700
    // wraps to -2147483596.
    EXPECT_EQ(static_cast<int32_t>(2147483600u + 100u), drive.GetCounterLeft());
    EXPECT_LT(drive.GetCounterLeft(), 0);
    EXPECT_GT(drive.GetCounterRight(), 0);
}
