// The obstacle robot of the moving-obstacle worlds, and the floor and object
// textures of the object-distinction and optic-flow worlds, as the other
// robot's sensors read them.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arena/floorsensor.h"
#include "arena/irproximitysensor.h"
#include "arena/linearcamera.h"
#include "arena/wheeldrive.h"
#include "arenatesthelpers.h"

namespace
{
const double RADIUS = 27.5;

// A large box with robot 0 standing at its west end and a dark obstacle
// robot in the middle.
const char* const ROOM = "size 800 600\nbox 0 0 800 600\nstart 100 300 0\nrobot 400 300 90 obstacle dark\n";

// Where robot 1 stands after each of `steps` steps (x and y in turn).
std::vector<double> Path(Arena& arena, int steps)
{
    std::vector<double> path;
    for (int i = 0; i < steps; ++i)
    {
        arena.Step(0.1);
        path.push_back(arena.GetRobot(1).GetPose().position.x);
        path.push_back(arena.GetRobot(1).GetPose().position.y);
    }
    return path;
}

// The extension board's byte of a 10-bit reading.
int BoardByte(int reading)
{
    return reading >> 2;
}

// Mean and standard deviation of values[from] ... values[to - 1].
double Mean(const std::vector<int>& values, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += values[i];
    return sum / double(to - from);
}

double Deviation(const std::vector<int>& values, size_t from, size_t to)
{
    const double mean = Mean(values, from, to);
    double squares = 0;
    for (size_t i = from; i < to; ++i)
        squares += (values[i] - mean) * (values[i] - mean);
    return std::sqrt(squares / double(to - from));
}
} // namespace

TEST(ObstacleRobotTest, WandersOnItsOwnAlongThePathOfItsSeed)
{
    std::unique_ptr<Arena> arena = MakeArena(ROOM, ROBOT_KHEPERA, 5);
    ASSERT_TRUE(arena);
    ASSERT_EQ(2, arena->GetRobotCount());
    EXPECT_FALSE(arena->IsAutonomous(0));
    EXPECT_TRUE(arena->IsAutonomous(1));
    EXPECT_EQ(1, arena->GetDrivenCount());

    const std::vector<double> path = Path(*arena, 600);
    // It went somewhere, and not along one straight line: it turned.
    double farthest = 0;
    for (size_t i = 0; i < path.size(); i += 2)
    {
        const Vec2 p(path[i], path[i + 1]);
        farthest = std::max(farthest, (p - Vec2(400, 300)).Length());
        // Always wholly inside the box.
        EXPECT_GE(p.x, RADIUS - 1e-6);
        EXPECT_LE(p.x, 800 - RADIUS + 1e-6);
        EXPECT_GE(p.y, RADIUS - 1e-6);
        EXPECT_LE(p.y, 600 - RADIUS + 1e-6);
    }
    EXPECT_GT(farthest, 150.0);
    EXPECT_GT(std::fabs(std::remainder(arena->GetRobot(1).GetPose().heading - 3.14159265358979 / 2,
                                       2 * 3.14159265358979)),
              0.1);
    // Robot 0 was given no command and stands.
    EXPECT_EQ(Vec2(100, 300).x, arena->GetRobot(0).GetPose().position.x);

    // The same seed gives the same path, after a restart as in a new arena;
    // another seed another path.
    arena->Restart();
    EXPECT_EQ(path, Path(*arena, 600));
    std::unique_ptr<Arena> again = MakeArena(ROOM, ROBOT_KHEPERA, 5);
    EXPECT_EQ(path, Path(*again, 600));
    std::unique_ptr<Arena> other = MakeArena(ROOM, ROBOT_KHEPERA, 6);
    EXPECT_NE(path, Path(*other, 600));
}

TEST(ObstacleRobotTest, TheOtherRobotsInfraredAndCameraSeeItsDarkBody)
{
    // The obstacle stands 10 mm in front of robot 0, across its view.
    std::unique_ptr<Arena> arena =
        MakeArena("size 1000 600\nbox 0 0 1000 600\nstart 200 300 0\nrobot 265 300 90 obstacle dark\n");
    ASSERT_TRUE(arena);
    const RobotDevices& dev = arena->GetRobot(0).Devices();
    EXPECT_GT(dev.proximity[2]->GetReading(), 150);
    EXPECT_GT(dev.proximity[3]->GetReading(), 150);
    EXPECT_LT(dev.proximity[6]->GetReading(), 30) << "nothing behind";

    // As it drives off, robot 0's front sensors lose it.
    for (int i = 0; i < 60; ++i)
        arena->Step(0.1);
    EXPECT_GT((arena->GetRobot(1).GetPose().position - Vec2(265, 300)).Length(), 100.0);
    EXPECT_LT(dev.proximity[2]->GetReading() + dev.proximity[3]->GetReading(), 40);

    // 18 cm ahead the camera sees it dark in the middle of the white walls.
    Pose ahead = arena->GetRobot(1).GetPose();
    ahead.position = Vec2(420, 300);
    arena->GetRobot(1).SetPose(ahead);
    LinearCamera& camera = *dev.tsl3301;
    camera.SetActive(true);
    arena->Resense();
    const std::vector<int>& px = camera.GetPixels();
    const int middle = camera.GetPixelCount() / 2;
    EXPECT_LT(px[middle], 70) << "the dark body ahead";
    EXPECT_GT(px[0], 120) << "the white wall beside it";
    EXPECT_GT(px[camera.GetPixelCount() - 1], 120);
}

TEST(ObstacleRobotTest, CollidesWithARobotDrivingIntoIt)
{
    // A box just long enough for both: robot 0 pushes east against the
    // obstacle, which can only turn on the spot.
    std::unique_ptr<Arena> arena = MakeArena("size 130 70\nbox 0 0 130 70\nstart 33 35 0\nrobot 97 35 180 obstacle\n");
    ASSERT_TRUE(arena);
    arena->GetRobot(0).Devices().drive->SetSpeed(10, 10);
    bool blocked = false;
    for (int i = 0; i < 50; ++i)
    {
        arena->Step(0.1);
        blocked = blocked || arena->GetRobot(0).WasBlocked();
        const double gap = (arena->GetRobot(1).GetPose().position - arena->GetRobot(0).GetPose().position).Length();
        ASSERT_GE(gap, 2 * RADIUS - 1e-6) << "step " << i;
    }
    EXPECT_TRUE(blocked);
}

TEST(ObstacleRobotTest, TheWorldFileNamesItAndItsColour)
{
    struct Case
    {
        const char* line;
        bool ok;
        bool autonomous;
        SurfaceColour colour;
    };
    const Case cases[] = {
        {"robot 400 300 0 obstacle dark", true, true, SURFACE_DARK},
        {"robot 400 300 0 obstacle", true, true, SURFACE_WHITE},
        {"robot 400 300 0 koala white", true, false, SURFACE_WHITE},
        {"robot 400 300 0 khepera dark", true, false, SURFACE_DARK},
        {"robot 400 300 0 obstacle purple", false, false, SURFACE_WHITE},
        {"robot 400 300 0 wanderer", false, false, SURFACE_WHITE},
        {"robot 400 300 0 obstacle dark stripes 10 0.5", false, false, SURFACE_WHITE},
    };
    for (const Case& c : cases)
    {
        World world;
        std::string error;
        const std::string text = std::string("size 800 600\nstart 100 100 0\n") + c.line + "\n";
        const signed char code = WorldLoader::Parse(text, "test.world", world, error);
        EXPECT_EQ(c.ok, code == 0) << c.line << ": " << error;
        if (code != 0)
        {
            EXPECT_NE(std::string::npos, error.find("test.world\" line 3")) << error;
            continue;
        }
        ASSERT_EQ(1u, world.GetRobots().size());
        EXPECT_EQ(c.autonomous, world.GetRobots()[0].autonomous) << c.line;
        EXPECT_EQ(c.colour, world.GetRobots()[0].colour) << c.line;
    }
}

TEST(FloorTextureTest, ACheckeredFloorAlternatesUnderTheFloorSensor)
{
    World world;
    std::string error;
    ASSERT_EQ(0, WorldLoader::Parse("size 400 400\nstart 10 10 0\nfloor 0.5\nchecker 100 100 300 300 50 0.1 0.9\n",
                                    "t", world, error))
        << error;
    EXPECT_DOUBLE_EQ(0.5, world.FloorGrey(Vec2(50, 50))) << "outside the checkered rectangle";
    EXPECT_DOUBLE_EQ(0.1, world.FloorGrey(Vec2(120, 120)));
    EXPECT_DOUBLE_EQ(0.9, world.FloorGrey(Vec2(170, 120)));
    EXPECT_DOUBLE_EQ(0.9, world.FloorGrey(Vec2(120, 170)));
    EXPECT_DOUBLE_EQ(0.1, world.FloorGrey(Vec2(170, 170)));
    EXPECT_DOUBLE_EQ(0.9, world.FloorGrey(Vec2(299, 120)));
    for (const char* bad : {"checker 0 0 100 100 0 0.1 0.9", "checker 0 0 100 100 10 0.1 1.5", "checker 0 0 100 100 10"})
        EXPECT_NE(0, WorldLoader::Parse(std::string("size 400 400\nstart 10 10 0\n") + bad + "\n", "t", world, error))
            << bad;

    // Driving east across the squares, the floor sensor (15 mm ahead of the
    // centre) reads dark and bright squares in turn.
    std::unique_ptr<Arena> arena = MakeShippedArena("optic-flow.world");
    ASSERT_TRUE(arena);
    const FloorSensor& floor = *arena->GetRobot().Devices().floor;
    std::vector<int> readings;
    Pose pose = arena->GetRobot().GetPose();
    for (double x = 60; x < 160; x += 25)
    {
        pose.position = Vec2(x - 15, 125);
        arena->GetRobot().SetPose(pose);
        arena->Resense();
        readings.push_back(floor.GetReading());
    }
    // Squares of 5 cm from 0 0, 0.25 at the origin; at y 125 (the third row)
    // x 60 and 85 lie in the second column (0.75), 110 and 135 in the third.
    const std::vector<double> expected = {0.75, 0.75, 0.25, 0.25};
    for (size_t i = 0; i < readings.size(); ++i)
        EXPECT_NEAR(100 + 800 * expected[i], readings[i], 25) << i;
}

TEST(FloorTextureTest, TheObjectDistinctionWorldMarksItsFloorAndBandsItsObjects)
{
    std::unique_ptr<Arena> arena = MakeShippedArena("object-distinction.world");
    ASSERT_TRUE(arena);
    ArenaRobot& robot = arena->GetRobot();
    LinearCamera& camera = *robot.Devices().tsl3301;
    camera.SetActive(true);
    auto standAt = [&](double x, double y, double headingDeg) {
        Pose pose = robot.GetPose();
        pose.position = Vec2(x, y);
        pose.heading = headingDeg * 3.14159265358979 / 180;
        robot.SetPose(pose);
        arena->Resense();
        return BoardByte(robot.Devices().floor->GetReading());
    };
    // The board's floor byte on the three floors, in the ranges the
    // object-distinction fitness tells apart.
    EXPECT_GE(standAt(60, 300, 0), 210) << "rewarded strip";
    EXPECT_GE(standAt(350, 460, 0), 210) << "rewarded strip";
    EXPECT_LE(standAt(180, 60, 0), 61) << "punished strip";
    const int neutral = standAt(250, 250, 0);
    EXPECT_GE(neutral, 95);
    EXPECT_LE(neutral, 119);

    // From the middle, the cylinder on the rewarded strip shows two close
    // greys in turn across the middle of the view, the one on the punished
    // strip a single darker grey: the bands stand out of the camera's noise
    // (3 grey levels), the plain grey does not.
    standAt(250, 300, 90);
    const std::vector<int> banded = camera.GetPixels();
    standAt(250, 200, -90);
    const std::vector<int> plain = camera.GetPixels();
    const size_t mid = banded.size() / 2;
    EXPECT_GT(Deviation(banded, mid - 10, mid + 11), 8) << "banded";
    EXPECT_LT(Deviation(plain, mid - 10, mid + 11), 5) << "plain";
    EXPECT_LT(Mean(plain, mid - 10, mid + 11) + 10, Mean(banded, mid - 10, mid + 11)) << "darker";
}
