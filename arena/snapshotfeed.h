#ifndef MORAVEL_ARENA_SNAPSHOTFEED_H
#define MORAVEL_ARENA_SNAPSHOTFEED_H

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "arena/arenasnapshot.h"
#include "arena/iarenaobserver.h"

// Hands snapshots of a running arena from the thread that steps it to a
// viewer on another thread, without slowing the stepping down: the viewer
// asks (Request) as often as it redraws, and the stepping thread takes one
// snapshot after its next step or reset, outside any lock, and swaps it in
// under a lock held only for the swap. A step without a request costs a
// relaxed atomic load and the trails' bookkeeping. When the arena stops
// stepping (a lockstep peer pauses), OnIdle from the serving loop hands over
// the last state, so the picture never stays behind the world.
//
// The trails: each robot's positions over the last TRAIL_SECONDS of
// simulated time, one every TRAIL_SPACING seconds at most, cleared when the
// robot is reset (its next epoch starts elsewhere).
class SnapshotFeed : public IArenaObserver
{
public:
    static constexpr double TRAIL_SECONDS = 20.0;
    static constexpr double TRAIL_SPACING = 0.05;

    // The first snapshot is taken at once, from the thread that creates the feed.
    explicit SnapshotFeed(const Arena& arena);

    // Stepping thread.
    void OnStep(const Arena& arena) override;
    void OnReset(const Arena& arena, int robot) override;
    // Between rounds of the serving loop: a requested snapshot of what
    // changed since the last one.
    void OnIdle(const Arena& arena);

    // Viewer thread: asks for a fresh snapshot.
    void Request() { mWanted.store(true, std::memory_order_relaxed); }
    // The newest snapshot handed over since the last Take, into `out`
    // (whose storage is reused); false when none came.
    bool Take(ArenaSnapshot& out);

private:
    struct TrailPoint
    {
        Vec2 position;
        double time;
    };
    void Record(const Arena& arena, int robot);
    void Publish(const Arena& arena);

    std::atomic<bool> mWanted{false};
    std::mutex mLock;
    ArenaSnapshot mReady; // handed over, guarded by mLock
    bool mFresh = false;  // guarded by mLock
    // The stepping thread's own.
    bool mChanged = false; // stepped or reset since the last snapshot
    ArenaSnapshot mBuilding;
    std::vector<std::deque<TrailPoint>> mTrails;
};

#endif
