/*
 * Turns the command line into an ArenaOptions, finds the path of a world by name and supplies the
 * help text. ParseArenaOptions walks the arguments once from left to right, stores each checked
 * value straight in the caller's options and stops at the first mistake with code 1 and a message.
 * Options that describe a robot's line are appended to options.lines, so their order on the
 * command line is kept, while a repeated plain setting replaces the earlier one. The world name is
 * stored as typed; ResolveWorldPath is the separate step that looks for the file.
 */
#include "arena/arenaoptions.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>

#include "arena/hcimodule.h"
#include "arena/worldloader.h"

namespace
{
// Where the workbench's simulator link looks.
const unsigned short BOARD_PORT = 10020;

// Accepts decimal digits and nothing else. std::strtoull alone would also take leading spaces, a
// sign ("-1" wraps to a huge number) and trailing text such as "5x". `value` is written even when
// the range test fails, so callers must look at the result first.
bool ParseUnsigned(const std::string& text, unsigned long long max, unsigned long long& value)
{
    // The largest 64-bit number, 18446744073709551615, has 20 digits. Leading zeros count towards
    // the length too.
    if (text.empty() || text.size() > 20)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    // std::strtoull sets errno on overflow but does not clear it on success, so an old ERANGE
    // would make a good number fail. Twenty nines pass the length test and are caught this way.
    errno = 0;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return errno != ERANGE && value <= max;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts. A directory does not, which
    // keeps a folder that happens to share a world's name from being taken for the file.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

// Starts at argument 1, as argv[0] is the program's name. With no arguments it returns 0 and
// leaves `options` as the caller passed it; after an error `options` keeps whatever the earlier
// arguments had set.
signed char ParseArenaOptions(int argc, const char* const* argv, ArenaOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        const size_t eq = arg.find('=');
        // Splits at the first "=" only, so "--trace=a=b.txt" becomes "--trace" with the value
        // "a=b.txt". Short options are not split: "-h=1" stays whole and is refused as unknown.
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos)
        {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            // Kept apart from `value` because an empty text cannot tell "--world=" (a value was
            // given, and it is empty) from "--world" (the value is the next argument).
            inlineValue = true;
        }
        if (arg == "--help" || arg == "-h")
        {
            // Parsing goes on after the help flag, so a mistake later on the line still returns 1,
            // with options.help already set.
            options.help = true;
            continue;
        }
        // With an inline value this test fails, and as --board is not in the takesValue list
        // either, "--board=5" is refused below.
        if (arg == "--board" && !inlineValue)
        {
            options.lines.push_back(RobotLine{LINE_SOCKET, "", PROTOCOL_BOARD, BOARD_PORT});
            continue;
        }
        // Handled before the value options, so the argument that follows --view is read as an
        // option of its own.
        if (arg == "--view")
        {
            if (inlineValue)
            {
                error = "moravel-arena - --view takes no value.";
                return 1;
            }
            options.view = true;
            continue;
        }
        // Keep this list in step with the branches below. An option with a branch but no entry
        // here is refused as unknown; an entry without a branch would have its value consumed and
        // then ignored, because the chain has no final else.
        const bool takesValue = arg == "--robot" || arg == "--world" || arg == "--seed" || arg == "--mode" ||
                                arg == "--step" || arg == "--link" || arg == "--board-link" ||
                                arg == "--board-port" || arg == "--motor-scale" || arg == "--skyla2" ||
                                arg == "--skyla2-sim" || arg == "--glidra" || arg == "--battery-fail-after" ||
                                arg == "--hci" || arg == "--hci-address" || arg == "--hci-name" ||
                                arg == "--trace" || arg == "--trace-svg";
        if (!takesValue)
        {
            error = "moravel-arena - Unknown option \"" + arg + "\".";
            return 1;
        }
        if (!inlineValue)
        {
            if (i + 1 >= argc)
            {
                error = "moravel-arena - Option " + arg + " needs a value.";
                return 1;
            }
            // Takes the next argument as it stands, even when it begins with "--", and moves i
            // past it so the loop does not read it as an option. Whether an empty value is
            // acceptable is left to each branch.
            value = argv[++i];
        }
        unsigned long long number = 0;
        if (arg == "--robot")
        {
            // The name is matched in any case, so "--robot Koala" works, and a failed match leaves
            // options.robot unchanged.
            if (!RobotKindFromName(value, options.robot))
            {
                error = "moravel-arena - Unknown robot \"" + value + "\"; use --robot khepera or --robot koala.";
                return 1;
            }
        }
        else if (arg == "--world")
        {
            if (value.empty())
            {
                error = "moravel-arena - --world needs a file name.";
                return 1;
            }
            options.world = value;
        }
        else if (arg == "--seed")
        {
            // The limit is 2^32 - 1, so the cast below loses nothing; without it 4294967296 would
            // silently become seed 0.
            if (!ParseUnsigned(value, 4294967295ULL, number))
            {
                error = "moravel-arena - Seed \"" + value + "\" must be a whole number from 0 to 4294967295.";
                return 1;
            }
            options.seed = static_cast<uint32_t>(number);
        }
        else if (arg == "--mode")
        {
            // Mode names must match exactly, unlike robot names: "Lockstep" is refused.
            if (value == "realtime")
                options.timing = TIMING_REALTIME;
            else if (value == "lockstep")
                options.timing = TIMING_LOCKSTEP;
            else
            {
                error = "moravel-arena - Unknown mode \"" + value + "\"; use --mode realtime or --mode lockstep.";
                return 1;
            }
        }
        else if (arg == "--step")
        {
            // ParseUnsigned checks only an upper limit, so 0 needs its own test; a step of 0 ms
            // would not advance time.
            if (!ParseUnsigned(value, 10000, number) || number == 0)
            {
                error = "moravel-arena - Step \"" + value + "\" must be a whole number of milliseconds from 1 to 10000.";
                return 1;
            }
            options.stepMs = static_cast<int>(number);
        }
        else if (arg == "--link" || arg == "--board-link")
        {
            if (value.empty())
            {
                error = "moravel-arena - " + arg + " needs a path.";
                return 1;
            }
            // Both options add a terminal line and differ only in the protocol. "--link a
            // --board-link b" gives lines[0] as text at a and lines[1] as board packets at b, so
            // swapping the options swaps the entries.
            options.lines.push_back(
                RobotLine{LINE_PTY, value, arg == "--link" ? PROTOCOL_TEXT : PROTOCOL_BOARD, 0});
        }
        else if (arg == "--board-port")
        {
            // Unlike --step, 0 gets through here and is stored as the request for any free port.
            // The limit of 65535 lets the number fit an unsigned short unchanged.
            if (!ParseUnsigned(value, 65535, number))
            {
                error = "moravel-arena - Port \"" + value +
                        "\" must be a whole number from 1 to 65535 (0 for any free port).";
                return 1;
            }
            options.lines.push_back(
                RobotLine{LINE_SOCKET, "", PROTOCOL_BOARD, static_cast<unsigned short>(number)});
        }
        else if (arg == "--skyla2" || arg == "--skyla2-sim" || arg == "--glidra")
        {
            // The three options share one field, so the test also refuses the same option given
            // twice. The path is not tested for being empty as it is for --link, because the help
            // text offers an empty one to mean no link.
            if (options.airborne != AIRBORNE_NONE)
            {
                error = "moravel-arena - Give only one of --skyla2, --skyla2-sim and --glidra.";
                return 1;
            }
            options.airborne = arg == "--glidra"       ? AIRBORNE_GLIDRA
                               : arg == "--skyla2-sim" ? AIRBORNE_SKYLA2_SIMULATED
                                                       : AIRBORNE_SKYLA2;
            options.airborneLink = value;
        }
        else if (arg == "--battery-fail-after")
        {
            // 0 is a valid value here and stands for never. The limit of 1000000000 is below
            // 2147483647, so the cast holds even where long has 32 bits.
            if (!ParseUnsigned(value, 1000000000, number))
            {
                error = "moravel-arena - --battery-fail-after \"" + value +
                        "\" must be a whole number of readings (0 for never).";
                return 1;
            }
            options.batteryFailAfter = static_cast<long>(number);
        }
        else if (arg == "--motor-scale")
        {
            // Has the same separate test for 0 as --step, because the lowest valid scale is 1.
            if (!ParseUnsigned(value, 127, number) || number == 0)
            {
                error = "moravel-arena - Motor scale \"" + value + "\" must be a whole number from 1 to 127.";
                return 1;
            }
            options.motorScale = static_cast<int>(number);
        }
        else if (arg == "--hci")
        {
            if (value.empty())
            {
                error = "moravel-arena - --hci needs a path.";
                return 1;
            }
            // The protocol and port are left out, so they take the defaults that RobotLine gives
            // them.
            options.lines.push_back(RobotLine{LINE_HCI, value});
        }
        else if (arg == "--hci-address")
        {
            // Parsing serves only as a check of the format: the bytes are dropped and the text is
            // stored, so code that needs the bytes has to parse options.hciAddress again.
            unsigned char address[HciModule::ADDRESS_SIZE];
            if (!HciModule::ParseAddress(value, address))
            {
                error = "moravel-arena - Bluetooth address \"" + value + "\" must look like 00:2B:00:00:00:01.";
                return 1;
            }
            options.hciAddress = value;
        }
        else if (arg == "--hci-name")
        {
            // The limit counts bytes, not letters: a UTF-8 name of 125 two-byte letters has 250
            // bytes and is refused.
            if (value.empty() || value.size() > 248)
            {
                error = "moravel-arena - --hci-name needs a name of 1 to 248 bytes.";
                return 1;
            }
            options.hciName = value;
        }
        else if (arg == "--trace" || arg == "--trace-svg")
        {
            // The two options share the test for an empty value, and the conditional at the end of
            // the branch selects which string is assigned. They are independent, so giving both
            // fills both.
            if (value.empty())
            {
                error = "moravel-arena - " + arg + (arg == "--trace" ? " needs a file name." : " needs a directory.");
                return 1;
            }
            (arg == "--trace" ? options.tracePath : options.traceSvgDir) = value;
        }
    }
    // Apart from the airborne options, combinations are not compared here: "--skyla2 a --link b"
    // returns 0 with both stored, and the caller decides what applies.
    return 0;
}

// Tries the places in a fixed order and returns the first match. The result is not promised to
// exist, since a name found nowhere comes back unchanged.
std::string ResolveWorldPath(const std::string& requested, const std::string& shippedDir)
{
    if (requested.empty())
        return shippedDir + "/default.world";
    // A file in the working directory wins over a shipped one of the same name. A name with a
    // slash is taken as a path and returned even when nothing is there, so "maps/room" is not
    // looked up among the shipped worlds.
    if (FileExists(requested) || requested.find('/') != std::string::npos)
        return requested;
    // The exact name is tried before the one with the suffix: "room.world" matches here, while
    // "room" normally goes on to the next test and finds room.world.
    if (FileExists(shippedDir + "/" + requested))
        return shippedDir + "/" + requested;
    if (FileExists(shippedDir + "/" + requested + ".world"))
        return shippedDir + "/" + requested + ".world";
    // Handing back the name as typed lets a later message about the missing file show what the
    // user wrote.
    return requested;
}

// The text is written by hand and reads none of the parser's constants. A change to BOARD_PORT, to
// a range such as 1 to 127, to a default or to the set of options must be repeated here, or the
// help will contradict the program.
std::string ArenaHelpText()
{
    // The compiler joins these neighbouring literals into one string, so each line carries its own
    // newline; without it two lines of help would run together. The shipped world names listed
    // under --world have to match files that ResolveWorldPath can find in the shipped directory,
    // with or without ".world".
    std::string text =
        "Usage: moravel-arena [OPTIONS]\n"
        "\n"
        "A simulated arena that plays a K-Team Khepera (or Koala) behind a\n"
        "pseudo-terminal. The robot answers the robot's own ASCII serial protocol,\n"
        "so the workbench's Serial Port link connects to it like to a real robot.\n"
        "At start it prints \"moravel-arena: Khepera on /dev/pts/N\"; give that path\n"
        "(or the --link path) as the serial port. It prints nothing per step and\n"
        "ends cleanly on Ctrl-C or SIGTERM, removing its link.\n"
        "\n"
        "A Khepera can also carry the extension board: it then answers the board's\n"
        "byte packets, either on a TCP port of this machine (--board: port 10020,\n"
        "where the workbench's Webots link looks; --board-port another) or on a\n"
        "pseudo-terminal (--board-link, for the Serial Port link with \"ktervix or\n"
        "kalnix\"). It prints \"moravel-arena: Khepera board on 127.0.0.1:10020\".\n"
        "The port takes connections from this machine only, one client at a time;\n"
        "a second one is closed at once, with a line on the standard error.\n"
        "\n"
        "Options:\n"
        "  --robot khepera|koala  the simulated robot (default khepera)\n"
        "  --world FILE           world file; a bare name picks a shipped arena:\n"
        "                         default (the default), corridor, empty, room,\n"
        "                         striped, moving-obstacle, object-distinction,\n"
        "                         optic-flow\n"
        "  --seed N               seed of the sensor noise (default 1)\n"
        "  --mode realtime|lockstep\n"
        "                         realtime: the world follows the wall clock (for\n"
        "                         Normal evaluations); lockstep: the world advances\n"
        "                         one step per motor command D (for Simulation\n"
        "                         evaluations, as fast as the link allows)\n"
        "                         (default realtime)\n"
        "  --step MS              lockstep step in milliseconds (default 100)\n"
        "  --link PATH            also make a symbolic link PATH to the terminal;\n"
        "                         give it once per robot, in the order of the\n"
        "                         robots (the start line's robot first, then the\n"
        "                         world's robot lines)\n"
        "  --board                the next robot carries the extension board and is\n"
        "                         reached on 127.0.0.1:10020\n"
        "  --board-port PORT      the same on another port (0: any free port, which\n"
        "                         the start line names)\n"
        "  --board-link PATH      the next robot carries the extension board on a\n"
        "                         terminal linked at PATH\n"
        "                         (--link, --board, --board-port and --board-link\n"
        "                         each take the next robot in turn)\n"
        "  --motor-scale N        the board's embedded network: wheel command for a\n"
        "                         full output swing, 1 to 127 (default 12, as the\n"
        "                         experiment's motor_scale)\n"
        "  --skyla2 PATH          play the SkylaII airship's board instead (see below)\n"
        "                         on a terminal linked at PATH (\"\" for no link)\n"
        "  --skyla2-sim PATH      the same as a simulated SkylaII (it acknowledges\n"
        "                         every command: answer No to \"the real SkylaII?\")\n"
        "  --glidra PATH          play the Glidra flyer's board instead (see below)\n"
        "  --battery-fail-after N the airship's battery fails after N sensor\n"
        "                         readings: later ones get no reply (default 0: never)\n"
        "  --hci PATH             like --link, but the robot is reached through a\n"
        "                         simulated Bluetooth module: the terminal speaks\n"
        "                         HCI (for the workbench's Bluetooth link), and an\n"
        "                         inquiry finds the robot's module\n"
        "  --hci-address ADDRESS  the robot's module address the inquiry reports\n"
        "                         (default 00:2B:00:00:00:01)\n"
        "  --hci-name NAME        its name (default \"Khepera (simulated)\")\n"
        "  --view                 open a window that shows the world from above:\n"
        "                         obstacles, lights, floor patches, the robots with\n"
        "                         their heading, proximity rays (green far, red\n"
        "                         near) and trails, the step count and the time.\n"
        "                         Keys: mouse wheel or + - zoom, drag or the arrow\n"
        "                         keys pan, F follows the robot (0-9 pick which),\n"
        "                         R shows the whole world. Closing it ends the\n"
        "                         arena. Needs a display.\n"
        "  --trace FILE           write one line per step to FILE: epoch step time\n"
        "                         x y heading left right p0 ... (\"%\" starts a\n"
        "                         comment; numpy.loadtxt(FILE, comments='%') and\n"
        "                         Octave's load read it). Robot k of a world with\n"
        "                         several writes NAME.robotk.EXT beside it\n"
        "  --trace-svg DIR        write one SVG picture per epoch (from one reset\n"
        "                         to the next) into DIR: the world and the path;\n"
        "                         epoch000001.svg, ..., robotk-epoch000001.svg\n"
        "  --help                 this text\n"
        "\n"
        "Resets: the bytes 0xEE 0xEE (the workbench's \"reset position\" request)\n"
        "put the robot back at its start pose. In lockstep mode every fresh\n"
        "connection (the terminal opened again after a close) also restarts the\n"
        "world and the noise, so runs with one seed repeat byte for byte.\n"
        "\n"
        "Several robots: a world's robot lines add robots; each gets its own\n"
        "terminal (\"moravel-arena: Khepera 1 on /dev/pts/N\") and firmware.\n"
        "They see and hit each other. In lockstep mode the world steps once every\n"
        "connected robot has sent its D, and the replies to D come after the step.\n"        "An obstacle robot (robot line kind \"obstacle\") has no terminal: it\n"
        "wanders and avoids by itself, the same way for a seed, and the lines\n"
        "skip it (\"moravel-arena: Khepera 1 is an obstacle robot and drives itself\").\n"
        "\n"
        "Commands: A B D E G H L N O (Khepera and Koala), I T W (Khepera);\n"
        "anything else gets \"z,Protocol error\".\n"
        "\n"
        "Extension board packets (code, length, payload; replies repeat the code):\n"
        "  FF 00 connection test; 01 01 b virtual wall (on: no forward command when a\n"
        "  front sensor reads close); 11 01 e TSL3301 exposure; 10 00 TSL3301, 25 pixels;\n"
        "  12 00 TSL3301 through the Laplace filter, 32 values; 14 00 VLQX, 32 pixels;\n"
        "  1A 00 K213, 16 pixels; 20 00 distances; 21 00 analog inputs (6; 3 = floor);\n"
        "  22 00 ambient light; 25 00 floor; 30 02 L R wheel speeds; 3A 00 speeds;\n"
        "  3B 00 delta positions; AA 29 g0..g40 the embedded spiking network's genome;\n"
        "  A0 04 c0 c1 t0 t1 an embedded epoch of c cycles of t ms: the board runs the\n"
        "  network on the camera's pixels, drives the wheels with it and answers\n"
        "  A0 00, then A0 04 k0 k1 f0 f1 (cycles run; fitness: the sum of the positive\n"
        "  left + right speeds); EE EE back to the start; FF FF end of the connection.\n"
        "  In lockstep mode the world steps once per 30 packet and once per cycle of\n"
        "  an epoch, which then runs at once.\n"
        "\n"
        "Flying robots (--skyla2, --skyla2-sim, --glidra; the world defaults to the\n"
        "shipped \"room\", 4 x 4 m with striped walls; --robot, --link and the\n"
        "--board options do not apply). It prints \"moravel-arena: SkylaII board on\n"
        "/dev/pts/N\" (or \"Glidra board\"); give that path, or PATH, to the Serial\n"
        "Port link.\n"
        "  SkylaII: an envelope of 25 cm radius floating in the room: the forward\n"
        "  propeller sets its speed (full: 0.5 m/s, reached in about a second), the\n"
        "  yaw propeller its turn (full: 90 degrees/s), the vertical one its climb;\n"
        "  a wall stops it (bumper bit 0). Packets: 12 01 e exposure; 13 01 p power\n"
        "  range; 21 00 sensors with 50 camera pixels over 120 degrees, 22 00 with 8\n"
        "  values (six pixels over 120 degrees, then 0 0), each followed by bumpers,\n"
        "  speed (10 mm/s units, signed), 0, yaw gyro (128 + degrees/s), altitude,\n"
        "  battery, error 0; 31 03 f y v propellers; AA 12 g0..g17 the embedded\n"
        "  sigmoid network's weights; A0 04 c0 c1 t0 t1 an embedded epoch: the board\n"
        "  runs the network on its six values, steers with it and answers A0 00,\n"
        "  then A0 04 k0 k1 f0 f1 (fitness: the sum of the positive speeds); an epoch\n"
        "  of more than 10 minutes is refused (A0 01 01). Only the\n"
        "  simulated SkylaII acknowledges 12, 13 and 31 (code 00).\n"
        "  Glidra: circles the room's centre at 1 m/s; 15 01 b camera brightness,\n"
        "  16 01 f camera flags (no replies); 33 03 m p d motor and servos, answered\n"
        "  by 33 20 and 32 camera pixels over 60 degrees along its path.\n"
        "  In lockstep mode they move one step per motor command (31, 33).\n"
        "\n";
    // The description of the world format is fetched rather than repeated here, and it follows the
    // empty line that ends the literal above.
    text += WorldFormatHelp();
    return text;
}
