#ifndef MORAVEL_ARENA_ARENAOPTIONS_H
#define MORAVEL_ARENA_ARENAOPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "arena/arenarobot.h"
#include "arena/firmwaresession.h"

// How one robot of the world is reached. Today each robot is served on a
// pseudo-terminal, optionally with a symbolic link to it; further kinds
// (a simulator socket) take their place beside LINE_PTY.
enum RobotLineKind
{
    LINE_PTY = 0
};

struct RobotLine
{
    RobotLineKind kind = LINE_PTY;
    std::string path; // the symbolic link to the terminal, empty for none
};

// The command line of moravel-arena.
struct ArenaOptions
{
    RobotKind robot = ROBOT_KHEPERA;
    std::string world;                   // empty: the shipped default arena
    uint32_t seed = 1;
    ArenaTiming timing = TIMING_REALTIME;
    int stepMs = 100;                    // lockstep world step per motor command
    // The line of each robot, in the order of the robots (the start line's
    // robot 0, then the world's robot lines). A robot without an entry gets
    // a terminal without a link.
    std::vector<RobotLine> lines;
    bool view = false;       // a window that shows the world (--view)
    std::string tracePath;   // one line per step into this file (--trace), empty for none
    std::string traceSvgDir; // one picture per epoch into this directory (--trace-svg), empty for none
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
