/*
 * Writes a text trace per robot, one line for each arena step, grouped into numbered epochs. Open
 * creates the files with their headers, OnStep and OnReset supply the lines, and Finish ends and
 * closes the files. An epoch's start line is formatted early, at construction or reset, but
 * written only with the epoch's first step, so a reset that no step follows leaves no line. The
 * first file failure is kept as the error, raises the stop flag if there is one, and ends tracing
 * from the next step on.
 */
#include "arena/tracewriter.h"

#include <cmath>
#include <ctime>

#include "arena/arena.h"
#include "arena/irproximitysensor.h"
#include "arena/wheeldrive.h"

namespace
{
const double RAD_TO_DEG = 180.0 / 3.14159265358979323846;
const auto FLUSH_EVERY = std::chrono::seconds(1);
} // namespace

std::string ArenaLogDateLine(const char* what)
{
    const std::time_t now = std::time(nullptr);
    std::tm local;
    char date[128] = "";
    // Without a local time the line goes out with no date.
    if (localtime_r(&now, &local))
        std::strftime(date, sizeof date, "%c", &local);
    return std::string(what) + date + "\n";
}

// Robot 0 keeps the path as given; for the others a tag goes before the extension. For robot 2,
// "run/a.trace" becomes "run/a.robot2.trace", while "v1.2/log" becomes "v1.2/log.robot2".
std::string TraceWriter::RobotPath(const std::string& path, int robot)
{
    if (robot == 0)
        return path;
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    const std::string tag = ".robot" + std::to_string(robot);
    // A dot that starts the name (".trace") or lies in a folder's name is no extension.
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (dot == std::string::npos || dot <= nameStart)
        return path + tag;
    return path.substr(0, dot) + tag + path.substr(dot);
}

TraceWriter::TraceWriter(const Arena& arena, std::atomic<bool>* stop)
    : mEpochs(arena), mStartLines(static_cast<size_t>(arena.GetRobotCount())), mStop(stop),
      mLastFlush(std::chrono::steady_clock::now())
{
    // Start lines must be ready before the first OnStep, since no reset need come before it; the
    // first epoch is number 1.
    for (int i = 0; i < arena.GetRobotCount(); ++i)
        FormatLine(arena, i, 1, 0, 0.0, mStartLines[i]);
}

signed char TraceWriter::Open(const Arena& arena, const std::string& path, const std::string& description,
                              std::atomic<bool>* stop, std::unique_ptr<TraceWriter>& writer, std::string& error)
{
    // Built locally and handed over only when every file has its header, so on failure `writer`
    // keeps what it held.
    std::unique_ptr<TraceWriter> w(new TraceWriter(arena, stop));
    for (int i = 0; i < arena.GetRobotCount(); ++i)
    {
        const ArenaRobot& robot = arena.GetRobot(i);
        auto file = std::make_unique<ArenaFile>();
        if (file->Open(RobotPath(path, i), ArenaFile::IN_PLACE, "the trace", error) != 0)
            return 1;
        std::string header = ArenaLogDateLine("%Log started at ");
        header += "% moravel-arena trace of the " + robot.GetBody().name + " (robot " + std::to_string(i) +
                  "), " + description + "\n";
        header += "% One line per world step; an epoch begins at a reset (0xEE 0xEE, or a fresh connection in "
                  "lockstep mode) with step 0, the start pose.\n";
        header += "% Columns: epoch step time x y heading left right";
        const size_t sensors = robot.Devices().proximity.size();
        for (size_t k = 0; k < sensors; ++k)
            header += " p" + std::to_string(k);
        // With no sensors, sensors - 1 would wrap round to a huge unsigned number, so 0 is printed
        // instead.
        header += "\n% Units: time s since the epoch began; x, y mm; heading degrees (0 along +x, "
                  "counter-clockwise); left, right the commanded wheel speeds in speed units; p0 ... p" +
                  std::to_string(sensors == 0 ? 0 : sensors - 1) + " proximity, 0 far ... 1023 touching\n";
        // The header reaches the disk now: a place that cannot be written is
        // found before the arena starts.
        if (!file->Write(header) || !file->Flush())
        {
            error = file->GetError();
            return 1;
        }
        w->mFiles.push_back(std::move(file));
    }
    writer = std::move(w);
    return 0;
}

// Only the first failure is recorded; later ones, in this file or another, don't replace its
// message.
void TraceWriter::Check(ArenaFile& file)
{
    if (!file.HasFailed() || HasFailed())
        return;
    mError = file.GetError() + " The arena stops: the trace would be incomplete.";
    if (mStop)
        mStop->store(true);
}

// The order of the fields must match the column list that Open writes in the header. Epoch, step
// and time are passed in because start lines are formatted before their epoch's first step.
void TraceWriter::FormatLine(const Arena& arena, int robot, long epoch, long step, double time,
                             std::string& line) const
{
    const ArenaRobot& r = arena.GetRobot(robot);
    const RobotDevices& dev = r.Devices();
    line.clear();
    line += std::to_string(epoch);
    line += ' ';
    line += std::to_string(step);
    line += ' ';
    AppendFixed(line, time, 3);
    line += ' ';
    AppendFixed(line, r.GetPose().position.x, 3);
    line += ' ';
    AppendFixed(line, r.GetPose().position.y, 3);
    line += ' ';
    // A heading of pi / 2 is written as 90.000.
    AppendFixed(line, r.GetPose().heading * RAD_TO_DEG, 3);
    line += ' ';
    // A robot without a drive gets zeros, which keeps the later columns in place.
    line += std::to_string(dev.drive ? dev.drive->GetCommandLeft() : 0);
    line += ' ';
    line += std::to_string(dev.drive ? dev.drive->GetCommandRight() : 0);
    for (const IrProximitySensor* s : dev.proximity)
    {
        line += ' ';
        line += std::to_string(s->GetReading());
    }
    line += '\n';
}

void TraceWriter::OnStep(const Arena& arena)
{
    if (HasFailed())
        return;
    for (int i = 0; i < static_cast<int>(mFiles.size()); ++i)
    {
        ArenaFile& file = *mFiles[i];
        // The tracker is advanced before its epoch, step count and time are read for the line
        // below.
        if (mEpochs.Step(arena, i))
            file.Write(mStartLines[i]); // the epoch's first step: its start comes first
        FormatLine(arena, i, mEpochs.Epoch(i), mEpochs.Steps(i), mEpochs.Time(i), mLine);
        file.Write(mLine);
        // One check covers both writes above.
        Check(file);
    }
    // Real time rather than simulated time, so a fast run doesn't flush at every step. The steady
    // clock is unaffected by changes to the system time. The test runs only on a step, so a paused
    // arena flushes nothing.
    const auto time = std::chrono::steady_clock::now();
    if (time - mLastFlush >= FLUSH_EVERY)
    {
        mLastFlush = time;
        for (auto& file : mFiles)
        {
            file->Flush();
            Check(*file);
        }
    }
}

void TraceWriter::OnReset(const Arena& arena, int robot)
{
    if (robot < 0 || robot >= static_cast<int>(mFiles.size()))
        return;
    // The start line is numbered one past the tracker's current epoch. Two resets with no step
    // between them just overwrite it, so the epoch starts from the later pose.
    mEpochs.Begin(arena, robot);
    // The start as it is now; written with the epoch's first step.
    FormatLine(arena, robot, mEpochs.Epoch(robot) + 1, 0, 0.0, mStartLines[robot]);
}

signed char TraceWriter::Finish(std::string& error)
{
    for (auto& file : mFiles)
    {
        if (!file->IsOpen())
            continue;
        // After a failure the remaining files get no end line but are still closed.
        if (!HasFailed())
            file->Write(ArenaLogDateLine("%Log ended at "));
        std::string closeError;
        file->Close(closeError);
        // Checked again after closing, so that a failed last write still reaches the result.
        Check(*file);
    }
    error = mError;
    return HasFailed() ? 1 : 0;
}
