// The moravel-arena program itself: its start line, its link, its clean end.
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "arenaprocess.h"
#include "arenatesthelpers.h"
#include "ptyclient.h"
#include "support/tempdir.h"


TEST(ArenaProgramTest, PrintsItsTerminalServesItAndEndsCleanlyOnSigterm)
{
    TempDir dir;
    const std::string link = std::string(dir.File("khepera").utf8_str());
    ArenaProcess arena({"--mode", "lockstep", "--seed", "3", "--link", link, "--world", "corridor"});
    const std::string first = arena.OutLine();
    ASSERT_TRUE(IsNumbered(first, "moravel-arena: Khepera on /dev/pts/", "\n")) << first;
    EXPECT_EQ("moravel-arena: linked as " + link + "\n", arena.OutLine());
    {
        PtyClient client;
        ASSERT_TRUE(client.Open(link));
        EXPECT_TRUE(IsReadingReply(client.Exchange("N\n"), "n", 8));
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ("d\r\n", client.Exchange("D,10,10\n"));
    }
    arena.Signal(SIGTERM);
    EXPECT_EQ(0, arena.Wait());
    EXPECT_EQ("", arena.ReadAll(false)) << "nothing is printed per step";
    struct stat st;
    EXPECT_NE(0, lstat(link.c_str(), &st)) << "the link is removed at the end";
}

TEST(ArenaProgramTest, EveryRobotOfTheWorldGetsItsOwnTerminalAndLink)
{
    TempDir dir;
    const wxString world = dir.File("two.world");
    ASSERT_TRUE(TempDir::Write(world, "size 1000 1000\nbox 0 0 1000 1000\nstart 200 500 0\nrobot 800 500 180 koala\n"));
    const std::string first = std::string(dir.File("first").utf8_str());
    const std::string second = std::string(dir.File("second").utf8_str());
    ArenaProcess arena({"--mode", "lockstep", "--world", std::string(world.utf8_str()), "--link", first, "--link",
                        second});
    EXPECT_TRUE(IsNumbered(arena.OutLine(), "moravel-arena: Khepera on /dev/pts/", "\n"));
    EXPECT_TRUE(IsNumbered(arena.OutLine(), "moravel-arena: Koala 1 on /dev/pts/", "\n"));
    EXPECT_EQ("moravel-arena: linked as " + first + "\n", arena.OutLine());
    EXPECT_EQ("moravel-arena: linked as " + second + "\n", arena.OutLine());
    {
        PtyClient khepera, koala;
        ASSERT_TRUE(khepera.Open(first));
        ASSERT_TRUE(koala.Open(second));
        EXPECT_TRUE(IsReadingReply(khepera.Exchange("N\n"), "n", 8));
        EXPECT_TRUE(IsReadingReply(koala.Exchange("N\n"), "n", 16));
        ASSERT_TRUE(khepera.Send("D,10,10\n") && koala.Send("D,10,10\n"));
        EXPECT_EQ("d\r\n", khepera.ReadLine());
        EXPECT_EQ("d\r\n", koala.ReadLine());
    }
    arena.Signal(SIGTERM);
    EXPECT_EQ(0, arena.Wait());
}

TEST(ArenaProgramTest, AKoalaIsAnnouncedAsSuch)
{
    ArenaProcess arena({"--robot", "koala"});
    EXPECT_TRUE(IsNumbered(arena.OutLine(), "moravel-arena: Koala on /dev/pts/", "\n"));
    arena.Signal(SIGINT);
    EXPECT_EQ(0, arena.Wait());
}

TEST(ArenaProgramTest, HelpDocumentsTheOptionsAndTheWorldFormat)
{
    ArenaProcess arena({"--help"});
    const std::string help = arena.ReadAll(false);
    EXPECT_EQ(0, arena.Wait());
    for (const char* part : {"--robot khepera|koala", "--world FILE", "--seed N", "--mode realtime|lockstep",
                             "--step MS", "--link PATH", "size W H", "cylinder X Y R", "light X Y", "start X Y"})
        EXPECT_NE(std::string::npos, help.find(part)) << part;
}

struct BadStartCase
{
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;
};

class ArenaProgramRefusal : public ::testing::TestWithParam<BadStartCase>
{
};

TEST_P(ArenaProgramRefusal, ExplainsOnStandardErrorAndFails)
{
    const BadStartCase& c = GetParam();
    ArenaProcess arena(c.args);
    const std::string err = arena.ReadAll(true);
    EXPECT_EQ(c.status, arena.Wait());
    EXPECT_NE(std::string::npos, err.find(c.message)) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArenaProgramRefusal,
    ::testing::Values(BadStartCase{"UnknownOption", {"--fast"}, 2, "Unknown option \"--fast\""},
                      BadStartCase{"MissingValue", {"--seed"}, 2, "needs a value"},
                      BadStartCase{"BadSeed", {"--seed", "-1"}, 2, "Seed \"-1\""},
                      BadStartCase{"ZeroStep", {"--step", "0"}, 2, "Step \"0\""},
                      BadStartCase{"BadMode", {"--mode=fast"}, 2, "Unknown mode \"fast\""},
                      BadStartCase{"BadRobot", {"--robot", "rover"}, 2, "Unknown robot \"rover\""},
                      BadStartCase{"MissingWorld", {"--world", "/nonexistent/x.world"}, 1,
                                   "\"/nonexistent/x.world\""},
                      BadStartCase{"KoalaInTheCorridor", {"--robot", "koala", "--world", "corridor"}, 1,
                                   "does not fit"},
                      BadStartCase{"MoreLinksThanRobots", {"--link", "/tmp/a", "--link", "/tmp/b"}, 2,
                                   "2 --link paths for 1 robot"}),
    [](const ::testing::TestParamInfo<BadStartCase>& info) { return std::string(info.param.name); });
