// The epoch pictures of moravel-arena --trace-svg: one SVG per epoch with
// the trajectory the trace records, bounded in size, and a directory of an
// earlier run left alone.
#include <atomic>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dir.h>

#include "arena/epochsvgwriter.h"
#include "arena/tracewriter.h"
#include "lockstepdriver.h"
#include "support/tempdir.h"

namespace
{
// Holds one of each kind of thing the pictures are searched for: walls, a cylinder, a lamp and a
// patch. The robot lines put robot 0 at (500, 400) heading along +x and a second robot, which no
// test drives, at (200, 600).
const char* const WORLD = "size 1000 800\nbox 0 0 1000 800\ncylinder 800 600 25 dark\nlight 900 100\n"
                          "patch 100 100 300 200 0.1\nstart 500 400 0\nrobot 200 600 45\n";

// The points of the polyline with id "trajectory".
std::vector<Vec2> Trajectory(const std::string& svg)
{
    std::vector<Vec2> points;
    // Searches for the points only after the id, so another polyline earlier in the picture is not
    // picked up. If either text is missing the result is empty, which the callers notice by the
    // number of points.
    const size_t line = svg.find("id=\"trajectory\"");
    const size_t start = line == std::string::npos ? line : svg.find("points=\"", line);
    if (start == std::string::npos)
        return points;
    // The 8 is the length of points=" with its quote, so the text cut out runs from the first
    // coordinate to the closing quote.
    const size_t end = svg.find('"', start + 8);
    std::istringstream in(svg.substr(start + 8, end - start - 8));
    std::string pair;
    while (in >> pair)
    {
        const size_t comma = pair.find(',');
        points.push_back(Vec2(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1))));
    }
    return points;
}

// An arena driven in lockstep, with the pictures (and the trace, as the
// reference of where the robot went) watching it.
class RecordedArena : public LockstepDriver
{
public:
    // The base class has built mArena by the time the writers are opened on it. The trace is
    // optional. GoogleTest's fatal assertions can't be used in a constructor, so a failed open is
    // recorded and the null check keeps an empty pointer from being added as an observer.
    explicit RecordedArena(const std::string& picturesDir, const std::string& tracePath = "")
        : LockstepDriver(WORLD)
    {
        std::string error;
        EXPECT_EQ(0, EpochSvgWriter::Open(*mArena, picturesDir, "seed 1", &mStop, mPictures, error)) << error;
        if (mPictures)
            mArena->AddObserver(mPictures.get());
        if (!tracePath.empty())
        {
            EXPECT_EQ(0, TraceWriter::Open(*mArena, tracePath, "seed 1", &mStop, mTrace, error)) << error;
            mArena->AddObserver(mTrace.get());
        }
    }
    // Has to be called before the files are read: the last epoch is not followed by a reset, so
    // this call is what marks its end. The trace is finished only if one was opened.
    void Finish()
    {
        std::string error;
        EXPECT_EQ(0, mPictures->Finish(*mArena, error)) << error;
        if (mTrace)
        {
            EXPECT_EQ(0, mTrace->Finish(error)) << error;
        }
    }
    EpochSvgWriter& Pictures() { return *mPictures; }

private:
    // Both writers get its address, so it is declared before them and destroyed after them.
    std::atomic<bool> mStop{false};
    std::unique_ptr<EpochSvgWriter> mPictures;
    std::unique_ptr<TraceWriter> mTrace;
};

// x and y of robot 0's trace lines of one epoch.
std::vector<Vec2> TracedPath(const wxString& tracePath, int epoch)
{
    std::vector<Vec2> path;
    std::istringstream in(TempDir::Read(tracePath));
    std::string line;
    while (std::getline(in, line))
    {
        // Lines that begin with % are not data.
        if (line.empty() || line[0] == '%')
            continue;
        std::istringstream numbers(line);
        double e, step, time, x, y;
        // Reads the first five columns. The epoch is read as a double like the others and cast
        // back for the comparison; step and time are read only to get to x and y.
        numbers >> e >> step >> time >> x >> y;
        if (static_cast<int>(e) == epoch)
            path.push_back(Vec2(x, y));
    }
    return path;
}

std::vector<std::string> FilesIn(const wxString& dir)
{
    std::vector<std::string> names;
    wxDir listing(dir);
    wxString name;
    for (bool more = listing.GetFirst(&name); more; more = listing.GetNext(&name))
        names.push_back(std::string(name.utf8_str()));
    // A directory lists its entries in no particular order; sorting makes the result comparable
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST(EpochSvgTest, OnePicturePerEpochOfEachRobotWithTheTracedTrajectory)
{
    TempDir dir;
    const wxString pictures = dir.File("pictures");
    const wxString trace = dir.File("trace.txt");
    {
        // The inner block ends the arena and its writers before the files are read.
        RecordedArena arena(std::string(pictures.utf8_str()), std::string(trace.utf8_str()));
        arena.Drive(10, 10, 30); // epoch 1: straight on
        arena.Reset();
        arena.Reset();          // no steps: no epoch, no picture
        arena.Drive(6, 12, 40); // epoch 2: an arc to the left
        arena.Finish();
        // Two epochs of robot 0 and one of robot 1. The second reset comes without a step since
        // the first and must not add a picture.
        EXPECT_EQ(3, arena.Pictures().GetWritten());
    }
    // Robot 1 has no peer and stands through the world's steps: one epoch.
    EXPECT_EQ((std::vector<std::string>{"epoch000001.svg", "epoch000002.svg", "robot1-epoch000001.svg"}),
              FilesIn(pictures));

    const struct
    {
        const char* file;
        int epoch;
        size_t points;
    } epochs[] = {{"epoch000001.svg", 1, 31}, {"epoch000002.svg", 2, 41}};
    // The number of points is the start plus one for each step: 30 + 1 and 40 + 1.
    for (const auto& e : epochs)
    {
        const std::string svg = TempDir::Read(pictures + "/" + e.file);
        EXPECT_EQ(0u, svg.find("<?xml")) << e.file;
        // The search begins 8 characters before the end and the text has 7, so it is found only if
        // the file closes with it; a file cut short fails here.
        EXPECT_NE(std::string::npos, svg.find("</svg>\n", svg.size() - 8)) << e.file;
        EXPECT_NE(std::string::npos, svg.find("epoch " + std::to_string(e.epoch) + " of the Khepera (robot 0)"));
        const std::vector<Vec2> drawn = Trajectory(svg);
        const std::vector<Vec2> traced = TracedPath(trace, e.epoch);
        ASSERT_EQ(e.points, drawn.size()) << e.file << ": the start and every step";
        ASSERT_EQ(drawn.size(), traced.size());
        for (size_t k = 0; k < drawn.size(); ++k)
        {
            // The picture gives coordinates with one decimal, so rounding moves them by up to
            // 0.05; the rest of the tolerance is for floating point.
            EXPECT_NEAR(traced[k].x, drawn[k].x, 0.051) << e.file << " point " << k;
            EXPECT_NEAR(traced[k].y, drawn[k].y, 0.051) << e.file << " point " << k;
        }
    }
    // Epoch 1 went 30 x 8 mm straight along +x, epoch 2 began at the start again.
    const std::vector<Vec2> straight = Trajectory(TempDir::Read(pictures + "/epoch000001.svg"));
    EXPECT_NEAR(500.0, straight.front().x, 1e-9);
    // 10 units are 8 mm per step, so 30 steps lead from 500 to 740.
    EXPECT_NEAR(740.0, straight.back().x, 0.051);
    EXPECT_NEAR(400.0, straight.back().y, 0.051);
    const std::vector<Vec2> arc = Trajectory(TempDir::Read(pictures + "/epoch000002.svg"));
    EXPECT_NEAR(500.0, arc.front().x, 1e-9);
    // The right wheel is the faster one, 12 against 6, so the robot curves towards larger y.
    EXPECT_GT(arc.back().y, 430.0) << "the arc turned left";
    // The world is drawn: walls, the dark cylinder, the lamp, the patch.
    const std::string svg = TempDir::Read(pictures + "/epoch000001.svg");
    EXPECT_NE(std::string::npos, svg.find("<circle cx=\"800.0\" cy=\"600.0\" r=\"25.0\""));
    EXPECT_NE(std::string::npos, svg.find("<circle cx=\"900.0\" cy=\"100.0\""));
    // The world gives the patch by two corners, (100, 100) and (300, 200); the picture needs a
    // width and a height, 200 and 100.
    EXPECT_NE(std::string::npos, svg.find("<rect x=\"100.0\" y=\"100.0\" width=\"200.0\" height=\"100.0\""));
    EXPECT_NE(std::string::npos, svg.find("<line x1=\"0.0\" y1=\"0.0\" x2=\"1000.0\" y2=\"0.0\""));
}

// More than 20000 steps must be thinned to about MAX_POINTS. The lower bound of half of that makes
// sure that the thinning does not throw away too much.
TEST(EpochSvgTest, ALongEpochKeepsABoundedTrajectoryWithItsStartAndEnd)
{
    TempDir dir;
    const wxString pictures = dir.File("pictures");
    {
        RecordedArena arena(std::string(pictures.utf8_str()));
        arena.Drive(-3, 3, 20000); // turning on the spot, then a little way on
        // Three steps of 4 mm take the robot 12 mm from where it had turned. If thinning dropped
        // the newest points, the drawn end would still lie near the start and the last check would
        // fail.
        arena.Drive(5, 5, 3);
        arena.Finish();
    }
    const std::vector<Vec2> drawn = Trajectory(TempDir::Read(pictures + "/epoch000001.svg"));
    EXPECT_LE(drawn.size(), EpochSvgWriter::MAX_POINTS + 1);
    EXPECT_GE(drawn.size(), EpochSvgWriter::MAX_POINTS / 2);
    // Fatal, because front() and back() of an empty vector are undefined.
    ASSERT_FALSE(drawn.empty());
    EXPECT_NEAR(500.0, drawn.front().x, 1e-9);
    EXPECT_NEAR(400.0, drawn.front().y, 1e-9);
    EXPECT_GT(std::fabs(drawn.back().x - 500.0) + std::fabs(drawn.back().y - 400.0), 5.0)
        << "the end where the last steps took it";
}

// Open() creates a missing directory, but not its missing parent. Each refusal must return 1,
// leave no writer and name the directory in quotes, so that the user sees which path was meant.
TEST(EpochSvgTest, ADirectoryIsMadeWhenMissingAndOneWithAnEarlierRunsPicturesIsRefused)
{
    TempDir dir;
    std::unique_ptr<Arena> arena = MakeArena(WORLD);
    std::unique_ptr<EpochSvgWriter> writer;
    std::string error;
    const std::string fresh = std::string(dir.File("fresh").utf8_str());
    EXPECT_EQ(0, EpochSvgWriter::Open(*arena, fresh, "", nullptr, writer, error)) << error;
    EXPECT_TRUE(wxDirExists(fresh));

    const struct
    {
        const char* name;
        std::string dir;
        const char* message;
    } cases[] = {
        {"parent missing", std::string(dir.File("no/such").utf8_str()), "Couldn't create the picture directory"},
        {"a file", std::string(dir.File("plain").utf8_str()), "is not a directory"},
        {"earlier pictures", std::string(dir.File("earlier").utf8_str()), "already holds epoch pictures"},
    };
    // The table above holds only paths, so the file and the directory it speaks of can be made
    // afterwards, as long as this comes before the loop.
    ASSERT_TRUE(TempDir::Write(dir.File("plain"), "x"));
    ASSERT_TRUE(wxMkdir(dir.File("earlier")));
    ASSERT_TRUE(TempDir::Write(dir.File("earlier/epoch000007.svg"), "<svg/>"));
    for (const auto& c : cases)
    {
        // Empties the writer of the successful open, or of the case before, so that the null check
        // speaks for this call alone.
        writer.reset();
        error.clear();
        EXPECT_EQ(1, EpochSvgWriter::Open(*arena, c.dir, "", nullptr, writer, error)) << c.name;
        EXPECT_FALSE(writer) << c.name;
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.name << ": " << error;
        EXPECT_NE(std::string::npos, error.find("\"" + c.dir + "\"")) << c.name << ": " << error;
    }
    // A refusal must also leave the earlier picture as it was.
    EXPECT_EQ("<svg/>", TempDir::Read(dir.File("earlier/epoch000007.svg")));
}
