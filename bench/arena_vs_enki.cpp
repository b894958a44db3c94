// The arena's speed beside Enki's (Debian's libenki-dev) on the same world:
// an 80 x 50 cm walled box with 10 cylinders and one Khepera with its 8
// infrared sensors, stepped 100 ms at a time by the same Braitenberg reflex.
// The arena's Khepera also carries ambient light sensors, a floor sensor and
// wheel encoders (Enki's has none of them); without a light in the world the
// ambient sensors do no ray work, so the sensor sets match as far as they can.
// Runs alternate between the two simulators and the medians are printed.
//
// The second table is the arena's cost against the number of obstacles: the
// same density (25 cylinders per square metre) in an 8 x 5 m box with 1,000
// cylinders, without and with a light at the world's centre, as step times
// relative to the 10-cylinder world.
//
// Usage: arena_vs_enki [seconds per run, default 0.5] [rounds, default 5]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <enki/PhysicalEngine.h>
#include <enki/robots/khepera/Khepera.h>

#include "arena/arena.h"
#include "arena/irproximitysensor.h"
#include "arena/wheeldrive.h"

namespace
{
using Clock = std::chrono::steady_clock;

const int EPOCH_STEPS = 400; // the robot goes back to its start after a 40 s epoch
const double STEP = 0.1;     // s

// The world both simulators build, in millimetres.
struct BenchWorld
{
    double width = 0, height = 0;
    struct Cyl
    {
        double x, y, r;
    };
    std::vector<Cyl> cylinders;
    double startX = 0, startY = 0, startHeading = 0;
    bool light = false;
};

// `count` cylinders of radius 12.5 ... 25 mm placed at random (fixed seed),
// at least 120 mm apart, 60 mm from the walls and 150 mm from the start.
BenchWorld MakeWorld(int count, double width, double height, bool light)
{
    BenchWorld w;
    w.width = width;
    w.height = height;
    w.startX = width / 2;
    w.startY = height / 2;
    w.startHeading = 0.3;
    w.light = light;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> ux(60, width - 60), uy(60, height - 60), ur(12.5, 25);
    for (int tries = 0; (int)w.cylinders.size() < count && tries < 1000000; ++tries)
    {
        const BenchWorld::Cyl c{ux(rng), uy(rng), ur(rng)};
        if (std::hypot(c.x - w.startX, c.y - w.startY) < 150)
            continue;
        bool clear = true;
        for (const BenchWorld::Cyl& o : w.cylinders)
            clear = clear && std::hypot(c.x - o.x, c.y - o.y) >= 120;
        if (clear)
            w.cylinders.push_back(c);
    }
    return w;
}

// Left and right wheel speeds (mm/s) from 8 proximity values scaled to 0 ... 1.
void Reflex(const double* ir, double& left, double& right)
{
    static const double toLeft[8] = {0.3, 0.4, 0.3, -1.2, -0.8, -0.3, 0, 0};
    static const double toRight[8] = {-0.3, -0.8, -1.2, 0.3, 0.4, 0.3, 0, 0};
    double l = 1, r = 1;
    for (int i = 0; i < 8; ++i)
    {
        l += toLeft[i] * ir[i];
        r += toRight[i] * ir[i];
    }
    if (l + r < 0)
        (std::fabs(l) > std::fabs(r) ? r : l) = std::max(std::fabs(l), std::fabs(r));
    left = 160.0 * std::clamp(l, -1.0, 1.0);
    right = 160.0 * std::clamp(r, -1.0, 1.0);
}

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Steps per second of the arena on `bw` during about `seconds`.
double ArenaRate(const BenchWorld& bw, double seconds)
{
    World world;
    world.SetSize(bw.width, bw.height);
    const Vec2 c[4] = {Vec2(0, 0), Vec2(bw.width, 0), Vec2(bw.width, bw.height), Vec2(0, bw.height)};
    for (int i = 0; i < 4; ++i)
        world.AddWall(Wall{c[i], c[(i + 1) % 4], SURFACE_WHITE});
    for (const BenchWorld::Cyl& cyl : bw.cylinders)
        world.AddCylinder(Cylinder{Vec2(cyl.x, cyl.y), cyl.r, SURFACE_WHITE});
    if (bw.light)
        world.AddLight(Light{Vec2(bw.width / 2 + 100, bw.height / 2 + 100), 1.0});
    Pose start;
    start.position = Vec2(bw.startX, bw.startY);
    start.heading = bw.startHeading;
    world.SetStart(start);
    std::unique_ptr<Arena> arena;
    std::string error;
    if (Arena::Create(world, "bench", ROBOT_KHEPERA, 1, arena, error) != 0)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    RobotDevices& dev = arena->GetRobot().Devices();
    const double unit = dev.drive->GetUnitSpeed();
    long steps = 0;
    double ir[8];
    const Clock::time_point t0 = Clock::now();
    double elapsed = 0;
    while ((elapsed = Since(t0)) < seconds)
        for (int k = 0; k < 1000; ++k, ++steps)
        {
            if (steps % EPOCH_STEPS == 0)
                arena->ResetPose();
            for (int i = 0; i < 8; ++i)
                ir[i] = dev.proximity[i]->GetReading() / 1023.0;
            double l, r;
            Reflex(ir, l, r);
            dev.drive->SetSpeed(std::lround(l / unit), std::lround(r / unit));
            arena->Step(STEP);
        }
    return steps / elapsed;
}

// Steps per second of Enki on `bw` (Enki works in centimetres).
double EnkiRate(const BenchWorld& bw, double seconds)
{
    Enki::World world(bw.width / 10, bw.height / 10, Enki::Color::gray);
    world.setRandomSeed(1);
    for (const BenchWorld::Cyl& cyl : bw.cylinders)
    {
        Enki::PhysicalObject* o = new Enki::PhysicalObject;
        o->setCylindric(cyl.r / 10, 10, -1); // immovable
        o->pos = Enki::Point(cyl.x / 10, cyl.y / 10);
        world.addObject(o);
    }
    Enki::Khepera* khepera = new Enki::Khepera(Enki::Khepera::CAPABILITIY_BASIC_SENSORS);
    world.addObject(khepera);
    const Enki::IRSensor* sensors[8] = {&khepera->infraredSensor0, &khepera->infraredSensor1,
                                        &khepera->infraredSensor2, &khepera->infraredSensor3,
                                        &khepera->infraredSensor4, &khepera->infraredSensor5,
                                        &khepera->infraredSensor6, &khepera->infraredSensor7};
    long steps = 0;
    double ir[8];
    const Clock::time_point t0 = Clock::now();
    double elapsed = 0;
    while ((elapsed = Since(t0)) < seconds)
        for (int k = 0; k < 1000; ++k, ++steps)
        {
            if (steps % EPOCH_STEPS == 0)
            {
                khepera->pos = Enki::Point(bw.startX / 10, bw.startY / 10);
                khepera->angle = bw.startHeading;
                khepera->leftSpeed = khepera->rightSpeed = 0;
            }
            for (int i = 0; i < 8; ++i)
                ir[i] = std::min(1.0, sensors[i]->getValue() / 3800.0);
            double l, r;
            Reflex(ir, l, r);
            khepera->leftSpeed = l / 10;
            khepera->rightSpeed = r / 10;
            world.step(STEP);
        }
    return steps / elapsed;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max(0.05, std::atof(argv[1])) : 0.5;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
#if defined(__SANITIZE_ADDRESS__)
    std::printf("note: built with AddressSanitizer; the figures mean little\n");
#endif
    const BenchWorld small = MakeWorld(10, 800, 500, false);
    const BenchWorld smallLight = MakeWorld(10, 800, 500, true);
    const BenchWorld large = MakeWorld(1000, 8000, 5000, false);
    const BenchWorld largeLight = MakeWorld(1000, 8000, 5000, true);

    std::vector<double> arena, enki, ratio;
    for (int i = 0; i < rounds; ++i)
    {
        arena.push_back(ArenaRate(small, seconds));
        enki.push_back(EnkiRate(small, seconds));
        ratio.push_back(arena.back() / enki.back());
    }
    std::printf("80 x 50 cm box, 10 cylinders, one Khepera with 8 IR sensors, 100 ms steps (medians of %d runs):\n",
                rounds);
    std::printf("  arena  %10.0f steps/s\n", Median(arena));
    std::printf("  Enki   %10.0f steps/s\n", Median(enki));
    std::printf("  arena / Enki = %.2f (goal at least 2)\n", Median(ratio));

    std::vector<double> base, baseLight, big, bigLight, enkiBig;
    for (int i = 0; i < rounds; ++i)
    {
        base.push_back(ArenaRate(small, seconds));
        big.push_back(ArenaRate(large, seconds));
        baseLight.push_back(ArenaRate(smallLight, seconds));
        bigLight.push_back(ArenaRate(largeLight, seconds));
    }
    for (int i = 0; i < std::min(rounds, 3); ++i)
        enkiBig.push_back(EnkiRate(large, seconds));
    std::printf("Step time with 1,000 cylinders (8 x 5 m, same density) relative to 10 (goal at most 1.2):\n");
    std::printf("  arena, no light   %10.0f steps/s  x %.2f\n", Median(big), Median(base) / Median(big));
    std::printf("  arena, one light  %10.0f steps/s  x %.2f  (10 cylinders with the light: %.0f steps/s)\n",
                Median(bigLight), Median(baseLight) / Median(bigLight), Median(baseLight));
    std::printf("  Enki,  no light   %10.0f steps/s  x %.2f\n", Median(enkiBig), Median(enki) / Median(enkiBig));
    return 0;
}
