/*
 * Records the robots' paths and writes each epoch that had steps as one SVG picture. Open checks
 * the target directory before it creates a writer. From then on OnStep collects track points and
 * the latest poses, OnReset writes the epoch that ended and begins the next, and Finish writes
 * those still open. WriteEpoch names the file, and Picture builds its text from the track, mLast
 * and the epoch data in mEpochs. A failed write is kept in mError and raises the caller's stop
 * flag, if there is one.
 */
#include "arena/epochsvgwriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "arena/arena.h"
#include "arena/arenafile.h"
#include "arena/arenapalette.h"

namespace
{
// Whether `name` is one of the pictures this writer makes.
bool IsEpochPicture(const std::string& name)
{
    const bool svg = name.size() > 4 && name.compare(name.size() - 4, 4, ".svg") == 0;
    // A call of rfind with position 0 tests for a prefix. epoch000003.svg and
    // robot2-epoch000003.svg match, robot2.svg does not. Whatever PicturePath can produce must
    // match here, or Open would miss the pictures of an earlier run.
    return svg && (name.rfind("epoch", 0) == 0 || (name.rfind("robot", 0) == 0 && name.find("-epoch") != std::string::npos));
}

void Number(std::string& out, double value)
{
    AppendFixed(out, value, 1);
}

// `name`="value" for a number in mm, with a blank before.
void Attribute(std::string& out, const char* name, double value)
{
    out += ' ';
    out += name;
    out += "=\"";
    Number(out, value);
    out += '"';
}

void Circle(std::string& out, const Vec2& centre, double radius, const std::string& style)
{
    out += "<circle";
    Attribute(out, "cx", centre.x);
    Attribute(out, "cy", centre.y);
    Attribute(out, "r", radius);
    out += " " + style + "/>\n";
}

void Line(std::string& out, const Vec2& a, const Vec2& b, const std::string& style)
{
    out += "<line";
    Attribute(out, "x1", a.x);
    Attribute(out, "y1", a.y);
    Attribute(out, "x2", b.x);
    Attribute(out, "y2", b.y);
    out += " " + style + "/>\n";
}

std::string Stroke(const Rgb& colour, double width)
{
    std::string s = "stroke=\"" + HexColour(colour) + "\" stroke-width=\"";
    Number(s, width);
    return s + "\"";
}

// Makes text fit for XML content and double-quoted attributes. Control characters other than the
// tab are dropped, line breaks included. The cast to unsigned keeps bytes from 0x80 up, so UTF-8
// text passes unchanged even where char is signed.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
            out += c;
    }
    return out;
}
} // namespace

std::string EpochSvgWriter::PicturePath(const std::string& dir, int robot, long epoch)
{
    char name[64];
    // Robot 0 has the short form: epoch 7 gives epoch000007.svg, and for robot 2
    // robot2-epoch000007.svg. Six digits are a minimum, so names sort by epoch up to 999999 and
    // grow longer after that.
    if (robot == 0)
        std::snprintf(name, sizeof name, "epoch%06ld.svg", epoch);
    else
        std::snprintf(name, sizeof name, "robot%d-epoch%06ld.svg", robot, epoch);
    return dir + "/" + name;
}

EpochSvgWriter::EpochSvgWriter(const Arena& arena, const std::string& dir, const std::string& description,
                               std::atomic<bool>* stop)
    : mWorld(arena.GetWorld()), mDir(dir), mDescription(description), mStop(stop), mEpochs(arena),
      mTracks(static_cast<size_t>(arena.GetRobotCount())), mLast(static_cast<size_t>(arena.GetRobotCount()))
{
    // Picture draws every robot from mLast, so it needs valid poses even before the first step.
    for (int i = 0; i < arena.GetRobotCount(); ++i)
        mLast[i] = arena.GetRobot(i).GetPose();
}

// Returns 0 with `writer` set, or 1 with `error` set and `writer` left as it was.
signed char EpochSvgWriter::Open(const Arena& arena, const std::string& dir, const std::string& description,
                                 std::atomic<bool>* stop, std::unique_ptr<EpochSvgWriter>& writer,
                                 std::string& error)
{
    const std::string quoted = " \"" + dir + "\"";
    struct stat st;
    if (stat(dir.c_str(), &st) != 0)
    {
        // Only a missing directory is created, and only its last level. Any other failure of stat
        // skips mkdir, so the message gives the reason stat had.
        if (errno != ENOENT || mkdir(dir.c_str(), 0777) != 0)
        {
            error = "moravel-arena - Couldn't create the picture directory" + quoted + ": " + std::strerror(errno) +
                    "; give --trace-svg a directory whose parent exists.";
            return 1;
        }
    }
    else if (!S_ISDIR(st.st_mode))
    {
        error = "moravel-arena - The picture directory" + quoted + " is not a directory; give --trace-svg a directory.";
        return 1;
    }
    // Creating files in a directory takes both write and search permission. Asking now reports the
    // problem before the run instead of at the end of the first epoch.
    if (access(dir.c_str(), W_OK | X_OK) != 0)
    {
        error = "moravel-arena - Can't write into the picture directory" + quoted + ": " + std::strerror(errno) + ".";
        return 1;
    }
    DIR* listing = opendir(dir.c_str());
    if (!listing)
    {
        error = "moravel-arena - Couldn't read the picture directory" + quoted + ": " + std::strerror(errno) + ".";
        return 1;
    }
    // File names hold only robot and epoch numbers, so pictures of two runs could not be told
    // apart and might share names. One match settles it.
    bool earlier = false;
    while (dirent* entry = readdir(listing))
        if (IsEpochPicture(entry->d_name))
        {
            earlier = true;
            break;
        }
    closedir(listing);
    if (earlier)
    {
        error = "moravel-arena - The picture directory" + quoted +
                " already holds epoch pictures of an earlier run; give --trace-svg an empty or new directory.";
        return 1;
    }
    writer.reset(new EpochSvgWriter(arena, dir, description, stop));
    return 0;
}

void EpochSvgWriter::Keep(Track& track, const Vec2& point)
{
    // skipped counts the steps since the last kept point: a stride of 1 keeps every step, a stride
    // of 4 every fourth.
    if (++track.skipped < track.stride)
        return;
    track.skipped = 0;
    if (track.points.size() >= MAX_POINTS)
    {
        // Every second point goes, and from now on every second step.
        size_t kept = 0;
        // Thins the track in place, which works because kept never passes i. With a limit of four,
        // say, steps 0 1 2 3 become 0 2, step 4 is added and the next one kept is 6: the spacing
        // stays even and memory bounded however long the epoch lasts.
        for (size_t i = 0; i < track.points.size(); i += 2)
            track.points[kept++] = track.points[i];
        track.points.resize(kept);
        track.stride *= 2;
    }
    track.points.push_back(point);
}

void EpochSvgWriter::OnStep(const Arena& arena)
{
    if (HasFailed())
        return;
    for (int i = 0; i < static_cast<int>(mTracks.size()); ++i)
    {
        Track& track = mTracks[i];
        // A true result starts the track over from the epoch's start position at full resolution;
        // until then the points of the previous epoch stay in place.
        if (mEpochs.Step(arena, i))
        {
            track.points.assign(1, mEpochs.Start(i).position);
            track.stride = 1;
            track.skipped = 0;
        }
        // Stored at every step, also at those Keep leaves out, so the end of the epoch is known
        // exactly.
        mLast[i] = arena.GetRobot(i).GetPose();
        Keep(track, mLast[i].position);
    }
}

void EpochSvgWriter::OnReset(const Arena& arena, int robot)
{
    if (robot < 0 || robot >= static_cast<int>(mTracks.size()))
        return;
    // Must come before the two updates below: the picture takes its end from mLast and its start,
    // number and step count from mEpochs, all of which then move on to the new epoch.
    if (mEpochs.HasSteps(robot) && !HasFailed())
        WriteEpoch(arena, robot);
    mEpochs.Begin(arena, robot);
    mLast[robot] = arena.GetRobot(robot).GetPose();
}

signed char EpochSvgWriter::Finish(const Arena& arena, std::string& error)
{
    // Only the open epochs: a reset wrote each one before.
    for (int i = 0; i < static_cast<int>(mTracks.size()) && !HasFailed(); ++i)
        if (mEpochs.HasSteps(i))
        {
            WriteEpoch(arena, i);
            mEpochs.Begin(arena, i);
        }
    // Set on success too, and it also hands over a failure that happened earlier, in OnReset.
    error = mError;
    return HasFailed() ? 1 : 0;
}

void EpochSvgWriter::WriteEpoch(const Arena& arena, int robot)
{
    Track& track = mTracks[robot];
    // With a stride of 4 the kept points can stop three steps short of the end. The comparison
    // avoids doubling a point that Keep has just stored.
    if (track.points.empty() || track.points.back().x != mLast[robot].position.x ||
        track.points.back().y != mLast[robot].position.y)
        track.points.push_back(mLast[robot].position); // the end, whatever the stride
    ArenaFile file;
    std::string error;
    const std::string path = PicturePath(mDir, robot, mEpochs.Epoch(robot));
    if (file.Open(path, ArenaFile::BESIDE, "the epoch picture", error) == 0)
    {
        file.Write(Picture(arena, robot));
        // Open and Close report into the same string, so the one test below covers both, and a
        // picture counts as written only after a clean close.
        file.Close(error);
    }
    if (!error.empty())
    {
        mError = error + " The arena stops: the pictures would be incomplete.";
        if (mStop)
            mStop->store(true);
        return;
    }
    ++mWritten;
}

std::string EpochSvgWriter::Picture(const Arena& arena, int robot) const
{
    const double w = mWorld.GetWidth(), h = mWorld.GetHeight();
    const double size = std::max(w, h);
    const double margin = size * 0.03, band = size * 0.07;
    const double viewW = w + 2 * margin, viewH = h + 2 * margin + band;
    // A world of 1000 by 500 mm has a margin of 30 and a caption band of 70, so a view of 1060 by
    // 630 and a picture of 800 by about 475 px. The viewBox lets everything below be given in mm.
    const double pixels = 800.0 / std::max(viewW, viewH); // the longer side 800 px
    const double line = size / 300.0;                      // a line about 2.7 px wide

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
    Attribute(svg, "width", viewW * pixels);
    Attribute(svg, "height", viewH * pixels);
    svg += " viewBox=\"0 0 ";
    Number(svg, viewW);
    svg += ' ';
    Number(svg, viewH);
    svg += "\">\n";
    const ArenaRobot& body = arena.GetRobot(robot);
    const std::string who = body.GetBody().name + " (robot " + std::to_string(robot) + ")";
    char summary[160];
    std::snprintf(summary, sizeof summary, "epoch %ld of the %s: %ld steps, ", mEpochs.Epoch(robot), who.c_str(),
                  mEpochs.Steps(robot));
    std::string caption = summary;
    AppendFixed(caption, mEpochs.Time(robot), 1);
    caption += " s";
    svg += "<title>moravel-arena: " + Escaped(caption) + "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"" + HexColour(BackgroundRgb()) + "\"/>\n";
    svg += "<text";
    Attribute(svg, "x", margin);
    Attribute(svg, "y", margin + band * 0.45);
    Attribute(svg, "font-size", band * 0.38);
    svg += " font-family=\"sans-serif\" fill=\"#f0f0f0\">" + Escaped(caption) + "</text>\n";
    svg += "<text";
    Attribute(svg, "x", margin);
    Attribute(svg, "y", margin + band * 0.85);
    Attribute(svg, "font-size", band * 0.26);
    svg += " font-family=\"sans-serif\" fill=\"#b8b8b8\">" + Escaped(mDescription) + "</text>\n";

    // The world in its own millimetres, y upwards.
    svg += "<g transform=\"translate(";
    Number(svg, margin);
    svg += ' ';
    // World y = 0 lands on the lower edge and y = h just below the caption band: for 1000 by 500
    // mm the shift is 30 and 600. The captions stay outside this group, as the flip would mirror
    // them.
    Number(svg, margin + band + h);
    svg += ") scale(1 -1)\">\n";
    svg += "<rect x=\"0\" y=\"0\"";
    Attribute(svg, "width", w);
    Attribute(svg, "height", h);
    svg += " fill=\"" + HexColour(FloorRgb(mWorld.GetFloorGrey())) + "\"/>\n";
    // SVG paints in document order, so whatever is written later covers what came before: patches
    // lie over the floor and under walls, lights and robots.
    for (const FloorPatch& p : mWorld.GetPatches())
    {
        svg += "<rect";
        Attribute(svg, "x", p.min.x);
        Attribute(svg, "y", p.min.y);
        Attribute(svg, "width", p.max.x - p.min.x);
        Attribute(svg, "height", p.max.y - p.min.y);
        svg += " fill=\"" + HexColour(FloorRgb(p.grey)) + "\"/>\n";
    }
    // Walls: a dark edge under the surface's colour, so that white walls
    // show on a light floor. (Striped walls and cylinders get their bands here.)
    for (const Wall& wall : mWorld.GetWalls())
        Line(svg, wall.a, wall.b, Stroke(OutlineRgb(wall.colour), line * 2.2) + " stroke-linecap=\"round\"");
    // A second pass over all walls, so that where two walls meet no outline covers the other's
    // surface. The widths 2.2 and 1.4 leave an edge of 0.4 line on each side.
    for (const Wall& wall : mWorld.GetWalls())
        Line(svg, wall.a, wall.b, Stroke(SurfaceRgb(wall.colour), line * 1.4) + " stroke-linecap=\"round\"");
    for (const Cylinder& c : mWorld.GetCylinders())
        Circle(svg, c.centre, c.radius,
               "fill=\"" + HexColour(SurfaceRgb(c.colour)) + "\" " + Stroke(OutlineRgb(c.colour), line * 0.6));
    // The mark's size follows the world, not the light: a world 1200 mm long gives a radius of 20
    // mm.
    for (const Light& light : mWorld.GetLights())
        Circle(svg, light.position, size / 60.0,
               "fill=\"" + HexColour(LightRgb()) + "\" " + Stroke(Rgb{120, 90, 0}, line * 0.5));

    // The other robots where they were at the end.
    for (int i = 0; i < arena.GetRobotCount(); ++i)
        if (i != robot)
            Circle(svg, mLast[i].position, arena.GetRobot(i).GetBody().radius,
                   "fill=\"" + HexColour(RobotRgb(i)) + "\" fill-opacity=\"0.5\" " + Stroke(RobotRgb(i), line * 0.6));

    const Rgb colour = RobotRgb(robot);
    const double radius = body.GetBody().radius;
    const Pose& start = mEpochs.Start(robot);
    std::string dash = " stroke-dasharray=\"";
    // The dash attribute is left open here; the call below adds its closing quote.
    Number(dash, line * 2);
    Circle(svg, start.position, radius, "fill=\"none\" " + Stroke(colour, line * 0.6) + dash + "\"");
    // From the centre to the rim, to show the heading; the end position gets the same mark in
    // white.
    Line(svg, start.position, start.position + Vec2::FromAngle(start.heading) * radius, Stroke(colour, line * 0.6));
    const std::vector<Vec2>& points = mTracks[robot].points;
    svg += "<polyline id=\"trajectory\" fill=\"none\" " + Stroke(colour, line) +
           " stroke-linejoin=\"round\" points=\"";
    for (size_t i = 0; i < points.size(); ++i)
    {
        // A blank separates the points and a comma the two coordinates, as in "10,20 12,20".
        if (i > 0)
            svg += ' ';
        Number(svg, points[i].x);
        svg += ',';
        Number(svg, points[i].y);
    }
    svg += "\"/>\n";
    // Taken from mLast and not from the arena, where a reset robot may already stand at its new
    // start. Drawn last, so the path does not hide it.
    const Pose& end = mLast[robot];
    Circle(svg, end.position, radius,
           "fill=\"" + HexColour(colour) + "\" fill-opacity=\"0.75\" " + Stroke(Rgb{255, 255, 255}, line * 0.5));
    Line(svg, end.position, end.position + Vec2::FromAngle(end.heading) * radius, Stroke(Rgb{255, 255, 255}, line));
    svg += "</g>\n</svg>\n";
    return svg;
}
