// The moravel-arena program itself: its start line, its link, its clean end.
#include <chrono>
#include <csignal>
#include <sstream>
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
#include "socketclient.h"
#include "support/fulldisk.h"
#include "support/tempdir.h"


// Runs the arena program as a separate process and checks what its user can see: the lines it
// prints, the terminals, links and port it serves, the files it writes and its exit status. A
// typical test builds an ArenaProcess, reads the start lines in the order they are printed, talks
// to the robot or board through a PtyClient or SocketClient, sends a signal and waits for the exit
// status. Reading the start lines first also makes sure that a link or port has been announced
// before a client uses it. Refused starts are rows of BadStartCase, which share one test body that
// sends no signal, because the program has to end by itself.
TEST(ArenaProgramTest, PrintsItsTerminalServesItAndEndsCleanlyOnSigterm)
{
    TempDir dir;
    const std::string link = std::string(dir.File("khepera").utf8_str());
    ArenaProcess arena({"--mode", "lockstep", "--seed", "3", "--link", link, "--world", "corridor"});
    const std::string first = arena.OutLine();
    ASSERT_TRUE(IsNumbered(first, "moravel-arena: Khepera on /dev/pts/", "\n")) << first;
    EXPECT_EQ("moravel-arena: linked as " + link + "\n", arena.OutLine());
    {
        // The inner scope ends the client's life before the signal is sent, so the program is
        // stopped with nobody connected.
        PtyClient client;
        ASSERT_TRUE(client.Open(link));
        EXPECT_TRUE(IsReadingReply(client.Exchange("N\n"), "n", 8));
        // Fifty commands, each answered before the next is sent, give any output per step the
        // chance to show up in the ReadAll below.
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ("d\r\n", client.Exchange("D,10,10\n"));
    }
    arena.Signal(SIGTERM);
    EXPECT_EQ(0, arena.Wait());
    // The two start lines were already taken by OutLine, so an empty rest means that nothing else
    // went to standard output.
    EXPECT_EQ("", arena.ReadAll(false)) << "nothing is printed per step";
    struct stat st;
    // lstat looks at the link itself. stat would follow it and also fail on a leftover link whose
    // terminal is gone, so it could not tell a removed link from a dangling one.
    EXPECT_NE(0, lstat(link.c_str(), &st)) << "the link is removed at the end";
}

TEST(ArenaProgramTest, EveryRobotOfTheWorldGetsItsOwnTerminalAndLink)
{
    TempDir dir;
    const wxString world = dir.File("two.world");
    ASSERT_TRUE(TempDir::Write(world, "size 1000 1000\nbox 0 0 1000 1000\nstart 200 500 0\nrobot 800 500 180 koala\n"));
    const std::string first = std::string(dir.File("first").utf8_str());
    const std::string second = std::string(dir.File("second").utf8_str());
    // The links go to the robots in the order of the world file: the first to the robot of the
    // start line, the second to the robot line.
    ArenaProcess arena({"--mode", "lockstep", "--world", std::string(world.utf8_str()), "--link", first, "--link",
                        second});
    EXPECT_TRUE(IsNumbered(arena.OutLine(), "moravel-arena: Khepera on /dev/pts/", "\n"));
    // The number is the robot's index counted from 0, and the first robot is announced without
    // one, so the second robot is "Koala 1".
    EXPECT_TRUE(IsNumbered(arena.OutLine(), "moravel-arena: Koala 1 on /dev/pts/", "\n"));
    EXPECT_EQ("moravel-arena: linked as " + first + "\n", arena.OutLine());
    EXPECT_EQ("moravel-arena: linked as " + second + "\n", arena.OutLine());
    {
        PtyClient khepera, koala;
        ASSERT_TRUE(khepera.Open(first));
        ASSERT_TRUE(koala.Open(second));
        EXPECT_TRUE(IsReadingReply(khepera.Exchange("N\n"), "n", 8));
        // The number of values tells the robots apart, 8 for the Khepera and 16 for the Koala, so
        // swapped links would fail here.
        EXPECT_TRUE(IsReadingReply(koala.Exchange("N\n"), "n", 16));
        // Both commands are sent before either reply is read, so the test does not rely on one
        // robot being answered while the other still has no command.
        ASSERT_TRUE(khepera.Send("D,10,10\n") && koala.Send("D,10,10\n"));
        EXPECT_EQ("d\r\n", khepera.ReadLine());
        EXPECT_EQ("d\r\n", koala.ReadLine());
    }
    arena.Signal(SIGTERM);
    EXPECT_EQ(0, arena.Wait());
}

// The extension board on a free loopback port and, for a second robot, on a
// linked terminal; each answers the board's packets.
TEST(ArenaProgramTest, TheBoardIsServedOnALoopbackPortAndOnATerminal)
{
    TempDir dir;
    const wxString world = dir.File("two.world");
    ASSERT_TRUE(TempDir::Write(world, "size 1000 1000\nbox 0 0 1000 1000\nstart 200 500 0\nrobot 800 500 180\n"));
    const std::string link = std::string(dir.File("board").utf8_str());
    // Port 0 asks for any free port, which keeps parallel runs from colliding; the number really
    // used has to be read from the start line. The port serves the first robot's board and the
    // link the second's.
    ArenaProcess arena({"--mode", "lockstep", "--world", std::string(world.utf8_str()), "--board-port", "0",
                        "--board-link", link});
    const std::string first = arena.OutLine();
    ASSERT_TRUE(IsNumbered(first, "moravel-arena: Khepera board on 127.0.0.1:", "\n")) << first;
    EXPECT_TRUE(IsNumbered(arena.OutLine(), "moravel-arena: Khepera 1 board on /dev/pts/", "\n"));
    EXPECT_EQ("moravel-arena: linked as " + link + "\n", arena.OutLine());
    const int port = std::stoi(first.substr(first.rfind(':') + 1));
    {
        SocketClient socket;
        ASSERT_TRUE(socket.Connect(static_cast<unsigned short>(port)));
        // The length is passed explicitly because the packet holds zero bytes; a plain C string
        // would end after the first byte.
        ASSERT_TRUE(socket.Send(std::string("\xFF\x00\x20\x00", 4)));
        const std::string reply = socket.Read(12);
        EXPECT_EQ(std::string("\xFF\x00\x20\x08", 4), reply.substr(0, 4));
        // The fourth byte of the reply, 08, agrees with the 8 bytes that follow these first four:
        // 4 + 8 = 12.
        EXPECT_EQ(12u, reply.size());
        PtyClient terminal;
        ASSERT_TRUE(terminal.Open(link));
        ASSERT_TRUE(terminal.Send(std::string("\xFF\x00", 2)));
        EXPECT_EQ(std::string("\xFF\x00", 2), terminal.ReadBytes(2));
    }
    arena.Signal(SIGTERM);
    EXPECT_EQ(0, arena.Wait());
}

TEST(ArenaProgramTest, AKoalaIsAnnouncedAsSuch)
{
    // No world is named, so this also shows that the default world has room for a Koala; the
    // corridor has not, as a case below checks.
    ArenaProcess arena({"--robot", "koala"});
    EXPECT_TRUE(IsNumbered(arena.OutLine(), "moravel-arena: Koala on /dev/pts/", "\n"));
    // SIGINT, which Ctrl+C sends, must lead to the same clean exit status as SIGTERM.
    arena.Signal(SIGINT);
    EXPECT_EQ(0, arena.Wait());
}

TEST(ArenaProgramTest, HelpDocumentsTheOptionsAndTheWorldFormat)
{
    ArenaProcess arena({"--help"});
    // The argument picks the stream: false reads standard output, true standard error. The output
    // is read before the wait, since a process blocked on a full pipe would never exit.
    const std::string help = arena.ReadAll(false);
    EXPECT_EQ(0, arena.Wait());
    // The blank at the end of "--board " matters: without it, --board-port or --board-link would
    // satisfy the search.
    for (const char* part : {"--robot khepera|koala", "--world FILE", "--seed N", "--mode realtime|lockstep",
                             "--step MS", "--link PATH", "--board ", "--board-port PORT", "--board-link PATH",
                             "--motor-scale N", "A0 04 c0 c1 t0 t1", "size W H", "cylinder X Y R", "light X Y",
                             "start X Y", "stripes WIDTH GREY"})
        EXPECT_NE(std::string::npos, help.find(part)) << part;
}

// One start that the program must refuse, with the arguments that cause it and the outcome
// expected.
struct BadStartCase
{
    // Becomes the last part of the test's name, so it must be unique within its instantiation and
    // hold only letters, digits and underscores.
    const char* name;
    std::vector<std::string> args;
    // 2 for a mistake in the options themselves, 1 when the options are well formed but the start
    // fails, as with a missing world file or a trace that can't be written.
    int status;
    // Only a part of the error text, found anywhere in it, so the wording around it may change
    // without breaking the case.
    const char* message;
};

// Adds nothing to its base; it gives the parameter type a suite name under which several lists of
// cases can run the same test.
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

// Numeric cases sit just outside the accepted range or far beyond it: port 70000 exceeds 65535,
// the highest there is. "--mode=fast" covers the form with an equals sign. /dev/full can be opened
// but fails on writing, so it reaches the write error where the missing folder reaches the create
// error.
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
                                   "2 lines (--link, --board, --board-port, --board-link) for 1 robot"},
                      BadStartCase{"BadBoardPort", {"--board-port", "70000"}, 2, "Port \"70000\""},
                      BadStartCase{"BoardOnAKoala", {"--robot", "koala", "--board-port", "0"}, 2,
                                   "The extension board fits a Khepera only"},
                      BadStartCase{"BadMotorScale", {"--motor-scale", "0"}, 2, "Motor scale \"0\""},
                      BadStartCase{"ViewWithAValue", {"--view=yes"}, 2, "--view takes no value"},
                      BadStartCase{"TraceWithoutFile", {"--trace"}, 2, "needs a value"},
                      BadStartCase{"TraceInAMissingFolder", {"--trace", "/nonexistent-folder/trace.txt"}, 1,
                                   "Couldn't create the trace \"/nonexistent-folder/trace.txt\": No such file"},
                      BadStartCase{"TraceOnAFullDevice", {"--trace", "/dev/full"}, 1,
                                   "Couldn't write the trace \"/dev/full\": No space left on device"},
                      BadStartCase{"PicturesInAMissingFolder", {"--trace-svg", "/nonexistent-folder/pictures"}, 1,
                                   "Couldn't create the picture directory \"/nonexistent-folder/pictures\""}),
    [](const ::testing::TestParamInfo<BadStartCase>& info) { return std::string(info.param.name); });

// --- the flying robots' boards ---

TEST(ArenaProgramTest, TheAirshipsAndTheFlyersBoardsAnswerOnTheirTerminal)
{
    TempDir dir;
    const std::string link = std::string(dir.File("airship").utf8_str());
    {
        ArenaProcess arena({"--skyla2", link, "--mode", "lockstep"});
        EXPECT_TRUE(IsNumbered(arena.OutLine(), "moravel-arena: SkylaII board on /dev/pts/", "\n"));
        EXPECT_EQ("moravel-arena: linked as " + link + "\n", arena.OutLine());
        PtyClient terminal;
        ASSERT_TRUE(terminal.Open(link));
        // The real airship acknowledges no command; the 8 sensor values come
        // as 8 + 9 bytes.
        ASSERT_TRUE(terminal.Send(std::string("\x31\x03\x7F\x00\x00\x22\x00", 7)));
        // The command 31 03 with its three bytes gives no reply, so all 17 bytes answer 22 00.
        // Their second byte, 0F, is 15 and counts what follows the first two: 2 + 15 = 17.
        const std::string reply = terminal.ReadBytes(17);
        ASSERT_EQ(17u, reply.size());
        EXPECT_EQ(std::string("\x22\x0F", 2), reply.substr(0, 2));
        // The cast is needed because plain char may be unsigned, and then a negative speed such as
        // FF would pass as 255 instead of -1.
        EXPECT_GT(static_cast<signed char>(reply[2 + 8 + 1]), 0) << "one step ahead gives speed";
        // The terminal is still open here, so the program must also end cleanly with a client
        // connected.
        arena.Signal(SIGTERM);
        EXPECT_EQ(0, arena.Wait());
    }
    const std::string flyerLink = std::string(dir.File("flyer").utf8_str());
    ArenaProcess flyer({"--glidra", flyerLink, "--mode", "lockstep"});
    EXPECT_TRUE(IsNumbered(flyer.OutLine(), "moravel-arena: Glidra board on /dev/pts/", "\n"));
    EXPECT_EQ("moravel-arena: linked as " + flyerLink + "\n", flyer.OutLine());
    PtyClient terminal;
    ASSERT_TRUE(terminal.Open(flyerLink));
    // Three packets in one write, each a type, a count and that many bytes: 15 01 10, then 16 01
    // 01, then 33 03 80 23 00, together 3 + 3 + 5 = 11 bytes.
    ASSERT_TRUE(terminal.Send(std::string("\x15\x01\x10\x16\x01\x01\x33\x03\x80\x23\x00", 11)));
    const std::string camera = terminal.ReadBytes(34);
    ASSERT_EQ(34u, camera.size());
    // The first bytes to arrive belong to the last packet, so the two before it were not answered.
    // Hexadecimal 20 is 32, and 2 + 32 gives the 34 bytes read.
    EXPECT_EQ(std::string("\x33\x20", 2), camera.substr(0, 2));
    flyer.Signal(SIGTERM);
    EXPECT_EQ(0, flyer.Wait());
}

TEST(ArenaProgramTest, HelpDocumentsTheFlyingRobotsBoards)
{
    ArenaProcess arena({"--help"});
    const std::string help = arena.ReadAll(false);
    EXPECT_EQ(0, arena.Wait());
    // The count bytes in the documented packets are hexadecimal: 12 stands for the 18 values g0 to
    // g17.
    for (const char* part : {"--skyla2 PATH", "--skyla2-sim PATH", "--glidra PATH", "--battery-fail-after N",
                             "AA 12 g0..g17", "33 03 m p d"})
        EXPECT_NE(std::string::npos, help.find(part)) << part;
}

// A second list for the same test body. Its prefix must differ from the first one's, or the test
// names would clash.
INSTANTIATE_TEST_SUITE_P(
    FlyingRobots, ArenaProgramRefusal,
    ::testing::Values(BadStartCase{"TwoFlyingBoards", {"--skyla2", "a", "--glidra", "b"}, 2,
                                   "Give only one of --skyla2, --skyla2-sim and --glidra."},
                      BadStartCase{"AFlyingBoardAndALink", {"--glidra", "", "--link", "/tmp/a"}, 2,
                                   "a flying robot's board (--skyla2, --skyla2-sim, --glidra) takes none of them"},
                      BadStartCase{"BadBatteryCount", {"--skyla2", "", "--battery-fail-after", "x"}, 2,
                                   "--battery-fail-after \"x\""}),
    [](const ::testing::TestParamInfo<BadStartCase>& info) { return std::string(info.param.name); });

TEST(ArenaProgramTest, WithoutADisplayItServesAndRefusesOnlyTheWindowBeforeAnythingElse)
{
    {
        // The display is checked first: the missing world is not even looked at.
        ArenaProcess arena({"--view", "--world", "/nonexistent/x.world"}, true);
        const std::string err = arena.ReadAll(true);
        EXPECT_EQ(1, arena.Wait());
        EXPECT_NE(std::string::npos, err.find("moravel-arena - --view needs a display, and none could be opened "
                                              "(DISPLAY is not set): run it on a desktop or under xvfb-run, or "
                                              "leave --view out."))
            << err;
        // This proves the order of the checks: had the world been loaded first, the message would
        // name the file, as in the MissingWorld case.
        EXPECT_EQ(std::string::npos, err.find("x.world")) << err;
    }
    TempDir dir;
    const std::string link = std::string(dir.File("khepera").utf8_str());
    // Again without a display but also without --view, which is all that needs one.
    ArenaProcess arena({"--mode", "lockstep", "--link", link}, true);
    EXPECT_TRUE(IsNumbered(arena.OutLine(), "moravel-arena: Khepera on /dev/pts/", "\n"));
    EXPECT_EQ("moravel-arena: linked as " + link + "\n", arena.OutLine());
    {
        PtyClient client;
        ASSERT_TRUE(client.Open(link));
        EXPECT_EQ("d\r\n", client.Exchange("D,5,5\n"));
    }
    arena.Signal(SIGTERM);
    EXPECT_EQ(0, arena.Wait());
}

TEST(ArenaProgramTest, TracesEveryStepAndDrawsEveryConnectionsEpoch)
{
    TempDir dir;
    const std::string link = std::string(dir.File("khepera").utf8_str());
    const std::string trace = std::string(dir.File("run.trace").utf8_str());
    const std::string pictures = std::string(dir.File("pictures").utf8_str());
    ArenaProcess arena({"--mode", "lockstep", "--link", link, "--trace", trace, "--trace-svg", pictures});
    EXPECT_TRUE(IsNumbered(arena.OutLine(), "moravel-arena: Khepera on /dev/pts/", "\n"));
    // The link's line is read only to wait for it; the clients below open that link.
    arena.OutLine();
    // Every fresh connection restarts the lockstep world: an epoch each.
    for (int steps : {20, 10})
    {
        PtyClient client;
        ASSERT_TRUE(client.Open(link));
        // The arena sees a connection as fresh once it has seen the last one
        // hang up; on a loaded machine it may not have yet. H moves nothing,
        // and its counters read 0 only in a restarted world.
        for (int tries = 0; tries < 50 && client.Exchange("H\n") != "h,0,0\r\n"; ++tries)
        {
            client.Close();
            // At most 50 rounds of 50 ms, about 2.5 s. If the world is never seen restarted, the
            // loop gives up and the record counts below fail.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ASSERT_TRUE(client.Open(link));
        }
        for (int i = 0; i < steps; ++i)
            ASSERT_EQ("d\r\n", client.Exchange("D,10,10\n"));
        EXPECT_TRUE(IsReadingReply(client.Exchange("N\n"), "n", 8)) << "the reply after the last step";
    }
    arena.Signal(SIGTERM);
    EXPECT_EQ(0, arena.Wait());
    EXPECT_EQ("", arena.ReadAll(true));

    // Read only after the exit, when the closing line has been written too.
    const std::string text = std::string(TempDir::Read(wxString::FromUTF8(trace.c_str())));
    int lines = 0, secondEpoch = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '%')
        {
            ++lines;
            // rfind with position 0 tests only the start of the line. The blank keeps longer
            // numbers out: "2 5" counts as the second epoch, "20 5" and "12 5" do not.
            secondEpoch += line.rfind("2 ", 0) == 0 ? 1 : 0;
        }
    // Each epoch holds one record more than its drive commands, so 20 and 10 commands give 21 and
    // 11 records.
    EXPECT_EQ(21 + 11, lines);
    EXPECT_EQ(11, secondEpoch);
    EXPECT_NE(std::string::npos, text.find("\n%Log ended at ")) << "ended cleanly on SIGTERM";
    // No later connection follows the second epoch, so its picture must be completed without one.
    // The closing tag shows that each file was written to its end.
    for (const char* picture : {"/epoch000001.svg", "/epoch000002.svg"})
        EXPECT_NE(std::string::npos, TempDir::Read(wxString::FromUTF8((pictures + picture).c_str())).find("</svg>"))
            << picture;
}

TEST(ArenaProgramTest, ATraceThatRunsOutOfDiskEndsTheArenaWithTheReason)
{
    // Declared before the arena and therefore destroyed after it, so the file system outlives the
    // process object that writes to it.
    FullDisk disk(64);
    if (!disk.Mounted())
        GTEST_SKIP() << "no file system of our own can be mounted here: the arena's writer has no write-failure seam";
    TempDir dir;
    const std::string link = std::string(dir.File("khepera").utf8_str());
    const std::string trace = std::string(disk.File("trace.txt").utf8_str());
    ArenaProcess arena({"--mode", "lockstep", "--link", link, "--trace", trace});
    arena.OutLine();
    arena.OutLine();
    // The space is taken away only after the start lines, so the trace is created normally and the
    // failure comes in mid-run. 8192 bytes at about 70 a step last for some 117 steps, far below
    // the loop's limit of 20000.
    ASSERT_TRUE(disk.LeaveFree(8 * 1024));
    {
        PtyClient client;
        ASSERT_TRUE(client.Open(link));
        // About 70 bytes a step: the disk is full long before the last one.
        for (int i = 0; i < 20000 && client.Exchange("D,3,-3\n") == "d\r\n"; ++i)
        {
        }
    }
    // No signal was sent: status 1 comes from the failed write, where a requested end gives 0.
    EXPECT_EQ(1, arena.Wait(10000)) << "the arena ends by itself";
    const std::string err = arena.ReadAll(true);
    EXPECT_NE(std::string::npos, err.find("moravel-arena - Couldn't write the trace \"" + trace +
                                          "\": No space left on device. The arena stops"))
        << err;
}
