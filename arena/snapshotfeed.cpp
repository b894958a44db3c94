/*
 * Records a trail of recent positions per robot and publishes arena snapshots on demand. Steps and
 * resets extend the trails and mark the state as changed; if a request is pending, Publish builds
 * a snapshot in a private buffer and swaps it into the shared slot, from which Take swaps it out.
 * The lock covers only that slot and its fresh flag, so the trails and the private buffer must
 * stay with the stepping thread.
 */
#include "arena/snapshotfeed.h"

#include <utility>

#include "arena/arena.h"

SnapshotFeed::SnapshotFeed(const Arena& arena) : mTrails(static_cast<size_t>(arena.GetRobotCount()))
{
    for (int i = 0; i < arena.GetRobotCount(); ++i)
        Record(arena, i);
    Publish(arena);
}

void SnapshotFeed::Record(const Arena& arena, int robot)
{
    std::deque<TrailPoint>& trail = mTrails[static_cast<size_t>(robot)];
    const double now = arena.GetTime();
    if (!trail.empty() && now - trail.back().time < TRAIL_SPACING)
        return;
    trail.push_back(TrailPoint{arena.GetRobot(robot).GetPose().position, now});
    // The newest point stays even when it is the only one.
    while (trail.size() > 1 && now - trail.front().time > TRAIL_SECONDS)
        trail.pop_front();
}

void SnapshotFeed::OnStep(const Arena& arena)
{
    for (int i = 0; i < arena.GetRobotCount(); ++i)
        Record(arena, i);
    mChanged = true;
    if (mWanted.load(std::memory_order_relaxed))
        Publish(arena);
}

void SnapshotFeed::OnIdle(const Arena& arena)
{
    if (mChanged && mWanted.load(std::memory_order_relaxed))
        Publish(arena);
}

void SnapshotFeed::OnReset(const Arena& arena, int robot)
{
    if (robot < 0 || robot >= static_cast<int>(mTrails.size()))
        return;
    // Emptied first, so that Record's spacing test can't turn down the new start.
    mTrails[static_cast<size_t>(robot)].clear();
    Record(arena, robot);
    mChanged = true;
    if (mWanted.load(std::memory_order_relaxed))
        Publish(arena);
}

void SnapshotFeed::Publish(const Arena& arena)
{
    // Cleared before the snapshot is built: a request that arrives meanwhile stays pending instead
    // of being wiped out.
    mWanted.store(false, std::memory_order_relaxed);
    mChanged = false;
    TakeSnapshot(arena, mBuilding);
    for (size_t i = 0; i < mBuilding.robots.size() && i < mTrails.size(); ++i)
    {
        std::vector<Vec2>& trail = mBuilding.robots[i].trail;
        for (const TrailPoint& p : mTrails[i])
            trail.push_back(p.position);
        // Record may have skipped the current position, so it is added to join the trail to the
        // robot.
        trail.push_back(mBuilding.robots[i].pose.position);
    }
    std::lock_guard<std::mutex> hold(mLock);
    // A snapshot nobody took is replaced, and its storage comes back for the next build.
    std::swap(mReady, mBuilding);
    mFresh = true;
}

bool SnapshotFeed::Take(ArenaSnapshot& out)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (!mFresh)
        return false;
    std::swap(out, mReady);
    mFresh = false;
    return true;
}
