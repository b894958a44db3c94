// The robot's side of the ASCII protocol: every command and its reply, the
// line reader, resets, the two timing modes and the seed's repeatability.
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "arena/firmwaresession.h"
#include "arena/wheeldrive.h"
#include "arenatesthelpers.h"

namespace
{
// The robot starts in the middle of a 500 mm box at heading 0, which points along +x. Tests below
// compare positions with 250 plus the distance driven, so a changed start line breaks them.
const char* const BOX = "size 500 500\nbox 0 0 500 500\nlight 400 250\nstart 250 250 0\n";
const std::string ERR = "z,Protocol error\r\n";

struct CommandCase
{
    // Becomes the last part of the test's name, so gtest needs it to be unique within one
    // instantiation and made of letters, digits or underscores.
    const char* name;
    RobotKind robot;
    std::vector<std::string> before; // commands sent first
    std::string command;
    std::string reply; // the whole reply, or with `values` >= 0 its letter before the readings
    // Use -1 when the reply is fixed text and is compared whole. Use the number of readings where
    // the sensor values themselves are not known beforehand: 8 for N on a Khepera, 16 on a Koala.
    int values;
};

} // namespace

class FirmwareCommand : public ::testing::TestWithParam<CommandCase>
{
};

TEST_P(FirmwareCommand, RepliesAsTheRobotDoes)
{
    const CommandCase& c = GetParam();
    std::unique_ptr<Arena> arena = MakeArena(BOX, c.robot);
    // In lockstep a D command in `before` moves the world by one 0.1 s step before its reply, so a
    // following E or H already sees the motion.
    FirmwareSession session(*arena, TIMING_LOCKSTEP, 0.1);
    // A refused setup command ends the test here. Otherwise a case that expects an error could
    // pass for the wrong reason.
    for (const std::string& b : c.before)
        ASSERT_NE(ERR, session.Execute(b)) << b;
    const std::string reply = session.Execute(c.command);
    if (c.values < 0)
        EXPECT_EQ(c.reply, reply) << c.command;
    else
        EXPECT_TRUE(IsReadingReply(reply, c.reply, c.values)) << c.command << " -> " << reply;
}

// Expected counters come from one 0.1 s step: speed unit 10 is 80 mm/s, so 8 mm, and at 0.08 mm
// per pulse that is 100. "D,10,20" therefore gives "h,100,200". CountersBeyond32Bit uses 2^31, one
// more than a signed 32-bit counter holds, and is refused rather than wrapped. Speeds beyond the
// range are clamped to 127 instead and still answered. Garbage passes its length explicitly
// because it is raw bytes, not text.
INSTANTIATE_TEST_SUITE_P(
    Khepera, FirmwareCommand,
    ::testing::Values(
        CommandCase{"SpeedGains", ROBOT_KHEPERA, {}, "A,3800,800,100", "a\r\n", -1},
        CommandCase{"SpeedGainsTooFew", ROBOT_KHEPERA, {}, "A,3800,800", ERR, -1},
        CommandCase{"Version", ROBOT_KHEPERA, {}, "B", "b,1,0\r\n", -1},
        CommandCase{"SetSpeed", ROBOT_KHEPERA, {}, "D,20,-20", "d\r\n", -1},
        CommandCase{"SetSpeedNotANumber", ROBOT_KHEPERA, {}, "D,x,1", ERR, -1},
        CommandCase{"SetSpeedSpaces", ROBOT_KHEPERA, {}, "D, 1,1", ERR, -1},
        CommandCase{"SetSpeedOneValue", ROBOT_KHEPERA, {}, "D,1", ERR, -1},
        CommandCase{"SpeedAtRest", ROBOT_KHEPERA, {}, "E", "e,0,0\r\n", -1},
        CommandCase{"SpeedAfterCommand", ROBOT_KHEPERA, {"D,20,-5"}, "E", "e,20,-5\r\n", -1},
        CommandCase{"SpeedClamped", ROBOT_KHEPERA, {"D,300,-300"}, "E", "e,127,-127\r\n", -1},
        CommandCase{"SpeedWithArgument", ROBOT_KHEPERA, {}, "E,1", ERR, -1},
        CommandCase{"SetCounters", ROBOT_KHEPERA, {}, "G,5,-7", "g\r\n", -1},
        CommandCase{"CountersSet", ROBOT_KHEPERA, {"G,5,-7"}, "H", "h,5,-7\r\n", -1},
        CommandCase{"CountersAfterStep", ROBOT_KHEPERA, {"D,10,20"}, "H", "h,100,200\r\n", -1},
        CommandCase{"CountersBeyond32Bit", ROBOT_KHEPERA, {}, "G,2147483648,0", ERR, -1},
        CommandCase{"FloorInput", ROBOT_KHEPERA, {}, "I,3", "i", 1},
        CommandCase{"UnusedInput", ROBOT_KHEPERA, {}, "I,0", "i,0\r\n", -1},
        CommandCase{"NoSuchInput", ROBOT_KHEPERA, {}, "I,6", ERR, -1},
        CommandCase{"Led", ROBOT_KHEPERA, {}, "L,1,1", "l\r\n", -1},
        CommandCase{"NoSuchLed", ROBOT_KHEPERA, {}, "L,2,1", ERR, -1},
        CommandCase{"Proximity", ROBOT_KHEPERA, {}, "N", "n", 8},
        CommandCase{"Ambient", ROBOT_KHEPERA, {}, "O", "o", 8},
        CommandCase{"TurretSetUp", ROBOT_KHEPERA, {}, "T,2,U,1", "t,2,u\r\n", -1},
        CommandCase{"TurretPixels", ROBOT_KHEPERA, {"T,2,U,1"}, "T,2,T", "t,2,t", 16},
        CommandCase{"TurretNotSetUp", ROBOT_KHEPERA, {}, "T,2,T", ERR, -1},
        CommandCase{"OtherTurret", ROBOT_KHEPERA, {}, "T,3,U,1", ERR, -1},
        CommandCase{"ExtensionBus", ROBOT_KHEPERA, {}, "W,19,48", "w\r\n", -1},
        CommandCase{"UnknownLetter", ROBOT_KHEPERA, {}, "Q", ERR, -1},
        CommandCase{"LowerCase", ROBOT_KHEPERA, {}, "n", ERR, -1},
        CommandCase{"TwoLetters", ROBOT_KHEPERA, {}, "NN", ERR, -1},
        CommandCase{"Garbage", ROBOT_KHEPERA, {}, std::string("\x01\xff", 2), ERR, -1}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// Names such as Proximity may repeat those of the Khepera list because the instantiation prefix
// keeps the full test names apart. The last three cases send commands that the Khepera accepts and
// the Koala must refuse.
INSTANTIATE_TEST_SUITE_P(
    Koala, FirmwareCommand,
    ::testing::Values(CommandCase{"Proximity", ROBOT_KOALA, {}, "N", "n", 16},
                      CommandCase{"Ambient", ROBOT_KOALA, {}, "O", "o", 16},
                      CommandCase{"Speed", ROBOT_KOALA, {"D,-30,30"}, "E", "e,-30,30\r\n", -1},
                      CommandCase{"Counters", ROBOT_KOALA, {"D,10,10"}, "H", "h,100,100\r\n", -1},
                      CommandCase{"Led", ROBOT_KOALA, {}, "L,0,2", "l\r\n", -1},
                      CommandCase{"NoTurret", ROBOT_KOALA, {}, "T,2,U,1", ERR, -1},
                      CommandCase{"NoFloorInput", ROBOT_KOALA, {}, "I,3", ERR, -1},
                      CommandCase{"NoExtensionBus", ROBOT_KOALA, {}, "W,19,48", ERR, -1}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// The reply "l" does not tell the LED's state, so the test reads it from the session. The second
// argument is 0 for off, 1 for on and 2 for toggle; toggling is tried once from on (LED 0) and
// once from the initial off (LED 1).
TEST(FirmwareTest, LedsSwitchAndToggle)
{
    std::unique_ptr<Arena> arena = MakeArena(BOX);
    FirmwareSession session(*arena, TIMING_LOCKSTEP, 0.1);
    session.Execute("L,0,1");
    EXPECT_TRUE(session.GetLed(0));
    session.Execute("L,0,2");
    EXPECT_FALSE(session.GetLed(0));
    session.Execute("L,1,2");
    EXPECT_TRUE(session.GetLed(1));
    session.Execute("L,1,0");
    EXPECT_FALSE(session.GetLed(1));
}

TEST(FirmwareTest, TheLineReaderJoinsSplitWritesAndTakesEitherLineEnd)
{
    std::unique_ptr<Arena> arena = MakeArena(BOX);
    FirmwareSession session(*arena, TIMING_LOCKSTEP, 0.1);
    std::string out;
    // Without a line end the three bytes stay in the session and wait for the next Feed.
    session.Feed("D,1", 3, out);
    EXPECT_EQ("", out);
    // Completes "D,10,10". The reply is due at "\r" already; waiting for a possible "\n" would
    // hang a host that ends its lines with "\r" alone.
    session.Feed("0,10\r", 5, out);
    EXPECT_EQ("d\r\n", out);
    // Feed appends to `out`, so it has to be emptied before the next comparison.
    out.clear();
    session.Feed("\nE\nB\r\n\n", 7, out); // the "\n" after "\r" is no empty command
    // Speeds of 10,10 prove that the two pieces were joined into one command. The last "\n" of the
    // input ends an empty line, which gets no reply.
    EXPECT_EQ("e,10,10\r\nb,1,0\r\n", out);
}

TEST(FirmwareTest, ALineLongerThanTheBufferGetsOneErrorAndTheNextLineWorks)
{
    std::unique_ptr<Arena> arena = MakeArena(BOX);
    FirmwareSession session(*arena, TIMING_LOCKSTEP, 0.1);
    std::string out;
    // 5002 characters before the line end, followed by a good command that shows where reading
    // resumes.
    const std::string longLine = "D," + std::string(5000, '1') + "\nB\n";
    session.Feed(longLine.data(), longLine.size(), out);
    EXPECT_EQ(ERR + "b,1,0\r\n", out);
    EXPECT_EQ(0, arena->GetSteps()) << "the overlong motor command must not act";
    out.clear();
    // Exactly MAX_LINE characters, the line end not counted: the longest line that still reaches
    // the command parser, which refuses it for its trailing spaces.
    const std::string exact = "B" + std::string(FirmwareSession::MAX_LINE - 1, ' ') + "\n";
    session.Feed(exact.data(), exact.size(), out);
    EXPECT_EQ(ERR, out) << "a full-length line is still read as one (bad) command";
}

TEST(FirmwareTest, ResetBytesPutTheRobotBackAtItsStart)
{
    std::unique_ptr<Arena> arena = MakeArena(BOX);
    FirmwareSession session(*arena, TIMING_LOCKSTEP, 0.1);
    // Five steps of 0.1 s at 20,10 bring the counters to 1000 and 500 and turn the robot, so
    // position, heading and counters all have something to lose in the reset.
    for (int i = 0; i < 5; ++i)
        session.Execute("D,20,10");
    EXPECT_NE("h,0,0\r\n", session.Execute("H"));
    std::string out;
    // Two 0xEE bytes in a row reset at once, without a line end. The literal is split because E is
    // a hex digit and would otherwise be read as part of the escape.
    session.Feed("\xEE\xEE" "E\n", 4, out);
    EXPECT_EQ("e,0,0\r\n", out) << "no reply to the reset, then a robot at rest";
    EXPECT_EQ("h,0,0\r\n", session.Execute("H"));
    EXPECT_EQ(250.0, arena->GetRobot().GetPose().position.x);
    EXPECT_EQ(0.0, arena->GetRobot().GetPose().heading);
    // This D also advances the world one step, so the unchanged x in the next check shows that no
    // old speed was left to act.
    EXPECT_EQ("d\r\n", session.Execute("D,0,0")) << "the motors were stopped by the reset";
    EXPECT_EQ(250.0, arena->GetRobot().GetPose().position.x);

    out.clear();
    // The lone byte stays in the line in front of N, which makes the whole line an unknown
    // command.
    session.Feed("\xEE" "N\n", 3, out);
    EXPECT_EQ(ERR, out) << "a single 0xEE is garbage on the line";
}

TEST(FirmwareTest, LockstepAdvancesOneStepPerMotorCommandOnly)
{
    std::unique_ptr<Arena> arena = MakeArena(BOX);
    FirmwareSession session(*arena, TIMING_LOCKSTEP, 0.25);
    session.Execute("D,10,10");
    // Queries read the world as it stands. If one of them stepped, a host's motion would depend on
    // how often it looks at its sensors.
    for (const char* c : {"E", "N", "O", "H", "B"})
        session.Execute(c);
    session.AdvanceTo(100.0); // the wall clock does not matter
    EXPECT_EQ(1, arena->GetSteps());
    EXPECT_DOUBLE_EQ(0.25, arena->GetTime());
    // Speed 10 is 80 mm/s, and one step of 0.25 s makes 20 mm.
    EXPECT_NEAR(250 + 20.0, arena->GetRobot().GetPose().position.x, 1e-9);
    session.Execute("D,x,1");
    EXPECT_EQ(1, arena->GetSteps()) << "a refused command does not step";
}

TEST(FirmwareTest, RealtimeFollowsTheClockAndCatchesUpAtMostOneSecond)
{
    std::unique_ptr<Arena> arena = MakeArena(BOX);
    FirmwareSession session(*arena, TIMING_REALTIME, 0.1);
    session.Execute("D,10,10");
    // In real time a motor command only sets the speed; AdvanceTo is what moves the world.
    EXPECT_EQ(0, arena->GetSteps());
    session.AdvanceTo(0.5);
    EXPECT_NEAR(0.5, arena->GetTime(), 0.011);
    // 80 mm/s for 0.5 s is 40 mm. The 1 mm tolerance covers the 0.011 s allowed for time above,
    // which is 0.88 mm at this speed.
    EXPECT_NEAR(250 + 40.0, arena->GetRobot().GetPose().position.x, 1.0);
    session.AdvanceTo(30.0); // held up for half a minute
    // The clock jumped by 29.5 s but the world made up just 1 s, from 0.5 to 1.5. Without the
    // limit the robot would have driven on blindly into the wall.
    EXPECT_NEAR(1.5, arena->GetTime(), 0.011);
    session.Execute("D,0,0");
    // In lockstep the same call restarts the world, as the seed test below relies on.
    session.Reconnected();
    EXPECT_GT(arena->GetTime(), 1.0) << "a real-time world keeps running across connections";
}

namespace
{
// A lockstep run of a fixed command script, as the workbench would drive it.
std::string Transcript(FirmwareSession& session, int cycles)
{
    std::string all;
    int left = 12, right = 12;
    for (int i = 0; i < cycles; ++i)
    {
        // D comes first because it makes the step; the four queries after it then describe one and
        // the same world state.
        all += session.Execute("D," + std::to_string(left) + "," + std::to_string(right));
        all += session.Execute("E");
        const std::string n = session.Execute("N");
        all += n + session.Execute("O") + session.Execute("H");
        const std::vector<int> ir = ReplyValues(n);
        // Needs at least five readings in the reply, which the Khepera's eight give.
        const int front = ir[1] + ir[2] + ir[3] + ir[4];
        left = front > 400 ? -8 : 12;
        // Near an obstacle the wheels run at -8 and 8 and the robot spins. Otherwise it drives
        // ahead, with the right wheel at 8 in cycles 0, 7, 14 and so on to bend the path. Readings
        // steer the next speeds, so a small difference between two runs can grow.
        right = front > 400 ? 8 : 12 - (i % 7 == 0 ? 4 : 0);
    }
    return all;
}
} // namespace

TEST(FirmwareTest, LockstepRunsRepeatForOneSeedAndDifferForAnother)
{
    // Separate arenas, so the equal transcripts of `a` and `b` can come from the seed alone and
    // not from shared state.
    std::unique_ptr<Arena> a = MakeShippedArena("default.world", ROBOT_KHEPERA, 7);
    std::unique_ptr<Arena> b = MakeShippedArena("default.world", ROBOT_KHEPERA, 7);
    std::unique_ptr<Arena> c = MakeShippedArena("default.world", ROBOT_KHEPERA, 8);
    FirmwareSession sa(*a, TIMING_LOCKSTEP, 0.1), sb(*b, TIMING_LOCKSTEP, 0.1), sc(*c, TIMING_LOCKSTEP, 0.1);
    const std::string first = Transcript(sa, 300);
    EXPECT_EQ(first, Transcript(sb, 300));
    EXPECT_NE(first, Transcript(sc, 300));

    // A fresh connection restarts the world: the same run again on the same session.
    sa.Execute("T,2,U,1");
    sa.Reconnected();
    EXPECT_EQ(ERR, sa.Execute("T,2,T")) << "the turret must be set up again";
    // Restarts once more so that the compared run begins with no command before it, as the first
    // one did.
    sa.Reconnected();
    EXPECT_EQ(first, Transcript(sa, 300));
}

TEST(FirmwareTest, RandomBytesOnTheLineGiveOnlyWellFormedReplies)
{
    std::unique_ptr<Arena> arena = MakeArena(BOX);
    FirmwareSession session(*arena, TIMING_LOCKSTEP, 0.1);
    // A fixed seed with plain modulo gives the same bytes on each platform, because the standard
    // defines this generator's output but not that of its distributions.
    std::mt19937 rng(12345);
    // Mostly protocol characters, so that many lines are near misses of real commands.
    const std::string alphabet = "ABDEGHILNOTWZ,,,0123456789-+\n\r \xEE\xFF";
    std::string input;
    for (int i = 0; i < 200000; ++i)
        input += alphabet[rng() % alphabet.size()];
    std::string out;
    // Pieces of 37 bytes cut lines and pairs of reset bytes at arbitrary places. The last piece is
    // shorter, 15 bytes, hence the min.
    for (size_t pos = 0; pos < input.size(); pos += 37)
        session.Feed(input.data() + pos, std::min<size_t>(37, input.size() - pos), out);
    ASSERT_FALSE(out.empty());
    size_t start = 0, replies = 0;
    while (start < out.size())
    {
        const size_t end = out.find("\r\n", start);
        ASSERT_NE(std::string::npos, end) << "a reply without its line end";
        const std::string line = out.substr(start, end - start);
        ASSERT_FALSE(line.empty());
        EXPECT_TRUE(line[0] >= 'a' && line[0] <= 'z') << line;
        EXPECT_LE(line.size(), 200u) << line;
        start = end + 2;
        ++replies;
    }
    // Guards against a reader that falls silent early: the loop would then check a few good
    // replies and pass.
    EXPECT_GT(replies, 1000u);
    // The random input also contains valid motor commands, and none of them may have driven the
    // 27.5 mm body into a wall.
    EXPECT_FALSE(arena->GetWorld().Overlaps(arena->GetRobot().GetPose().position, 27.5));
}
