// The handover of snapshots from the stepping thread to a viewer: only on
// request, the last state once the stepping pauses, trails over the last
// seconds, and a viewer thread that takes snapshots while the world runs.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "arena/snapshotfeed.h"
#include "arena/wheeldrive.h"
#include "arenatesthelpers.h"

namespace
{
// Steps an arena watched by a SnapshotFeed and checks which state Take hands out. A Request is met
// on the stepping side, by the next step or by OnIdle if no step comes, and Take then collects the
// result without waiting for one. Two tests do everything on one thread, so the step captured is
// known exactly; the third lets a second thread ask and take while the first one steps. The feed
// dies before the arena it observes, so it is removed as an observer at the end of each test.
const char* const BIG_WORLD = "size 4000 4000\nbox 0 0 4000 4000\nstart 200 2000 0\nrobot 3000 3000 90\n";

// Sets robot 0's wheel speeds once and then steps by 0.1 s. At 10 units, or 80 mm/s, a step covers
// 8 mm.
void Steps(Arena& arena, int left, int right, int steps)
{
    arena.GetRobot(0).Devices().drive->SetSpeed(left, right);
    for (int i = 0; i < steps; ++i)
        arena.Step(0.1);
}
} // namespace

TEST(SnapshotFeedTest, SnapshotsComeOnlyWhenAskedForAndShowTheLastStateWhenTheWorldPauses)
{
    std::unique_ptr<Arena> arena = MakeArena(BIG_WORLD);
    SnapshotFeed feed(*arena);
    arena->AddObserver(&feed);
    ArenaSnapshot snapshot;
    ASSERT_TRUE(feed.Take(snapshot)) << "the first one is there at once";
    EXPECT_EQ(0, snapshot.steps);
    ASSERT_EQ(2u, snapshot.robots.size());
    EXPECT_EQ("Khepera", snapshot.robots[0].name);
    EXPECT_EQ(8u, snapshot.robots[0].rays.size());

    Steps(*arena, 10, 10, 5);
    EXPECT_FALSE(feed.Take(snapshot)) << "nobody asked";
    feed.Request();
    // The request is met at step 6; steps 7 and 8 do not refresh that snapshot.
    Steps(*arena, 10, 10, 3);
    ASSERT_TRUE(feed.Take(snapshot));
    EXPECT_EQ(6, snapshot.steps) << "taken at the first step after the request";
    EXPECT_FALSE(feed.Take(snapshot)) << "one snapshot per request";

    // The world pauses after more steps: the serving loop's idle call hands over where it stopped.
    feed.Request();
    feed.OnIdle(*arena);
    ASSERT_TRUE(feed.Take(snapshot));
    EXPECT_EQ(8, snapshot.steps);
    // Eight steps of 8 mm from x = 200 lead to 264.
    EXPECT_NEAR(200.0 + 8 * 8.0, snapshot.robots[0].pose.position.x, 1e-6);
    EXPECT_EQ(10, snapshot.robots[0].commandLeft);
    feed.Request();
    feed.OnIdle(*arena);
    EXPECT_FALSE(feed.Take(snapshot)) << "nothing changed since";
    arena->RemoveObserver(&feed);
}

TEST(SnapshotFeedTest, TrailsCoverTheLastSecondsAndStartAgainAtAReset)
{
    std::unique_ptr<Arena> arena = MakeArena(BIG_WORLD);
    SnapshotFeed feed(*arena);
    arena->AddObserver(&feed);
    ArenaSnapshot snapshot;
    Steps(*arena, 10, 10, 300); // 30 s at 80 mm/s
    feed.Request();
    feed.OnIdle(*arena);
    ASSERT_TRUE(feed.Take(snapshot));
    // Refers into snapshot, so it is checked before the next Take fills that again.
    const std::vector<Vec2>& trail = snapshot.robots[0].trail;
    ASSERT_GE(trail.size(), 2u);
    EXPECT_NEAR(200.0 + 300 * 8.0, trail.back().x, 1e-6) << "the trail ends at the robot";
    const double covered = trail.back().x - trail.front().x;
    // 20 s at 80 mm/s are 1600 mm, with one step of 8 mm allowed either way.
    EXPECT_NEAR(SnapshotFeed::TRAIL_SECONDS * 80.0, covered, 8.0 + 1e-6) << "the last 20 s of the path";
    // 200 steps fit into 20 s, so at most 202 points may be kept, however long the run.
    EXPECT_LE(trail.size(), static_cast<size_t>(SnapshotFeed::TRAIL_SECONDS / 0.1) + 2);

    // Puts back robot 0 alone, which is why the other trail must survive.
    arena->ResetPose(0);
    feed.Request();
    feed.OnIdle(*arena);
    ASSERT_TRUE(feed.Take(snapshot));
    EXPECT_EQ(2u, snapshot.robots[0].trail.size()) << "the start, and the robot standing on it";
    EXPECT_NEAR(200.0, snapshot.robots[0].trail.front().x, 1e-9);
    EXPECT_GE(snapshot.robots[1].trail.size(), 2u) << "the other robot's trail goes on";
    arena->RemoveObserver(&feed);
}

TEST(SnapshotFeedTest, AViewerThreadTakesConsistentSnapshotsWhileTheWorldRuns)
{
    std::unique_ptr<Arena> arena = MakeArena(BIG_WORLD);
    SnapshotFeed feed(*arena);
    arena->AddObserver(&feed);
    std::atomic<bool> done{false};
    long taken = 0;
    // Written by the viewer thread without a lock, and read here after the join.
    bool ordered = true, whole = true;
    std::thread viewer([&] {
        ArenaSnapshot snapshot;
        long last = -1;
        while (!done.load())
        {
            feed.Request();
            if (feed.Take(snapshot))
            {
                ++taken;
                // Strictly greater, so being handed the same state twice counts as a failure.
                // Starting from -1 lets step 0 pass.
                ordered = ordered && snapshot.steps > last;
                whole = whole && snapshot.robots.size() == 2 && snapshot.robots[0].rays.size() == 8;
                last = snapshot.steps;
            }
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 200; ++round)
        Steps(*arena, round % 20 - 10, 10, 100);
    done = true;
    viewer.join();
    // The first snapshot is there without a step, so a second one is needed to show that requests
    // are met during the run.
    EXPECT_GT(taken, 1);
    EXPECT_TRUE(ordered) << "every snapshot is newer than the one before";
    EXPECT_TRUE(whole);
    arena->RemoveObserver(&feed);
}
