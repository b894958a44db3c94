#ifndef MORAVEL_ARENA_ARENAOPTIONS_H
#define MORAVEL_ARENA_ARENAOPTIONS_H

#include <cstdint>
#include <string>

#include "arena/arenarobot.h"
#include "arena/firmwaresession.h"

// The command line of moravel-arena.
struct ArenaOptions
{
    RobotKind robot = ROBOT_KHEPERA;
    std::string world;                   // empty: the shipped default arena
    uint32_t seed = 1;
    ArenaTiming timing = TIMING_REALTIME;
    int stepMs = 100;                    // lockstep world step per motor command
    std::string link;                    // symbolic link to the slave, empty for none
    bool help = false;
};

// Parses argv. Codes: 0 parsed (check `help`), 1 a bad option (`error` says which).
signed char ParseArenaOptions(int argc, const char* const* argv, ArenaOptions& options, std::string& error);

// The text of --help.
std::string ArenaHelpText();

// The world file to load: `requested` when it names an existing file; a bare
// name such as "corridor" is looked up among the shipped arenas in
// `shippedDir` (with or without ".world"); empty means "default.world" there.
std::string ResolveWorldPath(const std::string& requested, const std::string& shippedDir);

#endif
