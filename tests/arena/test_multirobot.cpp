// Several robots in one world: each on its own pseudo-terminal with its own
// firmware, seeing and hitting the others, stepping together in lockstep.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "arena/firmwaresession.h"
#include "arena/lockstepgate.h"
#include "arena/ptyserver.h"
#include "arenatesthelpers.h"
#include "ptyclient.h"

namespace
{
// Two Kheperas 300 mm apart on one line, facing each other, in a large empty box.
const char* const FACING = "size 1000 1000\nbox 0 0 1000 1000\nstart 350 500 0\nrobot 650 500 180 khepera\n";
const double RADIUS = 27.5;

// moravel-arena's serving loop in a thread: one terminal and session per robot.
class TwoRobotServer
{
public:
    explicit TwoRobotServer(const std::string& world)
    {
        mArena = MakeArena(world);
        if (!mArena)
            return;
        mGate = std::make_unique<LockstepGate>(*mArena, 0.1);
        std::vector<PtyServer*> servers;
        std::vector<FirmwareSession*> sessions;
        for (int i = 0; i < mArena->GetRobotCount(); ++i)
        {
            mServers.push_back(std::make_unique<PtyServer>());
            std::string error;
            EXPECT_EQ(0, mServers.back()->Open(error)) << error;
            mSessions.push_back(std::make_unique<FirmwareSession>(*mArena, TIMING_LOCKSTEP, 0.1, i, mGate.get()));
            servers.push_back(mServers.back().get());
            sessions.push_back(mSessions.back().get());
        }
        mServing = [this, servers, sessions] {
            std::string error;
            mResult = PtyServer::ServeAll(servers, sessions, mGate.get(), mStop, error);
        };
        mThread = std::thread(mServing);
    }
    ~TwoRobotServer() { StopServing(); }
    // Runs `read` on the arena while the serving loop is stopped: joining
    // its thread orders everything it wrote before the reads. Only between
    // steps, while no robot waits for its reply.
    template <class Read>
    void Inspect(Read read)
    {
        StopServing();
        read(*mArena);
        mStop = false;
        mThread = std::thread(mServing);
    }
    const std::string& Path(int robot) const { return mServers[robot]->GetSlavePath(); }
    int RobotCount() const { return mArena->GetRobotCount(); }
    signed char Result() const { return mResult; }

private:
    void StopServing()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }

    std::unique_ptr<Arena> mArena;
    std::unique_ptr<LockstepGate> mGate;
    std::vector<std::unique_ptr<PtyServer>> mServers;
    std::vector<std::unique_ptr<FirmwareSession>> mSessions;
    std::atomic<bool> mStop{false};
    std::function<void()> mServing;
    std::thread mThread;
    signed char mResult = -1;
};
} // namespace

TEST(MultiRobotWorld, TwoRobotsDrivingAtEachOtherMeetAndStopAtEachOther)
{
    TwoRobotServer server(FACING);
    ASSERT_EQ(2, server.RobotCount());
    PtyClient a, b;
    ASSERT_TRUE(a.Open(server.Path(0)));
    ASSERT_TRUE(b.Open(server.Path(1)));
    // Each line has its own firmware: the LEDs and the counters are per robot.
    ASSERT_EQ("l\r\n", a.Exchange("L,0,1\n"));
    ASSERT_EQ("g\r\n", b.Exchange("G,5,5\n"));
    EXPECT_EQ("h,0,0\r\n", a.Exchange("H\n"));
    EXPECT_EQ("h,5,5\r\n", b.Exchange("H\n"));

    // The first D waits for the other robot's: no reply until the world steps.
    ASSERT_TRUE(a.Send("D,20,20\n"));
    EXPECT_EQ("", a.ReadLine(200)) << "robot 0 was answered before robot 1 sent its command";
    ASSERT_TRUE(b.Send("D,20,20\n"));
    EXPECT_EQ("d\r\n", a.ReadLine());
    EXPECT_EQ("d\r\n", b.ReadLine());
    server.Inspect([](Arena& arena) { EXPECT_EQ(1, arena.GetSteps()); });

    // 160 mm/s each: the 245 mm between the bodies close within a second.
    int stoppedAt = -1;
    for (int step = 0; step < 30 && stoppedAt < 0; ++step)
    {
        ASSERT_TRUE(a.Send("D,20,20\n") && b.Send("D,20,20\n"));
        ASSERT_EQ("d\r\n", a.ReadLine());
        ASSERT_EQ("d\r\n", b.ReadLine());
        if (a.Exchange("E\n") == "e,0,0\r\n" && b.Exchange("E\n") == "e,0,0\r\n")
            stoppedAt = step;
    }
    ASSERT_GE(stoppedAt, 0) << "the robots never stopped";
    EXPECT_GT(stoppedAt, 5) << "they stopped before they could have met";

    Vec2 p0, p1;
    server.Inspect([&](Arena& arena) {
        p0 = arena.GetRobot(0).GetPose().position;
        p1 = arena.GetRobot(1).GetPose().position;
    });
    EXPECT_NEAR(2 * RADIUS, (p1 - p0).Length(), 0.5) << "they stop touching, neither passing into the other";
    EXPECT_NEAR(500.0, p0.y, 1e-6);
    EXPECT_LT(p0.x, p1.x);
    // Each sees the other right ahead: both front sensors saturate, the rear ones read nothing near.
    for (PtyClient* client : {&a, &b})
    {
        const std::vector<int> ir = ReplyValues(client->Exchange("N\n"));
        ASSERT_EQ(8u, ir.size());
        EXPECT_EQ(1023, ir[2]);
        EXPECT_EQ(1023, ir[3]);
        EXPECT_LT(ir[6], 100);
        EXPECT_LT(ir[7], 100);
    }
}

TEST(MultiRobotWorld, ARobotWithoutAPeerDoesNotHoldTheOthersUp)
{
    TwoRobotServer server(FACING);
    PtyClient a;
    ASSERT_TRUE(a.Open(server.Path(0)));
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ("d\r\n", a.Exchange("D,10,10\n"));
    server.Inspect([](Arena& arena) {
        EXPECT_EQ(3, arena.GetSteps());
        // The robot nobody drives stands where it started.
        EXPECT_NEAR(650.0, arena.GetRobot(1).GetPose().position.x, 1e-9);
    });

    // A peer that goes away while the other waits releases it.
    {
        PtyClient b;
        ASSERT_TRUE(b.Open(server.Path(1)));
        ASSERT_EQ("h,0,0\r\n", b.Exchange("H\n"));
        ASSERT_TRUE(a.Send("D,10,10\n"));
        EXPECT_EQ("", a.ReadLine(200));
    }
    EXPECT_EQ("d\r\n", a.ReadLine());

    // A peer that stays connected but silent holds the others up for about a second only.
    PtyClient b;
    ASSERT_TRUE(b.Open(server.Path(1)));
    ASSERT_EQ("h,0,0\r\n", b.Exchange("H\n"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ("d\r\n", a.Exchange("D,10,10\n"));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(waited, 0.9);
    server.Inspect([](Arena& arena) { EXPECT_EQ(5, arena.GetSteps()); });
}

TEST(MultiRobotWorld, RobotLinesAreReadAndRefusedWhereTheyCannotStand)
{
    World world;
    std::string error;
    ASSERT_EQ(0, WorldLoader::Parse("size 800 800\nstart 100 100 0\nrobot 300 300 90\nrobot 500 500 -90 koala\n", "w",
                                    world, error))
        << error;
    ASSERT_EQ(2u, world.GetRobots().size());
    EXPECT_EQ(ROBOT_KHEPERA, world.GetRobots()[0].kind);
    EXPECT_EQ(ROBOT_KOALA, world.GetRobots()[1].kind);
    std::unique_ptr<Arena> arena;
    ASSERT_EQ(0, Arena::Create(world, "w", ROBOT_KHEPERA, 1, arena, error)) << error;
    EXPECT_EQ(3, arena->GetRobotCount());
    EXPECT_EQ("Koala", arena->GetRobot(2).GetBody().name);

    EXPECT_EQ(2, WorldLoader::Parse("size 800 800\nstart 100 100 0\nrobot 1 1 0 dog\n", "w", world, error));
    EXPECT_NE(std::string::npos, error.find("must be khepera or koala")) << error;
    EXPECT_EQ(3, WorldLoader::Parse("size 800 800\nstart 100 100 0\nrobot 900 1 0\n", "w", world, error));
    EXPECT_NE(std::string::npos, error.find("robot 1 starts outside")) << error;

    ASSERT_EQ(0, WorldLoader::Parse("size 800 800\nstart 100 100 0\nrobot 130 100 0\n", "w", world, error));
    EXPECT_EQ(3, Arena::Create(world, "w", ROBOT_KHEPERA, 1, arena, error));
    EXPECT_NE(std::string::npos, error.find("overlaps robot 0")) << error;
}
