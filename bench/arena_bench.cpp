// Speed of the simulated arena on the default world, printed as figures:
//  1. arena steps per second in-process (one 100 ms lockstep step with every
//     sensor read), goal at least 100,000;
//  2. control cycles per second through the firmware in-process (D, E and N
//     as command lines and replies), the arena's own cost of a cycle;
//  3. the same cycle through the pseudo-terminal from a raw client, the cost
//     of the serial line without the workbench's link on top;
//  4. the step time of one world with 1, 2, 5 and 10 robots, which grows in
//     proportion to the robots (they see and hit each other);
//  5. what the window of --view costs the stepping: steps per second
//     in-process with the window's snapshot feed attached and a viewer
//     thread taking snapshots 30 times a second, against none; and, on a
//     display (run it under xvfb-run), lockstep cycles per second through
//     the program moravel-arena with and without --view. Rounds of the two
//     alternate so that the machine's load falls on both alike.
// Every 400 cycles (a 40 s epoch) the robot is put back at its start.
// Usage: arena_bench [seconds per figure, default 2]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "arena/arena.h"
#include "arena/firmwaresession.h"
#include "arena/irproximitysensor.h"
#include "arena/ptyserver.h"
#include "arena/snapshotfeed.h"
#include "arena/wheeldrive.h"
#include "arena/worldloader.h"

#ifndef MORAVEL_ARENA_WORLD_DIR
#define MORAVEL_ARENA_WORLD_DIR "data/arenas"
#endif

namespace
{
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A Braitenberg reflex, so the robot keeps moving through the world.
void Reflex(const int* ir, int& left, int& right)
{
    static const double toLeft[8] = {6, 8, 6, -24, -16, -6, 0, 0};
    static const double toRight[8] = {-6, -16, -24, 6, 8, 6, 0, 0};
    double l = 20, r = 20;
    for (int i = 0; i < 8; ++i)
    {
        l += toLeft[i] * ir[i] / 300.0;
        r += toRight[i] * ir[i] / 300.0;
    }
    if (l + r < 0)
        (std::fabs(l) > std::fabs(r) ? r : l) = std::max(std::fabs(l), std::fabs(r));
    left = static_cast<int>(std::lround(std::clamp(l, -20.0, 20.0)));
    right = static_cast<int>(std::lround(std::clamp(r, -20.0, 20.0)));
}

void ParseValues(const std::string& reply, int* values, int count)
{
    const char* p = reply.c_str();
    for (int i = 0; i < count; ++i)
    {
        p = std::strchr(p, ',');
        if (!p)
            return;
        values[i] = std::atoi(++p);
    }
}

std::unique_ptr<Arena> MakeArena()
{
    const std::string path = std::string(MORAVEL_ARENA_WORLD_DIR) + "/default.world";
    World world;
    std::string error;
    std::unique_ptr<Arena> arena;
    if (WorldLoader::LoadFile(path, world, error) != 0 || Arena::Create(world, path, ROBOT_KHEPERA, 1, arena, error) != 0)
        std::fprintf(stderr, "%s\n", error.c_str());
    return arena;
}

// Steps per second of the reflex driving the robot through `arena` for `seconds`.
double ReflexSteps(Arena& arena, double seconds)
{
    RobotDevices& dev = arena.GetRobot().Devices();
    int ir[8];
    long steps = 0;
    const Clock::time_point start = Clock::now();
    double elapsed = 0;
    while ((elapsed = Since(start)) < seconds)
    {
        for (int k = 0; k < 1000; ++k, ++steps)
        {
            if (steps % 400 == 0)
                arena.ResetPose();
            for (int i = 0; i < 8; ++i)
                ir[i] = dev.proximity[i]->GetReading();
            int l, r;
            Reflex(ir, l, r);
            dev.drive->SetSpeed(l, r);
            arena.Step(0.1);
        }
    }
    return steps / elapsed;
}

void BenchSteps(double seconds)
{
    std::unique_ptr<Arena> arena = MakeArena();
    if (!arena)
        return;
    std::printf("arena steps in-process:          %10.0f steps/s  (goal >= 100000)\n", ReflexSteps(*arena, seconds));
}

void BenchFirmware(double seconds)
{
    std::unique_ptr<Arena> arena = MakeArena();
    if (!arena)
        return;
    FirmwareSession session(*arena, TIMING_LOCKSTEP, 0.1);
    int ir[8] = {0};
    int l = 0, r = 0;
    long cycles = 0;
    const Clock::time_point start = Clock::now();
    double elapsed = 0;
    while ((elapsed = Since(start)) < seconds)
    {
        for (int k = 0; k < 1000; ++k, ++cycles)
        {
            if (cycles % 400 == 0)
            {
                std::string none;
                session.Feed("\xEE\xEE", 2, none);
            }
            session.Execute("D," + std::to_string(l) + "," + std::to_string(r));
            session.Execute("E");
            ParseValues(session.Execute("N"), ir, 8);
            Reflex(ir, l, r);
        }
    }
    std::printf("firmware cycles in-process:      %10.0f cycles/s (D, E, N as text)\n", cycles / elapsed);
}

bool Exchange(int fd, const std::string& command, std::string& reply)
{
    if (write(fd, command.data(), command.size()) != static_cast<ssize_t>(command.size()))
        return false;
    reply.clear();
    char buf[256];
    while (reply.empty() || reply.back() != '\n')
    {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0)
            return false;
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            return false;
        reply.append(buf, static_cast<size_t>(n));
    }
    return true;
}

// Control cycles per second (D, E, N) of the reflex over the terminal at
// `path` for `seconds`; 0 when the exchange failed.
double PtyCycles(const std::string& path, double seconds)
{
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return 0;
    termios tio;
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    int ir[8] = {0};
    int l = 0, r = 0;
    long cycles = 0;
    std::string reply;
    bool ok = true;
    const Clock::time_point start = Clock::now();
    double elapsed = 0;
    while (ok && (elapsed = Since(start)) < seconds)
    {
        for (int k = 0; ok && k < 100; ++k, ++cycles)
        {
            if (cycles % 400 == 0)
                ok = write(fd, "\xEE\xEE", 2) == 2;
            ok = ok && Exchange(fd, "D," + std::to_string(l) + "," + std::to_string(r) + "\n", reply) &&
                 Exchange(fd, "E\n", reply) && Exchange(fd, "N\n", reply);
            ParseValues(reply, ir, 8);
            Reflex(ir, l, r);
        }
    }
    close(fd);
    return ok ? cycles / elapsed : 0.0;
}

void BenchPty(double seconds)
{
    std::unique_ptr<Arena> arena = MakeArena();
    if (!arena)
        return;
    FirmwareSession session(*arena, TIMING_LOCKSTEP, 0.1);
    PtyServer server;
    std::string error;
    if (server.Open(error) != 0)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return;
    }
    std::atomic<bool> stop{false};
    std::thread serving([&] { server.Serve(session, stop, error); });
    const double cycles = PtyCycles(server.GetSlavePath(), seconds);
    stop = true;
    serving.join();
    if (cycles == 0)
        std::printf("pty cycles: the exchange failed\n");
    else
        std::printf("pty cycles from a raw client:    %10.0f cycles/s (D, E, N over the terminal; 400-cycle epoch in %.3f s)\n",
                    cycles, 400.0 / cycles);
}
// A 2 x 2 m box with 40 cylinders and `robots` Kheperas on a grid.
std::unique_ptr<Arena> MakeCrowd(int robots)
{
    std::string text = "size 2000 2000\nbox 0 0 2000 2000\n";
    for (int i = 0; i < 40; ++i)
        text += "cylinder " + std::to_string(100 + (i % 8) * 250) + " " + std::to_string(200 + (i / 8) * 400) +
                " 20\n";
    for (int i = 0; i < robots; ++i)
    {
        const std::string x = std::to_string(225 + (i % 4) * 500), y = std::to_string(400 + (i / 4) * 400);
        text += (i == 0 ? "start " : "robot ") + x + " " + y + " " + std::to_string(i * 37) + "\n";
    }
    World world;
    std::string error;
    std::unique_ptr<Arena> arena;
    if (WorldLoader::Parse(text, "crowd", world, error) != 0 ||
        Arena::Create(world, "crowd", ROBOT_KHEPERA, 1, arena, error) != 0)
        std::fprintf(stderr, "%s\n", error.c_str());
    return arena;
}

void BenchRobots(double seconds)
{
    double single = 0;
    for (int robots : {1, 2, 5, 10})
    {
        std::unique_ptr<Arena> arena = MakeCrowd(robots);
        if (!arena)
            return;
        int ir[8];
        long steps = 0;
        const Clock::time_point start = Clock::now();
        double elapsed = 0;
        while ((elapsed = Since(start)) < seconds / 4)
            for (int k = 0; k < 100; ++k, ++steps)
            {
                for (int r = 0; r < robots; ++r)
                {
                    RobotDevices& dev = arena->GetRobot(r).Devices();
                    if (steps % 400 == 0)
                        arena->ResetPose(r);
                    for (int i = 0; i < 8; ++i)
                        ir[i] = dev.proximity[i]->GetReading();
                    int l, rr;
                    Reflex(ir, l, rr);
                    dev.drive->SetSpeed(l, rr);
                }
                arena->Step(0.1);
            }
        const double us = 1e6 * elapsed / steps;
        if (robots == 1)
            single = us;
        std::printf("world step with %2d robot%s:     %8.2f us, %.2f us per robot (%.2f x one robot's step)\n",
                    robots, robots == 1 ? " " : "s", us, us / robots, us / single);
    }
}
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// In-process: the feed of --view on the arena, and a viewer thread that asks
// for a snapshot and takes it 30 times a second, as the window does.
void BenchViewInProcess(double seconds)
{
    std::vector<double> plain, viewed;
    for (int round = 0; round < 5; ++round)
    {
        std::unique_ptr<Arena> bare = MakeArena();
        if (!bare)
            return;
        plain.push_back(ReflexSteps(*bare, seconds / 10));
        std::unique_ptr<Arena> arena = MakeArena();
        SnapshotFeed feed(*arena);
        arena->AddObserver(&feed);
        std::atomic<bool> done{false};
        long taken = 0;
        std::thread viewer([&] {
            ArenaSnapshot snapshot;
            while (!done.load())
            {
                if (feed.Take(snapshot))
                    ++taken;
                feed.Request();
                std::this_thread::sleep_for(std::chrono::milliseconds(33));
            }
        });
        viewed.push_back(ReflexSteps(*arena, seconds / 10));
        done = true;
        viewer.join();
        arena->RemoveObserver(&feed);
    }
    const double a = Median(plain), b = Median(viewed);
    std::printf("steps in-process, --view's feed: %10.0f steps/s against %.0f without: %.1f %% fewer\n", b, a,
                100.0 * (a - b) / a);
}

#ifdef MORAVEL_ARENA_EXE
// The program in a child process; its terminal's path from its first line.
class ArenaChild
{
public:
    explicit ArenaChild(bool view)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        std::vector<const char*> argv = {MORAVEL_ARENA_EXE, "--mode", "lockstep"};
        if (view)
            argv.push_back("--view");
        argv.push_back(nullptr);
        mPid = fork();
        if (mPid == 0)
        {
            dup2(out[1], 1);
            close(out[0]);
            execv(MORAVEL_ARENA_EXE, const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c;
        pollfd p{out[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        const size_t on = line.rfind(" on ");
        if (on != std::string::npos)
            mTerminal = line.substr(on + 4);
    }
    ~ArenaChild()
    {
        if (mPid <= 0)
            return;
        kill(mPid, SIGTERM);
        waitpid(mPid, nullptr, 0);
    }
    const std::string& Terminal() const { return mTerminal; }

private:
    pid_t mPid = -1;
    std::string mTerminal;
};

// The program itself: the real window drawing under the display's server.
void BenchViewProgram(double seconds)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
    {
        std::printf("program with --view:             skipped, no display (run arena_bench under xvfb-run)\n");
        return;
    }
    std::vector<double> plain, viewed;
    for (int round = 0; round < 3; ++round)
        for (bool view : {false, true})
        {
            ArenaChild child(view);
            if (child.Terminal().empty())
            {
                std::printf("program with --view: moravel-arena did not start\n");
                return;
            }
            if (view)
                std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the window is up
            (view ? viewed : plain).push_back(PtyCycles(child.Terminal(), seconds / 6));
        }
    const double a = Median(plain), b = Median(viewed);
    std::printf("program cycles, --view:          %10.0f cycles/s against %.0f without: %.1f %% fewer\n", b, a,
                100.0 * (a - b) / a);
}
#endif
} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 2.0;
#if defined(__SANITIZE_ADDRESS__)
    std::printf("note: built with AddressSanitizer; a build without -DMORAVEL_SANITIZE=ON runs 2-3 times faster\n");
#endif
    BenchSteps(seconds);
    BenchFirmware(seconds);
    BenchPty(seconds);
    BenchRobots(seconds);
    BenchViewInProcess(seconds);
#ifdef MORAVEL_ARENA_EXE
    BenchViewProgram(seconds);
#endif
    return 0;
}
