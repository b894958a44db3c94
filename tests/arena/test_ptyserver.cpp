// The arena's serial line: a real pseudo-terminal served by a real thread.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "arena/firmwaresession.h"
#include "arena/ptyserver.h"
#include "arenatesthelpers.h"
#include "ptyclient.h"
#include "support/tempdir.h"

namespace
{
// Runs a PtyServer on a second thread while the test body plays the host at the slave end of the
// terminal. Start builds the arena and session, opens the server and then starts the thread, so
// the slave path is known before a client asks for it. The thread leaves Serve once mStop is set,
// and Stop joins it. mResult and mError are written by that thread, so the tests read them after
// Stop. The link tests need no thread, since they look at the file system alone.
class PtyServerTest : public ::testing::Test
{
protected:
    void Start(ArenaTiming timing)
    {
        mArena = MakeShippedArena("default.world", ROBOT_KHEPERA, 5);
        mSession = std::make_unique<FirmwareSession>(*mArena, timing, 0.1);
        std::string error;
        ASSERT_EQ(0, mServer.Open(error)) << error;
        mThread = std::thread([this] { mResult = mServer.Serve(*mSession, mStop, mError); });
    }
    // May run twice: a test calls it to read the result, and the destructor calls it again when
    // nothing is left to join.
    void Stop()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }
    // Joins before the members go, because the thread uses them and destroying a joinable
    // std::thread terminates the program.
    ~PtyServerTest() override { Stop(); }

    std::unique_ptr<Arena> mArena;
    std::unique_ptr<FirmwareSession> mSession;
    PtyServer mServer;
    std::atomic<bool> mStop{false};
    std::thread mThread;
    // Starts at -1, so a 0 can only have come from Serve.
    signed char mResult = -1;
    std::string mError;
};

} // namespace

TEST_F(PtyServerTest, AnswersThroughTheSlaveLikeARobot)
{
    Start(TIMING_LOCKSTEP);
    PtyClient client;
    ASSERT_TRUE(client.Open(mServer.GetSlavePath()));
    const std::string reply = client.Exchange("N\n");
    EXPECT_TRUE(IsReadingReply(reply, "n", 8)) << reply;
    // One command in two writes with a pause between them.
    ASSERT_TRUE(client.Send("D,1"));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The two pieces make up "D,10,10", which the reply to E confirms with 10 on both wheels.
    EXPECT_EQ("d\r\n", client.Exchange("0,10\n"));
    EXPECT_EQ("e,10,10\r\n", client.Exchange("E\n"));
    EXPECT_EQ("z,Protocol error\r\n", client.Exchange("Y,1\n"));
    Stop();
    EXPECT_EQ(0, mResult) << mError;
}

TEST_F(PtyServerTest, AFreshConnectionRestartsALockstepWorld)
{
    Start(TIMING_LOCKSTEP);
    std::string firstReading;
    {
        PtyClient client;
        ASSERT_TRUE(client.Open(mServer.GetSlavePath()));
        firstReading = client.Exchange("N\n");
        // 20 units are 160 mm/s, thus 16 mm or 200 pulses in a step of 0.1 s, and five steps make
        // the 1000 read below.
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ("d\r\n", client.Exchange("D,20,20\n"));
        EXPECT_EQ("h,1000,1000\r\n", client.Exchange("H\n"));
    }
    // Leaves the serving thread time to notice that the first client has gone before the next one
    // opens the same terminal.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PtyClient again;
    ASSERT_TRUE(again.Open(mServer.GetSlavePath()));
    EXPECT_EQ("h,0,0\r\n", again.Exchange("H\n"));
    EXPECT_EQ(firstReading, again.Exchange("N\n")) << "the noise restarts with the world";
    EXPECT_EQ(2, mServer.GetConnections());
}

TEST_F(PtyServerTest, RealtimeMovesWithTheWallClock)
{
    Start(TIMING_REALTIME);
    PtyClient client;
    ASSERT_TRUE(client.Open(mServer.GetSlavePath()));
    ASSERT_EQ("d\r\n", client.Exchange("D,10,10\n"));
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ("d\r\n", client.Exchange("D,0,0\n"));
    // Read after the stop command is answered, so a slow machine lengthens the expected path as
    // well. The tolerance of 60 pulses stands for 60 ms.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const std::vector<int> h = ReplyValues(client.Exchange("H\n"));
    ASSERT_EQ(2u, h.size());
    // 10 units are 80 mm/s, 1000 pulses of 0.08 mm per second.
    EXPECT_NEAR(1000.0 * seconds, h[0], 60.0);
    EXPECT_EQ(h[0], h[1]);
}

TEST_F(PtyServerTest, APeerThatNeverReadsCannotHangTheServer)
{
    Start(TIMING_LOCKSTEP);
    PtyClient client;
    ASSERT_TRUE(client.Open(mServer.GetSlavePath()));
    std::string flood;
    for (int i = 0; i < 20000; ++i)
        flood += "N\n";
    // Far more replies than the terminal buffers while nobody reads them.
    const size_t written = client.SendWithin(flood, 1500);
    EXPECT_GT(written, 4096u);
    const auto t0 = std::chrono::steady_clock::now();
    // A server stuck in a write would not get to look at mStop, and the join in here would wait
    // for it.
    Stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(seconds, 3.0);
    EXPECT_EQ(0, mResult) << mError;
}

TEST(PtyServerLinkTest, TheLinkLeadsToTheSlaveAndGoesWithTheServer)
{
    TempDir dir;
    const std::string link = std::string(dir.File("khepera").utf8_str());
    {
        PtyServer server;
        std::string error;
        ASSERT_EQ(0, server.Open(error)) << error;
        ASSERT_EQ(0, server.CreateLink(link, error)) << error;
        char target[256] = {0};
        // readlink adds no terminator; the zeroed array and the byte held back supply it.
        ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
        EXPECT_EQ(server.GetSlavePath(), target);
        PtyClient client;
        EXPECT_TRUE(client.Open(link));
    }
    struct stat st;
    // lstat looks at the link itself, whereas stat would also fail on a link left dangling.
    EXPECT_NE(0, lstat(link.c_str(), &st)) << "the link must be removed";
}

TEST(PtyServerLinkTest, AStaleLinkIsReplacedButAFileIsNot)
{
    TempDir dir;
    const std::string stale = std::string(dir.File("stale").utf8_str());
    const std::string file = std::string(dir.File("file").utf8_str());
    ASSERT_EQ(0, symlink("/dev/pts/does-not-exist", stale.c_str()));
    ASSERT_TRUE(TempDir::Write(dir.File("file"), "keep me"));
    PtyServer server;
    std::string error;
    ASSERT_EQ(0, server.Open(error)) << error;
    EXPECT_EQ(0, server.CreateLink(stale, error)) << error;
    EXPECT_EQ(2, server.CreateLink(file, error));
    EXPECT_NE(std::string::npos, error.find("\"" + file + "\"")) << error;
    EXPECT_EQ("keep me", TempDir::Read(dir.File("file")));
}
