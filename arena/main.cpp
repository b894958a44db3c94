// moravel-arena: the simulated arena program. See ArenaHelpText for its use.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "arena/arena.h"
#include "arena/arenaoptions.h"
#include "arena/firmwaresession.h"
#include "arena/hcimodule.h"
#include "arena/lockstepgate.h"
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

    const int robots = arena->GetRobotCount();
    if (static_cast<int>(options.lines.size()) > robots)
    {
        std::fprintf(stderr,
                     "moravel-arena - %d --link paths for %d robot%s of \"%s\": give at most one per robot, "
                     "or add robot lines to the world.\n",
                     static_cast<int>(options.lines.size()), robots, robots == 1 ? "" : "s", worldPath.c_str());
        return 2;
    }

    InstallSignals();
    // One terminal, one firmware session per robot.
    std::vector<std::unique_ptr<PtyServer>> servers;
    std::vector<std::unique_ptr<FirmwareSession>> sessions;
    // A robot reached over Bluetooth answers through a module in front of it.
    std::vector<std::unique_ptr<HciModule>> modules(robots);
    HciModule::Identity identity;
    HciModule::ParseAddress(options.hciAddress, identity.robotAddress);
    identity.robotName = options.hciName;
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
        if (i < static_cast<int>(options.lines.size()) && options.lines[i].kind == LINE_HCI)
            modules[i] = std::make_unique<HciModule>(*sessions[i], identity);
    }
    for (int i = 0; i < robots; ++i)
    {
        const std::string number = i == 0 ? "" : " " + std::to_string(i);
        std::printf("moravel-arena: %s%s on %s\n", arena->GetRobot(i).GetBody().name.c_str(), number.c_str(),
                    servers[i]->GetSlavePath().c_str());
    }
    for (int i = 0; i < robots; ++i)
        if (modules[i])
            std::printf("moravel-arena: %s behind a Bluetooth module, robot's module %s \"%s\"\n",
                        arena->GetRobot(i).GetBody().name.c_str(), options.hciAddress.c_str(), options.hciName.c_str());
    for (const RobotLine& line : options.lines)
        if (!line.path.empty())
            std::printf("moravel-arena: linked as %s\n", line.path.c_str());
    std::fflush(stdout);

    std::vector<PtyServer*> serverList;
    std::vector<ILineSession*> sessionList;
    for (int i = 0; i < robots; ++i)
    {
        serverList.push_back(servers[i].get());
        sessionList.push_back(modules[i] ? static_cast<ILineSession*>(modules[i].get()) : sessions[i].get());
    }
    const signed char result = PtyServer::ServeAll(serverList, sessionList, shared, gStop, error);
    if (result != 0)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
