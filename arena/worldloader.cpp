// World files are plain text, one item per line; "#" starts a comment and
// blank lines are ignored. Lengths are millimetres, angles degrees; x grows
// to the right, y upwards, a heading of 0 points along +x and positive
// headings turn counter-clockwise. Items:
//
//   size W H                      extent of the arena (required, once)
//   wall X1 Y1 X2 Y2 [white|dark] [STRIPES]   one wall segment
//   box X1 Y1 X2 Y2 [white|dark] [STRIPES]    the four walls of an axis-aligned rectangle
//   cylinder X Y R [white|dark] [STRIPES]     a round obstacle of radius R
//   light X Y [POWER]             a point light; POWER 1 (default) is a 50 W lamp
//   floor GREY                    floor brightness, 0 black ... 1 white (default 0.5)
//   patch X1 Y1 X2 Y2 GREY        a rectangle of floor with its own brightness
//   checker X1 Y1 X2 Y2 SIZE GREY1 GREY2
//                                 a rectangle of floor in squares of SIZE mm,
//                                 GREY1 at X1 Y1, alternating with GREY2
//   start X Y HEADING             the robot's start pose (required, once)
//   robot X Y HEADING [khepera|koala|obstacle] [white|dark]
//                                 one more robot, with its own serial line
//                                 (default khepera); robot 0 is the start
//                                 line's, these follow as 1, 2, ... An
//                                 obstacle is a Khepera without a line that
//                                 wanders and avoids by itself; the colour
//                                 is its body's for the other robots'
//                                 sensors (default white)
//
// STRIPES is "stripes WIDTH GREY [GREY ...]": vertical bands WIDTH mm wide
// for the cameras, with the greys (0 black ... 1 white, at most 16) in turn,
// counted from the wall's first end (round a box from X1 Y1 through X2 Y1,
// on a cylinder along its arc from its east point counter-clockwise). The
// infrared sensors still go by the colour.
//
// Colours default to white. Numbers must be finite and within +-10^7; radii
// and sizes positive; the start must lie inside the size. Files above 1 MB
// or with more than 10000 items are refused.
#include "arena/worldloader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "arena/arena.h"

namespace
{
const size_t MAX_FILE_BYTES = 1 << 20;
const size_t MAX_ITEMS = 10000;
const double MAX_COORD = 1e7;
const double PI = 3.14159265358979323846;
const size_t MAX_STRIPE_GREYS = 16;
const char* const STRIPES = "stripes";

class LineParser
{
public:
    LineParser(const std::string& source, int line, std::vector<std::string> tokens)
        : mSource(source), mLine(line), mTokens(std::move(tokens)),
          mStripes(std::find(mTokens.begin(), mTokens.end(), STRIPES) - mTokens.begin())
    {
    }

    const std::string& Keyword() const { return mTokens[0]; }
    // The values after the keyword, up to "stripes" if the line has them.
    size_t Count() const { return mStripes - 1; }
    bool HasStripes() const { return mStripes < mTokens.size(); }

    // "stripes WIDTH GREY [GREY ...]" at the end of the line, if any, into
    // `pattern`; `has` tells whether the line had them.
    bool Stripes(StripePattern& pattern, bool& has, std::string& error) const
    {
        has = HasStripes();
        if (!has)
            return true;
        const size_t greys = mTokens.size() - mStripes - 2;
        if (mTokens.size() < mStripes + 3 || greys > MAX_STRIPE_GREYS)
            return Fail("expected \"stripes WIDTH GREY [GREY ...]\" with 1 to 16 greys", error);
        if (!Positive(mStripes + 1, pattern.width, error))
            return false;
        pattern.greys.clear();
        for (size_t i = mStripes + 2; i < mTokens.size(); ++i)
        {
            double grey;
            if (!Grey(i, grey, error))
                return false;
            pattern.greys.push_back(grey);
        }
        return true;
    }

    bool Fail(const std::string& what, std::string& error) const
    {
        error = "moravel-arena - \"" + mSource + "\" line " + std::to_string(mLine) + ": " + what;
        return false;
    }

    // Checks the number of values after the keyword.
    bool Expect(size_t min, size_t max, const char* usage, std::string& error) const
    {
        if (Count() < min || Count() > max)
            return Fail(std::string("expected \"") + usage + "\"", error);
        return true;
    }

    bool Number(size_t index, double& value, std::string& error) const
    {
        const std::string& tok = mTokens[index];
        errno = 0;
        char* end = nullptr;
        value = std::strtod(tok.c_str(), &end);
        if (end == tok.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(value))
            return Fail("\"" + tok + "\" is not a number", error);
        if (std::fabs(value) > MAX_COORD)
            return Fail("\"" + tok + "\" is out of range (at most 10000000 in size)", error);
        return true;
    }

    bool Positive(size_t index, double& value, std::string& error) const
    {
        if (!Number(index, value, error))
            return false;
        if (value <= 0.0)
            return Fail("\"" + mTokens[index] + "\" must be greater than 0", error);
        return true;
    }

    bool Grey(size_t index, double& value, std::string& error) const
    {
        if (!Number(index, value, error))
            return false;
        if (value < 0.0 || value > 1.0)
            return Fail("brightness \"" + mTokens[index] + "\" must lie between 0 and 1", error);
        return true;
    }

    bool Colour(size_t index, SurfaceColour& colour, std::string& error) const
    {
        colour = SURFACE_WHITE;
        if (index >= mStripes)
            return true;
        if (mTokens[index] == "white")
            return true;
        if (mTokens[index] == "dark")
        {
            colour = SURFACE_DARK;
            return true;
        }
        return Fail("colour \"" + mTokens[index] + "\" must be white or dark", error);
    }

private:
    std::string mSource;
    int mLine;
    std::vector<std::string> mTokens;
    size_t mStripes; // index of "stripes", or the token count
};

std::vector<std::string> Tokenise(const std::string& line)
{
    std::string text = line.substr(0, line.find('#'));
    std::istringstream in(text);
    std::vector<std::string> tokens;
    std::string tok;
    while (in >> tok)
        tokens.push_back(tok);
    return tokens;
}
} // namespace

signed char WorldLoader::LoadFile(const std::string& path, World& world, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "moravel-arena - Couldn't open the world file \"" + path + "\"; check the path given with --world.";
        return 1;
    }
    std::string text;
    char buf[4096];
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
    {
        text.append(buf, static_cast<size_t>(in.gcount()));
        if (text.size() > MAX_FILE_BYTES)
        {
            error = "moravel-arena - The world file \"" + path + "\" is larger than 1 MB; is it really a world file?";
            return 1;
        }
    }
    if (in.bad())
    {
        error = "moravel-arena - Couldn't read the world file \"" + path + "\".";
        return 1;
    }
    return Parse(text, path, world, error);
}

signed char WorldLoader::Parse(const std::string& text, const std::string& sourceName, World& world, std::string& error)
{
    World result;
    bool haveSize = false, haveStart = false;
    size_t items = 0;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line))
    {
        ++lineNo;
        std::vector<std::string> tokens = Tokenise(line);
        if (tokens.empty())
            continue;
        if (++items > MAX_ITEMS)
        {
            error = "moravel-arena - \"" + sourceName + "\" has more than 10000 items; split or simplify the world.";
            return 3;
        }
        LineParser p(sourceName, lineNo, tokens);
        const std::string& key = p.Keyword();
        bool ok = true;
        if (p.HasStripes() && key != "wall" && key != "box" && key != "cylinder")
            ok = p.Fail("only walls, boxes and cylinders carry stripes", error);
        else if (key == "size")
        {
            double w, h;
            ok = p.Expect(2, 2, "size W H", error) && p.Positive(1, w, error) && p.Positive(2, h, error);
            if (ok && haveSize)
                ok = p.Fail("size is given twice", error);
            if (ok)
            {
                result.SetSize(w, h);
                haveSize = true;
            }
        }
        else if (key == "wall" || key == "box")
        {
            const bool box = key == "box";
            double x1, y1, x2, y2;
            SurfaceColour colour;
            StripePattern stripes;
            bool striped = false;
            ok = p.Expect(4, 5,
                          box ? "box X1 Y1 X2 Y2 [white|dark] [stripes WIDTH GREY ...]"
                              : "wall X1 Y1 X2 Y2 [white|dark] [stripes WIDTH GREY ...]",
                          error) &&
                 p.Number(1, x1, error) && p.Number(2, y1, error) && p.Number(3, x2, error) &&
                 p.Number(4, y2, error) && p.Colour(5, colour, error) && p.Stripes(stripes, striped, error);
            if (ok && !box && x1 == x2 && y1 == y2)
                ok = p.Fail("the wall has no length", error);
            if (ok && box && (x1 == x2 || y1 == y2))
                ok = p.Fail("the box has no area", error);
            const int pattern = ok && striped ? result.AddPattern(stripes) : -1;
            if (ok && !box)
                result.AddWall(Wall{Vec2(x1, y1), Vec2(x2, y2), colour, pattern, 0.0});
            if (ok && box)
            {
                // The bands run on round the corners.
                const Vec2 c[4] = {Vec2(x1, y1), Vec2(x2, y1), Vec2(x2, y2), Vec2(x1, y2)};
                double offset = 0.0;
                for (int i = 0; i < 4; ++i)
                {
                    result.AddWall(Wall{c[i], c[(i + 1) % 4], colour, pattern, offset});
                    offset += (c[(i + 1) % 4] - c[i]).Length();
                }
            }
        }
        else if (key == "cylinder")
        {
            double x, y, r;
            SurfaceColour colour;
            StripePattern stripes;
            bool striped = false;
            ok = p.Expect(3, 4, "cylinder X Y R [white|dark] [stripes WIDTH GREY ...]", error) &&
                 p.Number(1, x, error) && p.Number(2, y, error) && p.Positive(3, r, error) &&
                 p.Colour(4, colour, error) && p.Stripes(stripes, striped, error);
            if (ok)
                result.AddCylinder(Cylinder{Vec2(x, y), r, colour, striped ? result.AddPattern(stripes) : -1});
        }
        else if (key == "light")
        {
            double x, y, power = 1.0;
            ok = p.Expect(2, 3, "light X Y [POWER]", error) && p.Number(1, x, error) && p.Number(2, y, error) &&
                 (p.Count() < 3 || p.Number(3, power, error));
            if (ok && (power < 0.0 || power > 100.0))
                ok = p.Fail("light power must lie between 0 and 100 (1 is a 50 W lamp)", error);
            if (ok)
                result.AddLight(Light{Vec2(x, y), power});
        }
        else if (key == "floor")
        {
            double grey;
            ok = p.Expect(1, 1, "floor GREY", error) && p.Grey(1, grey, error);
            if (ok)
                result.SetFloorGrey(grey);
        }
        else if (key == "patch")
        {
            double x1, y1, x2, y2, grey;
            ok = p.Expect(5, 5, "patch X1 Y1 X2 Y2 GREY", error) && p.Number(1, x1, error) &&
                 p.Number(2, y1, error) && p.Number(3, x2, error) && p.Number(4, y2, error) && p.Grey(5, grey, error);
            if (ok)
                result.AddFloorPatch(FloorPatch{Vec2(std::min(x1, x2), std::min(y1, y2)),
                                                Vec2(std::max(x1, x2), std::max(y1, y2)), grey});
        }
        else if (key == "checker")
        {
            double x1, y1, x2, y2;
            FloorPatch patch;
            ok = p.Expect(7, 7, "checker X1 Y1 X2 Y2 SIZE GREY1 GREY2", error) && p.Number(1, x1, error) &&
                 p.Number(2, y1, error) && p.Number(3, x2, error) && p.Number(4, y2, error) &&
                 p.Positive(5, patch.checkerSize, error) && p.Grey(6, patch.grey, error) &&
                 p.Grey(7, patch.checkerGrey, error);
            if (ok)
            {
                patch.min = Vec2(std::min(x1, x2), std::min(y1, y2));
                patch.max = Vec2(std::max(x1, x2), std::max(y1, y2));
                result.AddFloorPatch(patch);
            }
        }
        else if (key == "start")
        {
            double x, y, heading;
            ok = p.Expect(3, 3, "start X Y HEADING", error) && p.Number(1, x, error) && p.Number(2, y, error) &&
                 p.Number(3, heading, error);
            if (ok && haveStart)
                ok = p.Fail("start is given twice", error);
            if (ok)
            {
                Pose start;
                start.position = Vec2(x, y);
                start.heading = std::remainder(heading, 360.0) * PI / 180.0;
                result.SetStart(start);
                haveStart = true;
            }
        }
        else if (key == "robot")
        {
            double x, y, heading;
            RobotPlacement robot;
            ok = p.Expect(3, 5, "robot X Y HEADING [khepera|koala|obstacle] [white|dark]", error) &&
                 p.Number(1, x, error) && p.Number(2, y, error) && p.Number(3, heading, error) &&
                 p.Colour(5, robot.colour, error);
            // An obstacle robot is a Khepera that wanders by itself.
            robot.autonomous = ok && p.Count() >= 4 && tokens[4] == "obstacle";
            if (ok && p.Count() >= 4 && !robot.autonomous && !RobotKindFromName(tokens[4], robot.kind))
                ok = p.Fail("robot \"" + tokens[4] + "\" must be khepera, koala or obstacle", error);
            if (ok)
            {
                robot.start.position = Vec2(x, y);
                robot.start.heading = std::remainder(heading, 360.0) * PI / 180.0;
                result.AddRobot(robot);
            }
        }
        else
        {
            ok = p.Fail("unknown item \"" + key +
                            "\"; expected size, wall, box, cylinder, light, floor, patch, checker, start or robot",
                        error);
        }
        if (!ok)
            return 2;
    }
    if (!haveSize || !haveStart)
    {
        error = "moravel-arena - \"" + sourceName + "\" lacks a " + (haveSize ? "start" : "size") +
                " line; every world needs \"size W H\" and \"start X Y HEADING\".";
        return 3;
    }
    auto outside = [&result](const Vec2& s) {
        return s.x < 0.0 || s.y < 0.0 || s.x > result.GetWidth() || s.y > result.GetHeight();
    };
    if (outside(result.GetStart().position))
    {
        error = "moravel-arena - \"" + sourceName + "\": the start lies outside the size of the arena.";
        return 3;
    }
    for (size_t i = 0; i < result.GetRobots().size(); ++i)
        if (outside(result.GetRobots()[i].start.position))
        {
            error = "moravel-arena - \"" + sourceName + "\": robot " + std::to_string(i + 1) +
                    " starts outside the size of the arena.";
            return 3;
        }
    world = std::move(result);
    return 0;
}

const char* WorldFormatHelp()
{
    return "World file: plain text, one item per line, '#' starts a comment.\n"
           "Lengths in mm, angles in degrees; x to the right, y up, heading 0 along +x,\n"
           "positive headings counter-clockwise.\n"
           "  size W H                       extent of the arena (required)\n"
           "  wall X1 Y1 X2 Y2 [white|dark] [STRIPES]  a wall segment\n"
           "  box X1 Y1 X2 Y2 [white|dark] [STRIPES]   four walls of an axis-aligned rectangle\n"
           "  cylinder X Y R [white|dark] [STRIPES]    a round obstacle of radius R\n"
           "  light X Y [POWER]              a point light, POWER 1 = a 50 W lamp\n"
           "  floor GREY                     floor brightness 0 (black) ... 1 (white)\n"
           "  patch X1 Y1 X2 Y2 GREY         a floor rectangle with its own brightness\n"
           "  checker X1 Y1 X2 Y2 SIZE GREY1 GREY2  a floor rectangle in SIZE mm squares,\n"
           "                                 GREY1 at X1 Y1 alternating with GREY2\n"
           "  start X Y HEADING              the robot's start pose (required)\n"
           "  robot X Y HEADING [KIND] [white|dark]  one more robot (khepera or koala,\n"
           "                                 default khepera), numbered 1, 2, ... after\n"
           "                                 the start's robot 0; each gets its own\n"
           "                                 terminal. KIND obstacle: a Khepera with no\n"
           "                                 terminal that wanders and avoids by itself\n"
           "                                 (the same path for a seed); the colour is\n"
           "                                 how the others' sensors see its body\n"
           "STRIPES = stripes WIDTH GREY [GREY ...]: vertical bands for the cameras, WIDTH mm\n"
           "wide, the greys (0 black ... 1 white, 1 to 16 of them) in turn; on a wall\n"
           "from its first end, round a box from X1 Y1 towards X2 Y1, round a cylinder\n"
           "from its east point counter-clockwise. Infrared sensors see only the colour.\n"
           "Example: box 0 0 800 800 white stripes 40 0.1 0.9\n";
}
