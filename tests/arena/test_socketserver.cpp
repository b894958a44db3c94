// The board's TCP line: loopback only, one client at a time, FF FF closes,
// a fresh client in lockstep sees the same run.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "arena/boardsession.h"
#include "arena/lineserver.h"
#include "arena/socketserver.h"
#include "arenatesthelpers.h"
#include "socketclient.h"

namespace
{
// Puts a BoardSession behind a SocketServer on the loopback interface and lets ServeLines run both
// on a second thread, while the tests connect as clients. SetUp opens port 0, which makes the
// system choose a free port, and sets the notice and the robot name before the thread starts. The
// notices and counters belong to the serving thread, so a test calls Finish before it reads them.
// The last test opens two servers without serving, to collide on a port.
const char* const BOX = "size 600 600\nbox 0 0 600 600 white stripes 30 0.2 0.8\nstart 300 300 0\n";

// A board on a free loopback port, served in a thread until the test ends.
class SocketServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mArena = MakeArena(BOX);
        mSession.reset(new BoardSession(*mArena, TIMING_LOCKSTEP, 0.1));
        std::string error;
        ASSERT_EQ(0, mServer.Open(0, error)) << error;
        ASSERT_NE(0, mServer.GetPort());
        // The callback runs during serving and appends to mNotices without a lock.
        mServer.SetNotice([this](const std::string& text) { mNotices += text + "\n"; });
        mServer.SetRobotName("the board of Khepera");
        mThread = std::thread([this] {
            std::string error;
            ServeLines({&mServer}, {mSession.get()}, nullptr, mStop, error);
        });
    }
    // Does no harm when run again after Finish, since a joined thread is no longer joinable.
    void TearDown() override
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }
    // Stops serving, so that the test may look at the server and the session.
    void Finish() { TearDown(); }

    std::unique_ptr<Arena> mArena;
    std::unique_ptr<BoardSession> mSession;
    SocketServer mServer;
    std::string mNotices;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// The length is given because the packet holds a zero byte, at which a plain C string would end.
const std::string CONNECTION_TEST("\xFF\x00", 2);
const std::string TSL3301("\x10\x00", 2);
const std::string MOTORS("\x30\x02\x0A\x0A", 4);
const std::string END("\xFF\xFF", 2);
} // namespace

TEST_F(SocketServerTest, AnswersTheBoardsPacketsAndRefusesASecondClient)
{
    SocketClient first, second;
    ASSERT_TRUE(first.Connect(mServer.GetPort()));
    ASSERT_TRUE(first.Send(CONNECTION_TEST));
    EXPECT_EQ(CONNECTION_TEST, first.Read(2));
    // The system completes a TCP connection before the server decides about it, so a refusal shows
    // up as a close and not as a failed connect.
    ASSERT_TRUE(second.Connect(mServer.GetPort())) << "the connection is taken, then closed";
    EXPECT_TRUE(second.ClosedByPeer());
    // The first client is served on as before.
    ASSERT_TRUE(first.Send(TSL3301));
    EXPECT_EQ(27u, first.Read(27).size());
    first.Close();
    // Once it has gone, the next one is welcome.
    SocketClient third;
    ASSERT_TRUE(third.Connect(mServer.GetPort()));
    ASSERT_TRUE(third.Send(CONNECTION_TEST));
    EXPECT_EQ(CONNECTION_TEST, third.Read(2));
    third.Close();
    // Joins the thread, so that the counters and notices are final.
    Finish();
    EXPECT_EQ(1, mServer.GetRefused());
    // The first and the third client count; the refused one appears in the other counter.
    EXPECT_EQ(2, mServer.GetConnections());
    EXPECT_NE(std::string::npos,
              mNotices.find("moravel-arena - Refused a second connection to the board of Khepera on 127.0.0.1:" +
                            std::to_string(mServer.GetPort())))
        << mNotices;
    EXPECT_NE(std::string::npos, mNotices.find("it serves one client at a time")) << mNotices;
}

TEST_F(SocketServerTest, EndOfConnectionClosesItAndAFreshClientSeesTheSameRun)
{
    std::string firstRun, secondRun;
    // Both rounds send the same packets, so a difference in the bytes could only come from the
    // world's state or its noise.
    for (std::string* run : {&firstRun, &secondRun})
    {
        SocketClient client;
        ASSERT_TRUE(client.Connect(mServer.GetPort()));
        for (int i = 0; i < 5; ++i)
        {
            ASSERT_TRUE(client.Send(MOTORS));
            *run += client.Read(2);
            ASSERT_TRUE(client.Send(TSL3301));
            *run += client.Read(27);
        }
        ASSERT_TRUE(client.Send(END));
        EXPECT_TRUE(client.ClosedByPeer()) << "FF FF ends the connection";
    }
    // A round yields 2 bytes for the motors and 27 for the camera, 29 in all, so short reads
    // cannot pass as equal runs.
    EXPECT_EQ(5u * 29u, firstRun.size());
    EXPECT_EQ(firstRun, secondRun) << "in lockstep every connection starts the world afresh";
}

TEST(SocketServerOpenTest, APortInUseIsRefusedWithAnExplanation)
{
    SocketServer first, second;
    std::string error;
    ASSERT_EQ(0, first.Open(0, error)) << error;
    // The first server still holds its port here, so the second attempt must fail.
    EXPECT_EQ(1, second.Open(first.GetPort(), error));
    EXPECT_NE(std::string::npos, error.find("Couldn't listen on 127.0.0.1:" + std::to_string(first.GetPort())))
        << error;
    EXPECT_NE(std::string::npos, error.find("--board-port")) << error;
}
