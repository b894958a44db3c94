// World files: the shipped arenas, the format and every refusal of bad input.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "arena/arena.h"
#include "arena/worldloader.h"
#include "arenatesthelpers.h"
#include "support/tempdir.h"

// Parses worlds from text and from files and checks the World that results, from default values to
// the greys a camera sees on stripes. Bad input is told apart by code: 1 for a file that cannot be
// read, 2 for a faulty line, and 3 for a world that is wrong as a whole, such as one without a
// start. The shipped arenas go through Arena::Create as well, which refuses a robot too large for
// the start. The last test sets a World with a grid index against an equal one without, query by
// query.
TEST(WorldLoaderTest, ReadsEveryItemWithItsDefaults)
{
    const std::string text = "# a comment\n"
                             "\n"
                             "size 800 500   # trailing comment\n"
                             "box 0 0 800 500\n"
                             "wall 10 20 30 40 dark\n"
                             "cylinder 100 200 12.5\n"
                             "cylinder 300 200 20 dark\n"
                             "light 50 60\n"
                             "light 70 80 2.5\n"
                             "floor 0.25\n"
                             "patch 200 300 100 100 1\n"
                             "start 400 50 90\n";
    World world;
    std::string error;
    ASSERT_EQ(0, WorldLoader::Parse(text, "w", world, error)) << error;
    EXPECT_EQ(800, world.GetWidth());
    EXPECT_EQ(500, world.GetHeight());
    // The box contributes four walls, 0 to 3, and the wall line that follows it becomes number 4.
    ASSERT_EQ(5u, world.GetWalls().size());
    EXPECT_EQ(SURFACE_WHITE, world.GetWalls()[0].colour);
    EXPECT_EQ(SURFACE_DARK, world.GetWalls()[4].colour);
    ASSERT_EQ(2u, world.GetCylinders().size());
    EXPECT_EQ(SURFACE_WHITE, world.GetCylinders()[0].colour);
    EXPECT_DOUBLE_EQ(12.5, world.GetCylinders()[0].radius);
    EXPECT_EQ(SURFACE_DARK, world.GetCylinders()[1].colour);
    ASSERT_EQ(2u, world.GetLights().size());
    EXPECT_DOUBLE_EQ(1.0, world.GetLights()[0].power);
    EXPECT_DOUBLE_EQ(2.5, world.GetLights()[1].power);
    // This point lies off the patch, which covers x from 100 to 200 and y from 100 to 300, so the
    // plain floor shows.
    EXPECT_DOUBLE_EQ(0.25, world.FloorGrey(Vec2(50, 50)));
    EXPECT_DOUBLE_EQ(1.0, world.FloorGrey(Vec2(150, 200))); // patch corners given in any order
    EXPECT_DOUBLE_EQ(400, world.GetStart().position.x);
    // The file gives the heading in degrees, the World holds it in radians.
    EXPECT_NEAR(3.14159265 / 2, world.GetStart().heading, 1e-6);
}

// Stripes are counted along a wall from its first end, round a box from its
// first corner and along a cylinder's arc from its east point; the camera
// sees the band's grey where its ray meets the surface.
TEST(WorldLoaderTest, StripesGiveTheCamerasTheBandsGreyAlongTheSurface)
{
    const std::string text = "size 1000 1000\n"
                             "wall 100 100 500 100 white stripes 50 0 1\n"
                             "box 600 600 800 700 dark stripes 100 0.2 0.4 0.6\n"
                             "cylinder 300 500 10 stripes 5 1 0\n"
                             "wall 100 900 500 900 dark\n"
                             "start 300 300 0\n";
    World world;
    std::string error;
    ASSERT_EQ(0, WorldLoader::Parse(text, "w", world, error)) << error;
    // One pattern for each striped item: the box counts once despite its four sides, and the plain
    // wall has none.
    ASSERT_EQ(3u, world.GetPatterns().size());
    // What a ray from `origin` along `dir` sees first.
    auto seen = [&world](const Vec2& origin, const Vec2& dir) {
        RayHit hit;
        EXPECT_TRUE(world.CastRay(origin, dir, 2000.0, std::vector<Cylinder>(), hit));
        // The grey runs from 0 to 255, so a stripe of 0.2 is seen as 51.
        return world.CameraGrey(hit, origin, dir);
    };
    struct Case
    {
        const char* what;
        Vec2 origin, dir;
        double grey;
    };
    // The band is the distance along the surface divided by the stripe width, rounded down, and
    // the greys repeat from there. On the wall x = 270 is 170 mm along: band 3 of width 50, the
    // second of two greys. The box adds up its sides: (800, 650) is 200 + 50 = 250 mm round, band
    // 2, grey 0.6; (790, 700) is 200 + 100 + 10 = 310 mm, band 3, and so the first grey again.
    // That box is dark, yet its stripes alone set the grey.
    const Case cases[] = {
        {"first band of the wall", Vec2(120, 200), Vec2(0, -1), 0.0},
        {"second band", Vec2(170, 200), Vec2(0, -1), 255.0},
        {"fourth band (the greys repeat)", Vec2(270, 200), Vec2(0, -1), 255.0},
        {"box, first side", Vec2(650, 500), Vec2(0, 1), 0.2 * 255},
        {"box, second side (the bands go on round the corner)", Vec2(900, 650), Vec2(-1, 0), 0.6 * 255},
        {"box, third side", Vec2(790, 900), Vec2(0, -1), 0.2 * 255},
        {"cylinder, east point", Vec2(400, 501), Vec2(-1, 0), 255.0},
        {"cylinder, a band further round", Vec2(300 + 10 * std::cos(0.75), 600), Vec2(0, -1), 0.0},
        {"a plain dark wall", Vec2(300, 800), Vec2(0, 1), World::DARK_CAMERA_GREY},
    };
    // For the cylinder the distance is radius times angle: at 0.75 rad it is 7.5 mm, which is band
    // 1 of width 5 and grey 0. One millimetre above the east point is still band 0.
    for (const Case& c : cases)
        EXPECT_NEAR(c.grey, seen(c.origin, c.dir), 1e-9) << c.what;
}

// One fault for each case. The name becomes part of the test's name, so it may hold only letters
// and digits.
struct BadWorldCase
{
    const char* name;
    const char* lines; // appended to a valid world
    signed char code;
    const char* message;
};

class WorldLoaderRefusal : public ::testing::TestWithParam<BadWorldCase>
{
};

TEST_P(WorldLoaderRefusal, NamesTheFileTheLineAndTheProblem)
{
    const BadWorldCase& c = GetParam();
    World world;
    // A size that no case asks for marks the target, so that a partly loaded world would show
    // below.
    world.SetSize(1, 1);
    std::string error;
    const std::string text = std::string("size 500 500\n") + c.lines;
    EXPECT_EQ(c.code, WorldLoader::Parse(text, "arena.world", world, error));
    EXPECT_NE(std::string::npos, error.find("\"arena.world\"")) << error;
    EXPECT_NE(std::string::npos, error.find(c.message)) << error;
    EXPECT_EQ(1, world.GetWidth()) << "a refused file must leave the world alone";
}

// Apart from the cases about the start itself, each has a valid start line, so the intended fault
// is the one met. SizeTwice needs a single size line because the test has already put one in
// front. The case with too many greys lists 17, one over the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorldLoaderRefusal,
    ::testing::Values(
        BadWorldCase{"UnknownItem", "start 1 1 0\nwal 0 0 1 1\n", 2, "line 3: unknown item \"wal\""},
        BadWorldCase{"NotANumber", "start 1 1 0\nwall 0 0 x 1\n", 2, "\"x\" is not a number"},
        BadWorldCase{"TrailingGarbage", "start 1 1 0\nwall 0 0 1 1e\n", 2, "\"1e\" is not a number"},
        BadWorldCase{"NotFinite", "start 1 1 0\ncylinder nan 1 2\n", 2, "\"nan\" is not a number"},
        BadWorldCase{"Huge", "start 1 1 0\ncylinder 1e9 1 2\n", 2, "out of range"},
        BadWorldCase{"TooFewValues", "start 1 1 0\ncylinder 1 2\n", 2,
                     "expected \"cylinder X Y R [white|dark] [stripes WIDTH GREY ...]\""},
        BadWorldCase{"TooManyValues", "start 1 1 0 5\n", 2, "expected \"start X Y HEADING\""},
        BadWorldCase{"ZeroRadius", "start 1 1 0\ncylinder 1 2 0\n", 2, "must be greater than 0"},
        BadWorldCase{"BadColour", "start 1 1 0\nwall 0 0 1 1 red\n", 2, "colour \"red\""},
        BadWorldCase{"ZeroLengthWall", "start 1 1 0\nwall 5 5 5 5\n", 2, "no length"},
        BadWorldCase{"FlatBox", "start 1 1 0\nbox 0 0 0 10\n", 2, "no area"},
        BadWorldCase{"GreyOutOfRange", "start 1 1 0\nfloor 1.5\n", 2, "between 0 and 1"},
        BadWorldCase{"LightTooStrong", "start 1 1 0\nlight 1 1 1000\n", 2, "light power"},
        BadWorldCase{"SizeTwice", "start 1 1 0\nsize 5 5\n", 2, "size is given twice"},
        BadWorldCase{"StartTwice", "start 1 1 0\nstart 2 2 0\n", 2, "start is given twice"},
        BadWorldCase{"NoStart", "box 0 0 500 500\n", 3, "lacks a start line"},
        BadWorldCase{"StartOutside", "start 600 10 0\n", 3, "outside"},
        BadWorldCase{"StripesWithoutGreys", "start 1 1 0\nwall 0 0 9 9 stripes 10\n", 2, "with 1 to 16 greys"},
        BadWorldCase{"StripesTooManyGreys",
                     "start 1 1 0\nbox 0 0 9 9 stripes 5 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0\n", 2, "1 to 16 greys"},
        BadWorldCase{"StripeGreyOutOfRange", "start 1 1 0\ncylinder 5 5 2 dark stripes 3 0.5 2\n", 2,
                     "brightness \"2\" must lie between 0 and 1"},
        BadWorldCase{"StripeWidthZero", "start 1 1 0\nwall 0 0 9 9 stripes 0 0.5\n", 2, "must be greater than 0"},
        BadWorldCase{"StripesOnALight", "start 1 1 0\nlight 5 5 stripes 3 0.5\n", 2,
                     "only walls, boxes and cylinders carry stripes"}),
    [](const ::testing::TestParamInfo<BadWorldCase>& info) { return std::string(info.param.name); });

TEST(WorldLoaderTest, AFileWithoutSizeIsRefused)
{
    World world;
    std::string error;
    // Code 3, as for a lacking start: no single line is at fault.
    EXPECT_EQ(3, WorldLoader::Parse("start 1 1 0\n", "w", world, error));
    EXPECT_NE(std::string::npos, error.find("lacks a size line")) << error;
}

TEST(WorldLoaderTest, AMissingFileIsNamedInQuotes)
{
    TempDir dir;
    const std::string path = std::string(dir.File("none.world").utf8_str());
    World world;
    std::string error;
    // Code 1 sets a file that cannot be read apart from one with bad contents.
    EXPECT_EQ(1, WorldLoader::LoadFile(path, world, error));
    EXPECT_NE(std::string::npos, error.find(" \"" + path + "\"")) << error;
}

TEST(WorldLoaderTest, TooManyItemsAreRefused)
{
    std::string text = "size 500 500\nstart 250 250 0\n";
    // One light over the limit. The size and start lines are valid, so the number of items is the
    // only thing to refuse.
    for (int i = 0; i < 10001; ++i)
        text += "light 1 1\n";
    World world;
    std::string error;
    EXPECT_EQ(3, WorldLoader::Parse(text, "w", world, error));
    EXPECT_NE(std::string::npos, error.find("more than 10000 items")) << error;
}

// Which robot fits at the start of which shipped arena.
struct ShippedCase
{
    const char* file;
    RobotKind robot;
    bool fits;
};

class ShippedWorlds : public ::testing::TestWithParam<ShippedCase>
{
};

TEST_P(ShippedWorlds, LoadAndPlaceTheRobot)
{
    const ShippedCase& c = GetParam();
    World world;
    std::string error;
    ASSERT_EQ(0, WorldLoader::LoadFile(ShippedWorld(c.file), world, error)) << error;
    // Four walls are the fewest that close off a rectangular arena.
    EXPECT_GE(world.GetWalls().size(), 4u);
    std::unique_ptr<Arena> arena;
    const signed char code = Arena::Create(world, c.file, c.robot, 1, arena, error);
    if (c.fits)
    {
        ASSERT_EQ(0, code) << error;
        // Checks the placing independently of Create, with the radius of the body that was really
        // built.
        EXPECT_FALSE(world.Overlaps(arena->GetRobot().GetPose().position, arena->GetRobot().GetBody().radius));
    }
    else
    {
        EXPECT_EQ(3, code);
        EXPECT_NE(std::string::npos, error.find("does not fit at the start")) << error;
        // A refusal must not hand back a half-made arena.
        EXPECT_EQ(nullptr, arena);
    }
}

// The one misfit is the Koala in the corridor: its front edge is 150 mm from its centre, while the
// corridor leaves 50 mm on either side of its middle.
INSTANTIATE_TEST_SUITE_P(Cases, ShippedWorlds,
                         ::testing::Values(ShippedCase{"default.world", ROBOT_KHEPERA, true},
                                           ShippedCase{"corridor.world", ROBOT_KHEPERA, true},
                                           ShippedCase{"empty.world", ROBOT_KHEPERA, true},
                                           ShippedCase{"default.world", ROBOT_KOALA, true},
                                           ShippedCase{"empty.world", ROBOT_KOALA, true},
                                           ShippedCase{"corridor.world", ROBOT_KOALA, false}));

TEST(ShippedWorldsTest, TheCorridorIsAbout10CmWideAllRound)
{
    std::unique_ptr<Arena> arena = MakeShippedArena("corridor.world");
    const World& world = arena->GetWorld();
    // Midpoints of the four corridor legs are 5 cm from both walls.
    for (const Vec2& p : {Vec2(400, 50), Vec2(400, 450), Vec2(50, 250), Vec2(750, 250)})
        EXPECT_NEAR(50.0, world.Clearance(p), 1e-9) << p.x << "," << p.y;
}

// The grid index must find exactly what testing every object finds: near
// sets, light occlusion and long rays in a world of many objects, including
// walls that cross many cells and a light outside the walls.
TEST(WorldIndexTest, FindsWhatTestingEveryObjectFinds)
{
    World plain;
    plain.SetSize(3000, 2000);
    // A fixed seed, so that a failing query q turns up again in the next run.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> ux(0, 3000), uy(0, 2000), ur(5, 60);
    for (int i = 0; i < 300; ++i)
        plain.AddCylinder(Cylinder{Vec2(ux(rng), uy(rng)), ur(rng), SURFACE_WHITE});
    // Both ends are drawn over the whole area, which gives long slanting walls that pass through
    // many cells.
    for (int i = 0; i < 15; ++i)
        plain.AddWall(Wall{Vec2(ux(rng), uy(rng)), Vec2(ux(rng), uy(rng)), SURFACE_DARK});
    plain.AddWall(Wall{Vec2(0, 0), Vec2(3000, 0), SURFACE_WHITE});
    // A copy with the same objects in the same order, so the results can be compared directly.
    // Only the copy gets an index.
    World indexed = plain;
    indexed.BuildIndex(100.0);
    ASSERT_TRUE(indexed.IsIndexed());
    ASSERT_FALSE(plain.IsIndexed());

    int blocked = 0, hits = 0;
    for (int q = 0; q < 2000; ++q)
    {
        const Vec2 p(ux(rng), uy(rng));
        // From 15 to 180 mm, so with cells of 100 a search may stay within one cell or spread over
        // several.
        const double reach = ur(rng) * 3;
        NearSet a, b;
        plain.CollectNear(p, reach, a);
        indexed.CollectNear(p, reach, b);
        ASSERT_EQ(a.walls, b.walls) << q;
        ASSERT_EQ(a.cylinders, b.cylinders) << q;

        // Each tenth target is a fixed point outside the 3000 by 2000 area. The others lie within
        // 450 mm in x and 300 mm in y of p, which keeps many lines of sight free.
        const Vec2 to = q % 10 == 0 ? Vec2(-500, 2500) : p + Vec2(ux(rng) - 1500, uy(rng) - 1000) * 0.3;
        const bool isBlocked = plain.IsBlocked(p, to);
        ASSERT_EQ(isBlocked, indexed.IsBlocked(p, to)) << q;
        blocked += isBlocked;

        // Values up to 3000 go round the circle many times, so the directions spread over all of
        // it.
        const double angle = ux(rng);
        RayHit ha, hb;
        const std::vector<Cylinder> noBodies;
        const bool fa = plain.CastRay(p, Vec2::FromAngle(angle), 3000, noBodies, ha);
        ASSERT_EQ(fa, indexed.CastRay(p, Vec2::FromAngle(angle), 3000, noBodies, hb)) << q;
        // Distances are compared only after a hit, as a miss sets no meaningful one.
        if (fa)
        {
            EXPECT_DOUBLE_EQ(ha.distance, hb.distance) << q;
            ++hits;
        }
    }
    // Both outcomes occurred often enough for the comparison to mean something.
    EXPECT_GT(blocked, 200);
    // Between a tenth and nine tenths of the 2000 lines must be blocked, or one answer would be
    // hardly tested.
    EXPECT_LT(blocked, 1800);
    EXPECT_GT(hits, 200);
}
