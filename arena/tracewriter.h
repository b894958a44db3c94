#ifndef MORAVEL_ARENA_TRACEWRITER_H
#define MORAVEL_ARENA_TRACEWRITER_H

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "arena/arenafile.h"
#include "arena/epochtracker.h"
#include "arena/iarenaobserver.h"

// The trace of moravel-arena --trace FILE: one text line per world step and
// robot, which numpy (loadtxt(FILE, comments='%')) and Octave (load) read as
// a matrix. Lines starting with "%" are comments, as in the workbench's
// logs: "%Log started at DATE", a description, the columns and their units,
// and "%Log ended at DATE" at a clean end. Columns:
//
//   epoch step time x y heading left right p0 ... pN
//
// epoch counts the robot's epochs (see EpochTracker) from 1; step and time
// (simulated seconds) count from the epoch's start, whose pose is the line
// with step 0; x and y are millimetres, heading degrees in (-180, 180]
// (0 along +x, counter-clockwise); left and right are the wheel speeds last
// commanded, in speed units; p0 ... pN the proximity readings as the
// robot reports them (8 for a Khepera, 16 for a Koala).
//
// Each robot has its own file, since robots of different kinds have
// different columns: robot 0 writes FILE, robot k "NAME.robotk.EXT" beside
// it (TraceWriter::RobotPath). The files are flushed at least once a
// second. A write that fails ends tracing: the error is kept and `stop`
// (when given) is set, so that the arena ends instead of running on without
// the trace it was asked for.
class TraceWriter : public IArenaObserver
{
public:
    // `description` goes into the header ("world "W", seed 1, lockstep steps of 100 ms").
    // Codes: 0 every file is open and holds its header, 1 a file cannot be written (`error`).
    static signed char Open(const Arena& arena, const std::string& path, const std::string& description,
                            std::atomic<bool>* stop, std::unique_ptr<TraceWriter>& writer, std::string& error);

    void OnStep(const Arena& arena) override;
    void OnReset(const Arena& arena, int robot) override;

    // Writes the end lines and closes the files. Codes: 0 every file is
    // complete, 1 one could not be written (`error`, also after an earlier failure).
    signed char Finish(std::string& error);
    bool HasFailed() const { return !mError.empty(); }
    const std::string& GetError() const { return mError; }

    // The file of robot `robot` for the trace `path`.
    static std::string RobotPath(const std::string& path, int robot);

private:
    TraceWriter(const Arena& arena, std::atomic<bool>* stop);
    void FormatLine(const Arena& arena, int robot, long epoch, long step, double time, std::string& line) const;
    void Check(ArenaFile& file);

    EpochTracker mEpochs;
    std::vector<std::unique_ptr<ArenaFile>> mFiles;
    std::vector<std::string> mStartLines; // each robot's epoch start, until its first step
    std::atomic<bool>* mStop;
    std::string mError;
    std::string mLine;
    std::chrono::steady_clock::time_point mLastFlush;
};

// "%Log started at " / "%Log ended at " and the local date and time, with its "\n".
std::string ArenaLogDateLine(const char* what);

#endif
