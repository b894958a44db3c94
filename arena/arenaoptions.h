#ifndef MORAVEL_ARENA_ARENAOPTIONS_H
#define MORAVEL_ARENA_ARENAOPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "arena/arenarobot.h"
#include "arena/firmwaresession.h"

// How one robot of the world is reached: on a pseudo-terminal, optionally
// with a symbolic link to it, directly or through a simulated Bluetooth
// module (HCI) in front of the robot; or on a TCP port of the loopback
// interface (the simulator link's way).
enum RobotLineKind
{
    LINE_PTY = 0,
    LINE_SOCKET = 1,
    LINE_HCI = 2
};

// What the robot speaks on its line: the Khepera's (or Koala's) text
// protocol, or the Khepera extension board's packets.
enum RobotProtocol
{
    PROTOCOL_TEXT = 0,
    PROTOCOL_BOARD = 1
};

struct RobotLine
{
    RobotLineKind kind = LINE_PTY;
    std::string path; // the symbolic link to the terminal, empty for none
    RobotProtocol protocol = PROTOCOL_TEXT;
    unsigned short port = 0; // LINE_SOCKET: the port, 0 for a free one
};

// A board of a flying robot that the program plays instead of the arena's
// wheeled robots: the airship's (as the real one or as the simulated one) or
// the flyer's.
enum AirborneBoard
{
    AIRBORNE_NONE = 0,
    AIRBORNE_SKYLA2 = 1,
    AIRBORNE_SKYLA2_SIMULATED = 2,
    AIRBORNE_GLIDRA = 3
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
    // The extension board's embedded network: wheel command for a full output swing.
    int motorScale = 12;
    // --skyla2, --skyla2-sim, --glidra: the flying robot's board on a
    // terminal linked at `airborneLink` (empty: no link).
    AirborneBoard airborne = AIRBORNE_NONE;
    std::string airborneLink;
    // The airship's battery fails after this many sensor readings (0 never).
    long batteryFailAfter = 0;
    // The robot's Bluetooth module that the HCI lines' inquiries find.
    std::string hciAddress = "00:2B:00:00:00:01";
    std::string hciName = "Khepera (simulated)";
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
