#ifndef MORAVEL_ARENA_EPOCHSVGWRITER_H
#define MORAVEL_ARENA_EPOCHSVGWRITER_H

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "arena/epochtracker.h"
#include "arena/iarenaobserver.h"
#include "arena/world.h"

// The pictures of moravel-arena --trace-svg DIR: one SVG file per epoch of
// each robot (epochs as in EpochTracker, numbered as in the trace), written
// when the epoch ends (at the robot's next reset, and for the last one when
// the arena ends): the world from above, the robot's start (a dashed
// outline), its trajectory (the polyline with id "trajectory", in world
// millimetres) and where it ended, and the other robots where they were
// then. Robot 0's pictures are "epoch000001.svg", ..., robot k's
// "robotk-epoch000001.svg".
//
// A trajectory keeps at most MAX_POINTS points: a longer epoch keeps every
// second, then every fourth step, and so on, and always its end, so a file
// stays small however long the epoch runs. Files are written beside their
// name and renamed when complete. A directory that already holds epoch
// pictures is refused (they would mix with this run's). A write that fails
// ends the pictures: the error is kept and `stop` (when given) is set.
class EpochSvgWriter : public IArenaObserver
{
public:
    static const size_t MAX_POINTS = 4096;

    // Creates `dir` when it is missing (its parent must exist). Codes: 0
    // ready, 1 the directory cannot be used (`error`).
    static signed char Open(const Arena& arena, const std::string& dir, const std::string& description,
                            std::atomic<bool>* stop, std::unique_ptr<EpochSvgWriter>& writer, std::string& error);

    void OnStep(const Arena& arena) override;
    void OnReset(const Arena& arena, int robot) override;

    // Writes the epochs still open. Codes: 0 every picture is complete, 1 one
    // could not be written (`error`, also after an earlier failure).
    signed char Finish(const Arena& arena, std::string& error);
    bool HasFailed() const { return !mError.empty(); }
    const std::string& GetError() const { return mError; }
    long GetWritten() const { return mWritten; }

    // The picture of `epoch` of `robot` in `dir`.
    static std::string PicturePath(const std::string& dir, int robot, long epoch);

private:
    struct Track
    {
        std::vector<Vec2> points;
        long stride = 1;  // keep one step in `stride`
        long skipped = 0; // steps since the last kept one
    };
    EpochSvgWriter(const Arena& arena, const std::string& dir, const std::string& description,
                   std::atomic<bool>* stop);
    void Keep(Track& track, const Vec2& point);
    void WriteEpoch(const Arena& arena, int robot);
    std::string Picture(const Arena& arena, int robot) const;

    const World& mWorld;
    std::string mDir;
    std::string mDescription;
    std::atomic<bool>* mStop;
    EpochTracker mEpochs;
    std::vector<Track> mTracks;
    std::vector<Pose> mLast; // every robot after the last step
    std::string mError;
    long mWritten = 0;
};

#endif
