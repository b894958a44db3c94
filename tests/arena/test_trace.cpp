// The trace of moravel-arena --trace: one line per step that follows the
// wheels, epochs split at resets, a file per robot, and write failures that
// stop the arena instead of leaving a short trace behind.
#include <atomic>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arena/tracewriter.h"
#include "lockstepdriver.h"
#include "support/fulldisk.h"
#include "support/tempdir.h"

namespace
{
// Lets a TraceWriter observe a lockstep arena, then reads the file back and compares its columns
// with the motion that the commanded speeds imply. TracedArena joins the two and hands the writer
// a stop flag, which the writer raises when a write fails. Tests that read a trace call Finish
// first, so that they see the complete file with its closing comment. The other tests look at the
// names of the files for further robots, at paths refused on opening and at a disk that fills up
// during the run.
const char* const OPEN_WORLD = "size 2000 2000\nbox 0 0 2000 2000\nstart 1000 1000 90\n";

// One row as read, whatever its length: columns 0 to 7 are epoch, step, time, x, y, heading, left
// and right, and the proximity readings start at 8. A Khepera row therefore has 16 values and a
// Koala row 24.
struct TraceLine
{
    std::vector<double> values; // epoch step time x y heading left right p0 ...
};

struct Trace
{
    std::vector<std::string> comments;
    std::vector<TraceLine> lines;
};

// Reads a trace as numpy.loadtxt(..., comments='%') does: "%" lines are
// comments, every other line a row of numbers.
Trace ReadTrace(const wxString& path)
{
    Trace trace;
    std::istringstream in(TempDir::Read(path));
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line[0] == '%')
        {
            trace.comments.push_back(line);
            continue;
        }
        std::istringstream numbers(line);
        TraceLine row;
        double v;
        while (numbers >> v)
            row.values.push_back(v);
        // The loop above ends at the end of the line as well as at a word that is no number; only
        // the first of these sets eof.
        EXPECT_TRUE(numbers.eof()) << "not a number in \"" << line << "\"";
        trace.lines.push_back(row);
    }
    return trace;
}

// An arena with a lockstep firmware and the trace of `path` watching it.
class TracedArena : public LockstepDriver
{
public:
    // The base class builds mArena before this body runs. If Open fails, mTrace stays empty and no
    // observer is added.
    TracedArena(const std::string& worldText, const std::string& path, RobotKind kind = ROBOT_KHEPERA)
        : LockstepDriver(worldText, kind)
    {
        std::string error;
        EXPECT_EQ(0, TraceWriter::Open(*mArena, path, "world \"test.world\", seed 1", &mStop, mTrace, error))
            << error;
        if (mTrace)
            mArena->AddObserver(mTrace.get());
    }
    // Needs a trace that was opened, since mTrace is used unchecked.
    signed char Finish(std::string& error) { return mTrace->Finish(error); }
    TraceWriter& Writer() { return *mTrace; }
    bool Stopped() const { return mStop.load(); }

private:
    // Declared before mTrace and so destroyed after it, because the writer was given this flag's
    // address.
    std::atomic<bool> mStop{false};
    std::unique_ptr<TraceWriter> mTrace;
};

const double PI = 3.14159265358979323846;
const double KHEPERA_SPEED_UNIT = 8.0; // mm/s
const double KHEPERA_WHEEL_BASE = 53.0;

// A motion and its expected effect per step, worked out from the speed unit and wheel base and not
// taken from the simulation.
struct MotionCase
{
    const char* name;
    int left, right;
    double forwardPerStep;   // mm along the start heading (90 degrees: +y)
    double degreesPerStep;   // counter-clockwise
};

class TraceMotion : public ::testing::TestWithParam<MotionCase>
{
};
} // namespace

// Straight on and turning on the spot: every line is where the commanded
// wheel speeds put the robot after its steps of 100 ms.
TEST_P(TraceMotion, PositionsFollowTheWheelSpeeds)
{
    const MotionCase& c = GetParam();
    TempDir dir;
    const wxString path = dir.File("trace.txt");
    TracedArena arena(OPEN_WORLD, std::string(path.utf8_str()));
    arena.Drive(c.left, c.right, 20);
    std::string error;
    ASSERT_EQ(0, arena.Finish(error)) << error;

    const Trace trace = ReadTrace(path);
    ASSERT_EQ(21u, trace.lines.size()) << "the start and one line per step";
    for (size_t k = 0; k < trace.lines.size(); ++k)
    {
        const std::vector<double>& v = trace.lines[k].values;
        ASSERT_EQ(16u, v.size()) << "epoch step time x y heading left right and 8 proximity readings";
        EXPECT_EQ(1, v[0]);
        EXPECT_EQ(static_cast<double>(k), v[1]);
        EXPECT_NEAR(0.1 * k, v[2], 1e-9);
        // The start heading of 90 degrees points along +y, so x stays the same for both motions.
        EXPECT_NEAR(1000.0, v[3], 2e-3) << "line " << k;
        EXPECT_NEAR(1000.0 + c.forwardPerStep * k, v[4], 2e-3) << "line " << k;
        // Brings the angle into -180 to 180. Turning by about 17.3 degrees a step, the sixth line
        // after the start has 90 + 103.8 = 193.8, which becomes -166.2.
        const double heading = std::remainder(90.0 + c.degreesPerStep * k, 360.0);
        // The difference is wrapped too, so that headings just either side of 180 count as close.
        EXPECT_NEAR(0.0, std::remainder(heading - v[5], 360.0), 2e-3) << "line " << k;
        EXPECT_EQ(k == 0 ? 0 : c.left, v[6]);
        EXPECT_EQ(k == 0 ? 0 : c.right, v[7]);
        for (size_t p = 8; p < 16; ++p)
            EXPECT_TRUE(v[p] >= 0 && v[p] <= 1023);
    }
}

// Straight on at 10 units gives 80 mm/s and 8 mm a step. On the spot the wheels differ by 160
// mm/s, which over the base of 53 mm is 3.02 rad/s, or about 17.3 degrees a step.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceMotion,
    ::testing::Values(MotionCase{"Straight", 10, 10, 10 * KHEPERA_SPEED_UNIT * 0.1, 0.0},
                      MotionCase{"TurnOnTheSpot", -10, 10, 0.0,
                                 20 * KHEPERA_SPEED_UNIT / KHEPERA_WHEEL_BASE * 0.1 * 180.0 / PI}),
    [](const ::testing::TestParamInfo<MotionCase>& info) { return std::string(info.param.name); });

TEST(TraceTest, HeaderNamesTheColumnsAndEachResetStartsANewEpochAtItsStartPose)
{
    TempDir dir;
    const wxString path = dir.File("trace.txt");
    TracedArena arena(OPEN_WORLD, std::string(path.utf8_str()));
    arena.Drive(10, 10, 5);
    arena.Reset();
    arena.Reset(); // a reset straight after a reset: no epoch of its own
    arena.Drive(-5, 5, 3);
    std::string error;
    ASSERT_EQ(0, arena.Finish(error)) << error;

    const Trace trace = ReadTrace(path);
    ASSERT_GE(trace.comments.size(), 4u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(0u, trace.comments.front().rfind("%Log started at ", 0));
    EXPECT_EQ(0u, trace.comments.back().rfind("%Log ended at ", 0));
    bool columns = false;
    for (const std::string& c : trace.comments)
        columns = columns || c == "% Columns: epoch step time x y heading left right p0 p1 p2 p3 p4 p5 p6 p7";
    EXPECT_TRUE(columns);

    // Each epoch has a line for its start: 1 + 5 before the reset and 1 + 3 after it. The doubled
    // reset adds none, so index 6 opens the second epoch.
    ASSERT_EQ(6u + 4u, trace.lines.size());
    const std::vector<double>& second = trace.lines[6].values;
    EXPECT_EQ(2, second[0]) << "the second epoch";
    EXPECT_EQ(0, second[1]);
    EXPECT_EQ(0, second[2]);
    EXPECT_NEAR(1000.0, second[3], 1e-9) << "back at the start";
    EXPECT_NEAR(1000.0, second[4], 1e-9);
    EXPECT_EQ(3, trace.lines.back().values[1]);
    EXPECT_NEAR(0.3, trace.lines.back().values[2], 1e-9) << "time counts from the epoch's start";
}

TEST(TraceTest, EveryRobotHasItsOwnFileWithItsOwnSensors)
{
    TempDir dir;
    const wxString path = dir.File("run.trace.txt");
    TracedArena arena("size 2000 2000\nbox 0 0 2000 2000\nstart 500 1000 0\nrobot 1500 1000 180 koala\n",
                      std::string(path.utf8_str()));
    arena.Drive(10, 10, 4); // robot 1 has no commands and stands
    std::string error;
    ASSERT_EQ(0, arena.Finish(error)) << error;

    const Trace khepera = ReadTrace(path);
    const Trace koala = ReadTrace(dir.File("run.trace.robot1.txt"));
    ASSERT_EQ(5u, khepera.lines.size());
    ASSERT_EQ(5u, koala.lines.size());
    EXPECT_EQ(16u, khepera.lines[0].values.size());
    EXPECT_EQ(8u + 16u, koala.lines[0].values.size());
    EXPECT_NEAR(1500.0, koala.lines.back().values[3], 1e-9);
    // The sign is dropped because 180 and -180 are the same heading.
    EXPECT_NEAR(180.0, std::fabs(koala.lines.back().values[5]), 1e-9);
}

TEST(TraceTest, RobotFilesGoBesideTheTraceBeforeItsExtension)
{
    // Robot 0 keeps the path as given. For the others the number goes before the last dot of the
    // file name, where a dot in a folder name, as in runs.v2, does not count, nor does the one
    // that begins .trace.
    const struct
    {
        const char* trace;
        int robot;
        const char* file;
    } cases[] = {
        {"trace.txt", 0, "trace.txt"},        {"trace.txt", 2, "trace.robot2.txt"},
        {"trace", 1, "trace.robot1"},         {"runs.v2/trace", 1, "runs.v2/trace.robot1"},
        {"dir/.trace", 1, "dir/.trace.robot1"}, {"a.b/c.dat", 3, "a.b/c.robot3.dat"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.file, TraceWriter::RobotPath(c.trace, c.robot)) << c.trace << " robot " << c.robot;
}

TEST(TraceTest, APlaceThatCannotBeWrittenIsRefusedAtOnce)
{
    // The first path fails when the file is created. /dev/full can be opened but fails on writing,
    // so Open has to push out its first lines to notice.
    const struct
    {
        const char* path;
        const char* reason;
    } cases[] = {
        {"/nonexistent-folder/trace.txt", "No such file or directory"},
        {"/dev/full", "No space left on device"},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<Arena> arena = MakeArena(OPEN_WORLD);
        std::unique_ptr<TraceWriter> writer;
        std::string error;
        EXPECT_EQ(1, TraceWriter::Open(*arena, c.path, "", nullptr, writer, error));
        // A refused trace leaves no writer behind that could be added as an observer.
        EXPECT_FALSE(writer);
        EXPECT_NE(std::string::npos, error.find(std::string("the trace \"") + c.path + "\"")) << error;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
    }
}

TEST(TraceTest, ADiskThatRunsFullStopsTheArenaWithTheReason)
{
    FullDisk disk(64);
    if (!disk.Mounted())
        GTEST_SKIP() << "no file system of our own can be mounted here: the arena's writer has no write-failure seam";
    const wxString path = disk.File("trace.txt");
    TracedArena arena(OPEN_WORLD, std::string(path.utf8_str()));
    // Space is taken away after the trace was opened, so that the failure strikes while stepping
    // and not in Open.
    ASSERT_TRUE(disk.LeaveFree(16 * 1024));
    // The bound ends the test even if the flag never rises. A line of 16 numbers takes at least 32
    // bytes, so 16 KB hold at most 512 of them. Turning on the spot keeps the robot clear of the
    // walls.
    for (int i = 0; i < 100000 && !arena.Stopped(); ++i)
        arena.Drive(3, -3, 1);
    EXPECT_TRUE(arena.Stopped()) << "the stop flag is set when a write fails";
    EXPECT_TRUE(arena.Writer().HasFailed());
    std::string error;
    // The failure met during the run is still reported at the end.
    EXPECT_EQ(1, arena.Finish(error));
    EXPECT_NE(std::string::npos, error.find("Couldn't write the trace \"" + std::string(path.utf8_str()) + "\""))
        << error;
    EXPECT_NE(std::string::npos, error.find("No space left on device")) << error;
    EXPECT_NE(std::string::npos, error.find("The arena stops")) << error;
}
