#include "arena/arenaoptions.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>

#include "arena/worldloader.h"

namespace
{
bool ParseUnsigned(const std::string& text, unsigned long long max, unsigned long long& value)
{
    if (text.empty() || text.size() > 20)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    errno = 0;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return errno != ERANGE && value <= max;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

signed char ParseArenaOptions(int argc, const char* const* argv, ArenaOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        const size_t eq = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos)
        {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        if (arg == "--help" || arg == "-h")
        {
            options.help = true;
            continue;
        }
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
        const bool takesValue = arg == "--robot" || arg == "--world" || arg == "--seed" || arg == "--mode" ||
                                arg == "--step" || arg == "--link" || arg == "--trace" || arg == "--trace-svg";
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
            value = argv[++i];
        }
        unsigned long long number = 0;
        if (arg == "--robot")
        {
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
            if (!ParseUnsigned(value, 4294967295ULL, number))
            {
                error = "moravel-arena - Seed \"" + value + "\" must be a whole number from 0 to 4294967295.";
                return 1;
            }
            options.seed = static_cast<uint32_t>(number);
        }
        else if (arg == "--mode")
        {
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
            if (!ParseUnsigned(value, 10000, number) || number == 0)
            {
                error = "moravel-arena - Step \"" + value + "\" must be a whole number of milliseconds from 1 to 10000.";
                return 1;
            }
            options.stepMs = static_cast<int>(number);
        }
        else if (arg == "--link")
        {
            if (value.empty())
            {
                error = "moravel-arena - --link needs a path.";
                return 1;
            }
            options.lines.push_back(RobotLine{LINE_PTY, value});
        }
        else if (arg == "--trace" || arg == "--trace-svg")
        {
            if (value.empty())
            {
                error = "moravel-arena - " + arg + (arg == "--trace" ? " needs a file name." : " needs a directory.");
                return 1;
            }
            (arg == "--trace" ? options.tracePath : options.traceSvgDir) = value;
        }
    }
    return 0;
}

std::string ResolveWorldPath(const std::string& requested, const std::string& shippedDir)
{
    if (requested.empty())
        return shippedDir + "/default.world";
    if (FileExists(requested) || requested.find('/') != std::string::npos)
        return requested;
    if (FileExists(shippedDir + "/" + requested))
        return shippedDir + "/" + requested;
    if (FileExists(shippedDir + "/" + requested + ".world"))
        return shippedDir + "/" + requested + ".world";
    return requested;
}

std::string ArenaHelpText()
{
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
        "Options:\n"
        "  --robot khepera|koala  the simulated robot (default khepera)\n"
        "  --world FILE           world file; a bare name (default, corridor, empty)\n"
        "                         picks a shipped arena (default: default.world)\n"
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
        "connected robot has sent its D, and the replies to D come after the step.\n"
        "\n"
        "Commands: A B D E G H L N O (Khepera and Koala), I T W (Khepera);\n"
        "anything else gets \"z,Protocol error\".\n"
        "\n";
    text += WorldFormatHelp();
    return text;
}
