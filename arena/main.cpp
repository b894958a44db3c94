// moravel-arena: the simulated arena program. See ArenaHelpText for its use.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "arena/arena.h"
#include "arena/arenaoptions.h"
#include "arena/firmwaresession.h"
#include "arena/ptyserver.h"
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

    InstallSignals();
    PtyServer server;
    if (server.Open(error) != 0 || (!options.link.empty() && server.CreateLink(options.link, error) != 0))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    FirmwareSession session(*arena, options.timing, options.stepMs / 1000.0);
    std::printf("moravel-arena: %s on %s\n", arena->GetRobot().GetBody().name.c_str(), server.GetSlavePath().c_str());
    if (!options.link.empty())
        std::printf("moravel-arena: linked as %s\n", options.link.c_str());
    std::fflush(stdout);

    const signed char result = server.Serve(session, gStop, error);
    if (result != 0)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
