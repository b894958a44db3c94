// moravel-arena: the simulated arena program. See ArenaHelpText for its use.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "arena/airshipsession.h"
#include "arena/arena.h"
#include "arena/arenaoptions.h"
#include "arena/boardsession.h"
#include "arena/arenarecorders.h"
#include "arena/firmwaresession.h"
#include "arena/flyersession.h"
#include "arena/lineserver.h"
#include "arena/hcimodule.h"
#include "arena/lockstepgate.h"
#include "arena/ptyserver.h"
#include "arena/socketserver.h"
#include "arena/snapshotfeed.h"
#include "arena/viewer/arenaviewer.h"
#include "arena/worldloader.h"

#ifndef MORAVEL_ARENA_WORLD_DIR
// A fallback for builds that define no directory; being relative, it depends on where the program
// is started.
#define MORAVEL_ARENA_WORLD_DIR "data/arenas"
#endif

namespace
{
// The one stop signal for the whole program: the handler sets it, ServeLines polls it, and the
// recorders and the window receive it too.
std::atomic<bool> gStop{false};

// Does no more than store the flag, since very little may be called from a signal handler; the
// cleanup happens after the serving loop returns.
void OnSignal(int)
{
    gStop.store(true);
}

void InstallSignals()
{
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: a signal ends the current wait
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}
// Plays the board of a flying robot on one terminal until a signal ends it.
int ServeAirborne(const ArenaOptions& options)
{
    std::string error;
    if (!options.lines.empty())
    {
        std::fprintf(stderr, "moravel-arena - --link and the --board options serve the wheeled robots; a flying "
                             "robot's board (--skyla2, --skyla2-sim, --glidra) takes none of them.\n");
        return 2;
    }
    // Without a world option a flying robot gets the world \"room\".
    const std::string worldPath =
        ResolveWorldPath(options.world.empty() ? "room" : options.world, MORAVEL_ARENA_WORLD_DIR);
    World world;
    if (WorldLoader::LoadFile(worldPath, world, error) != 0)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The index is built from the loaded obstacles, so it comes after LoadFile and before a
    // session gets the world.
    world.BuildIndex();
    // Options give the step in milliseconds, sessions take seconds: 10 becomes 0.01.
    const double step = options.stepMs / 1000.0;
    std::unique_ptr<IRobotSession> session;
    std::string name;
    if (options.airborne == AIRBORNE_GLIDRA)
    {
        session = std::make_unique<FlyerSession>(world, options.seed, options.timing, step);
        name = "Glidra";
    }
    else
    {
        session = std::make_unique<AirshipSession>(world, options.seed, options.airborne == AIRBORNE_SKYLA2_SIMULATED,
                                                   options.timing, step, options.batteryFailAfter);
        name = "SkylaII";
    }
    PtyServer server;
    if (server.Open(error) != 0 ||
        (!options.airborneLink.empty() && server.CreateLink(options.airborneLink, error) != 0))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    InstallSignals();
    std::printf("moravel-arena: %s board on %s\n", name.c_str(), server.GetSlavePath().c_str());
    if (!options.airborneLink.empty())
        std::printf("moravel-arena: linked as %s\n", options.airborneLink.c_str());
    // When stdout is a pipe it is buffered, and a program waiting for the terminal's path would
    // not see it while the loop below runs.
    std::fflush(stdout);
    // A single session needs no gate, so none is passed and its replies are never held for other
    // robots here.
    if (ServeLines({&server}, {session.get()}, nullptr, gStop, error) != 0)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}

// The window's toolkit, shut down on every way out of main.
struct DisplayGuard
{
    // Locals are destroyed in reverse order, so this runs after the world, arena, recorders and
    // lines declared later in main are gone.
    ~DisplayGuard() { ArenaViewer::CloseDisplay(); }
};
} // namespace

int main(int argc, char** argv)
{
    ArenaOptions options;
    std::string error;
    // Exit codes: 2 for options that make no sense, 1 for something that failed while starting or
    // running, 0 otherwise.
    if (ParseArenaOptions(argc, argv, options, error) != 0)
    {
        std::fprintf(stderr, "%s\nTry \"moravel-arena --help\".\n", error.c_str());
        return 2;
    }
    if (options.help)
    {
        std::fputs(ArenaHelpText().c_str(), stdout);
        return 0;
    }
    if (options.airborne != AIRBORNE_NONE)
        return ServeAirborne(options);
    // A window that cannot open is reported before anything starts.
    DisplayGuard display;
    if (options.view && ArenaViewer::OpenDisplay(argv[0], error) != 0)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    const std::string worldPath = ResolveWorldPath(options.world, MORAVEL_ARENA_WORLD_DIR);
    World world;
    if (WorldLoader::LoadFile(worldPath, world, error) != 0)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<Arena> arena;
    if (Arena::Create(world, worldPath, options.robot, options.seed, arena, error) != 0)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    // Counts obstacle robots too, so it can exceed the number of lines. Robot indices run over
    // this count, line indices over `driven`.
    const int robots = arena->GetRobotCount();
    const int driven = arena->GetDrivenCount(); // the robots with a line
    if (static_cast<int>(options.lines.size()) > driven)
    {
        std::fprintf(stderr,
                     "moravel-arena - %d lines (--link, --board, --board-port, --board-link) for %d robot%s of "
                     "\"%s\": give at most one per robot, or add robot lines to the world.\n",
                     static_cast<int>(options.lines.size()), driven, driven == 1 ? "" : "s", worldPath.c_str());
        return 2;
    }

    // Opened before any terminal or port, so a recorder that cannot start ends the program before
    // a peer can connect. Declared after the arena, it is also destroyed before it.
    ArenaRecorders recorders;
    if (recorders.Open(*arena, options, worldPath, gStop, error) != 0)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    // Until here a signal ends the program at once. From now on it only sets gStop, which lets the
    // serving loop return and the recorders finish.
    InstallSignals();
    // One line and one firmware session per robot: the robot's text protocol
    // or the extension board's packets, on a terminal or a loopback port.
    std::vector<std::unique_ptr<IRobotLine>> lines;
    // Sessions are held by pointer, so they stay in place when the vector grows and a module can
    // keep referring to its session.
    std::vector<std::unique_ptr<IRobotSession>> sessions;
    std::vector<std::string> where;
    std::vector<int> lineRobots; // the robot each line plays
    // A robot reached over Bluetooth answers through a module in front of it
    // (by line, as the sessions).
    std::vector<std::unique_ptr<HciModule>> modules(robots);
    HciModule::Identity identity;
    HciModule::ParseAddress(options.hciAddress, identity.robotAddress);
    identity.robotName = options.hciName;
    LockstepGate gate(*arena, options.stepMs / 1000.0);
    // Robots wait for each other only in lockstep with at least two driven ones. Otherwise the
    // pointer is null, and both the sessions and ServeLines work without the gate.
    LockstepGate* shared = driven > 1 && options.timing == TIMING_LOCKSTEP ? &gate : nullptr;
    const double step = options.stepMs / 1000.0;
    int lineIndex = 0;
    for (int i = 0; i < robots; ++i)
    {
        // The number is the robot's index in the arena, left out for robot 0: \"Khepera\", then
        // \"Khepera 1\". Obstacle robots use up numbers as well.
        const std::string number = i == 0 ? "" : " " + std::to_string(i);
        const std::string name = arena->GetRobot(i).GetBody().name + number;
        if (arena->IsAutonomous(i))
        {
            std::printf("moravel-arena: %s is an obstacle robot and drives itself\n", name.c_str());
            continue;
        }
        // Line options go to the driven robots in order, and those left over get a default
        // RobotLine. With three driven robots and one option, the second and third use the
        // default.
        const RobotLine line =
            lineIndex < static_cast<int>(options.lines.size()) ? options.lines[lineIndex] : RobotLine();
        ++lineIndex;
        // Obstacle robots were skipped above, so line and robot numbers can drift apart: if robot
        // 1 of three is an obstacle, this list becomes 0, 2.
        lineRobots.push_back(i);
        if (line.protocol == PROTOCOL_BOARD && arena->GetRobot(i).GetKind() != ROBOT_KHEPERA)
        {
            std::fprintf(stderr, "moravel-arena - The extension board fits a Khepera only; robot %d is a %s.\n", i,
                         arena->GetRobot(i).GetBody().name.c_str());
            return 2;
        }
        // Every kind other than a socket gets a terminal, LINE_HCI included.
        if (line.kind == LINE_SOCKET)
        {
            auto server = std::make_unique<SocketServer>();
            if (server->Open(line.port, error) != 0)
            {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            server->SetRobotName("the board of " + name);
            // Notices go to stderr, which keeps them apart from the addresses printed on stdout.
            server->SetNotice([](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
            where.push_back(server->GetAddress());
            lines.push_back(std::move(server));
        }
        else
        {
            auto server = std::make_unique<PtyServer>();
            if (server->Open(error) != 0 || (!line.path.empty() && server->CreateLink(line.path, error) != 0))
            {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            where.push_back(server->GetSlavePath());
            lines.push_back(std::move(server));
        }
        if (line.protocol == PROTOCOL_BOARD)
            sessions.push_back(
                std::make_unique<BoardSession>(*arena, options.timing, step, i, shared, options.motorScale));
        else
            sessions.push_back(std::make_unique<FirmwareSession>(*arena, options.timing, step, i, shared));
        std::printf("moravel-arena: %s%s on %s\n", name.c_str(), line.protocol == PROTOCOL_BOARD ? " board" : "",
                    where.back().c_str());
        if (line.kind == LINE_HCI)
        {
            // The session just added has the line's index, size() - 1, and the module takes the
            // same place. Lines without a module keep a null entry.
            modules[sessions.size() - 1] = std::make_unique<HciModule>(*sessions.back(), identity);
            std::printf("moravel-arena: %s behind a Bluetooth module, robot's module %s \"%s\"\n", name.c_str(),
                        options.hciAddress.c_str(), options.hciName.c_str());
        }
    }
    for (const RobotLine& line : options.lines)
        if (line.kind != LINE_SOCKET && !line.path.empty())
            std::printf("moravel-arena: linked as %s\n", line.path.c_str());
    std::fflush(stdout);

    std::vector<IRobotLine*> lineList;
    std::vector<IRobotSession*> sessionList;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        lineList.push_back(lines[i].get());
        // Where a module exists, the line talks to it instead of to the session behind it. Both
        // lists only borrow; the vectors above must outlive the serving.
        sessionList.push_back(modules[i] ? static_cast<IRobotSession*>(modules[i].get()) : sessions[i].get());
    }
    signed char result = 0;
    if (options.view)
    {
        // The window on this thread, the lines on a worker.
        SnapshotFeed feed(*arena);
        // The feed lives only in this block, so it is removed again below before it is destroyed;
        // otherwise the arena would keep a dangling pointer.
        arena->AddObserver(&feed);
        // The callback runs after each completed round, so the feed is also served while the arena
        // takes no steps.
        auto serve = [&]() {
            return ServeLines(lineList, sessionList, shared, gStop, error, lineRobots,
                              [&]() { feed.OnIdle(*arena); });
        };
        result = ArenaViewer::Run(arena->GetWorld(), "moravel-arena - " + worldPath, feed, gStop, serve);
        arena->RemoveObserver(&feed);
    }
    else
        result = ServeLines(lineList, sessionList, shared, gStop, error, lineRobots);
    // Any serving failure becomes exit code 1, whatever code ServeLines gave.
    int status = 0;
    if (result != 0)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        status = 1;
    }
    // Done even when serving failed, so what was recorded up to then is still finished. Both
    // errors are printed, as the first is out before `error` is used again.
    if (recorders.Finish(error) != 0)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        status = 1;
    }
    return status;
}
