// moravel-arena --view as a user starts it: the window on the display, the
// robot served on its terminal at the same time, and both ending together,
// whether the arena is told to stop or the window is closed.
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "arena/arenaprocess.h"
#include "arena/ptyclient.h"
#include "support/guitest.h"
#include "support/tempdir.h"
#include "support/windowmanager.h"

namespace
{
const char* const WORLD = "size 400 400\nbox 0 0 400 400\ncylinder 100 300 20\nstart 200 200 90\n";

// The arena with its window on a world of its own, linked in a temporary directory.
class ViewedArena
{
public:
    ViewedArena()
        : mWorld(std::string(mDir.File("view.world").utf8_str())), mLink(std::string(mDir.File("khepera").utf8_str()))
    {
        TempDir::Write(mDir.File("view.world"), WORLD);
        mProcess = std::make_unique<ArenaProcess>(
            std::vector<std::string>{"--view", "--mode", "lockstep", "--world", mWorld, "--link", mLink});
    }
    ArenaProcess& Process() { return *mProcess; }
    const std::string& Link() const { return mLink; }
    // The window's X id, once it is on the screen (0 when it did not come).
    unsigned long Window()
    {
        unsigned long id = 0;
        PumpEventsUntil([&] { return (id = FindTopLevelWindow("moravel-arena - " + wxString::FromUTF8(mWorld))) != 0; },
                        10000);
        return id;
    }
    bool LinkExists() const
    {
        struct stat st;
        return lstat(mLink.c_str(), &st) == 0;
    }

private:
    TempDir mDir;
    std::string mWorld;
    std::string mLink;
    std::unique_ptr<ArenaProcess> mProcess;
};
} // namespace

TEST(ArenaViewProgramTest, ShowsItsWindowWhileServingTheRobotAndEndsCleanlyOnSigterm)
{
    ViewedArena arena;
    EXPECT_NE(std::string::npos, arena.Process().OutLine(10000).find("moravel-arena: Khepera on /dev/pts/"));
    EXPECT_NE(0ul, arena.Window());
    {
        PtyClient client;
        ASSERT_TRUE(client.Open(arena.Link()));
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ("d\r\n", client.Exchange("D,10,10\n")) << "step " << i;
    }
    arena.Process().Signal(SIGTERM);
    EXPECT_EQ(0, arena.Process().Wait(10000));
    EXPECT_FALSE(arena.LinkExists()) << "the link is removed at the end";
}

TEST(ArenaViewProgramTest, ClosingTheWindowEndsTheArena)
{
    TestWindowManager manager;
    ASSERT_TRUE(manager.IsRunning());
    ViewedArena arena;
    const unsigned long window = arena.Window();
    ASSERT_NE(0ul, window);
    ASSERT_TRUE(SendCloseRequest(window));
    EXPECT_EQ(0, arena.Process().Wait(10000));
    EXPECT_FALSE(arena.LinkExists());
}
