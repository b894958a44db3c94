// moravel-arena: the simulated arena program. See ArenaHelpText for its use.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "arena/arena.h"
#include "arena/arenaoptions.h"
#include "arena/arenarecorders.h"
#include "arena/firmwaresession.h"
#include "arena/lockstepgate.h"
#include "arena/ptyserver.h"
#include "arena/snapshotfeed.h"
#include "arena/viewer/arenaviewer.h"
#include "arena/worldloader.h"

#ifndef MORAVEL_ARENA_WORLD_DIR
#define MORAVEL_ARENA_WORLD_DIR "data/arenas"
#endif

namespace
{
std::atomic<bool> gStop{false};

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

// The window's toolkit, shut down on every way out of main.
struct DisplayGuard
{
    ~DisplayGuard() { ArenaViewer::CloseDisplay(); }
};
} // namespace

int main(int argc, char** argv)
{
    ArenaOptions options;
    std::string error;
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

    const int robots = arena->GetRobotCount();
    if (static_cast<int>(options.lines.size()) > robots)
    {
        std::fprintf(stderr,
                     "moravel-arena - %d --link paths for %d robot%s of \"%s\": give at most one per robot, "
                     "or add robot lines to the world.\n",
                     static_cast<int>(options.lines.size()), robots, robots == 1 ? "" : "s", worldPath.c_str());
        return 2;
    }

    ArenaRecorders recorders;
    if (recorders.Open(*arena, options, worldPath, gStop, error) != 0)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    InstallSignals();
    // One terminal, one firmware session per robot.
    std::vector<std::unique_ptr<PtyServer>> servers;
    std::vector<std::unique_ptr<FirmwareSession>> sessions;
    LockstepGate gate(*arena, options.stepMs / 1000.0);
    LockstepGate* shared = robots > 1 && options.timing == TIMING_LOCKSTEP ? &gate : nullptr;
    for (int i = 0; i < robots; ++i)
    {
        servers.push_back(std::make_unique<PtyServer>());
        const std::string link = i < static_cast<int>(options.lines.size()) ? options.lines[i].path : "";
        if (servers[i]->Open(error) != 0 || (!link.empty() && servers[i]->CreateLink(link, error) != 0))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        sessions.push_back(
            std::make_unique<FirmwareSession>(*arena, options.timing, options.stepMs / 1000.0, i, shared));
    }
    for (int i = 0; i < robots; ++i)
    {
        const std::string number = i == 0 ? "" : " " + std::to_string(i);
        std::printf("moravel-arena: %s%s on %s\n", arena->GetRobot(i).GetBody().name.c_str(), number.c_str(),
                    servers[i]->GetSlavePath().c_str());
    }
    for (const RobotLine& line : options.lines)
        if (!line.path.empty())
            std::printf("moravel-arena: linked as %s\n", line.path.c_str());
    std::fflush(stdout);

    std::vector<PtyServer*> serverList;
    std::vector<FirmwareSession*> sessionList;
    for (int i = 0; i < robots; ++i)
    {
        serverList.push_back(servers[i].get());
        sessionList.push_back(sessions[i].get());
    }
    signed char result = 0;
    if (options.view)
    {
        // The window on this thread, the terminals on a worker.
        SnapshotFeed feed(*arena);
        arena->AddObserver(&feed);
        auto serve = [&]() {
            return PtyServer::ServeAll(serverList, sessionList, shared, gStop, error,
                                       [&]() { feed.OnIdle(*arena); });
        };
        result = ArenaViewer::Run(arena->GetWorld(), "moravel-arena - " + worldPath, feed, gStop, serve);
        arena->RemoveObserver(&feed);
    }
    else
        result = PtyServer::ServeAll(serverList, sessionList, shared, gStop, error);
    int status = 0;
    if (result != 0)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        status = 1;
    }
    if (recorders.Finish(error) != 0)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        status = 1;
    }
    return status;
}
