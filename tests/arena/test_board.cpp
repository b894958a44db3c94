// The extension board as the simulated robot plays it: every request and its
// reply, the packet reader, the cameras, the virtual wall, resets, the two
// timing modes and the embedded network's epochs.
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arena/ambientlightsensor.h"
#include "arena/boardsession.h"
#include "arena/floorsensor.h"
#include "arena/irproximitysensor.h"
#include "arena/linearcamera.h"
#include "arena/lockstepgate.h"
#include "arena/wheeldrive.h"
#include "arenatesthelpers.h"
#include "nn/picspiking/picreference.h"

namespace
{
// A white box of 1 x 1 m whose walls carry 40 mm bands of dark and light
// grey; the robot in the middle faces the east wall, 500 mm away.
const char* const STRIPED = "size 1000 1000\nbox 0 0 1000 1000 white stripes 40 0.1 0.9\n"
                            "floor 0.6\nlight 900 500\nstart 500 500 0\n";

// Writes bytes as upper-case pairs with one space between them and none at the ends, so that
// failures read like the packet tables; no bytes give "". The loop variable is unsigned because a
// plain char of 0x80 or more could be negative and index before the digits.
std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes)
    {
        if (!hex.empty())
            hex += ' ';
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// The inverse of Hex. It steps by three characters, skipping the separator without looking at it,
// so pairs must be exactly one space apart. "30 02 05 FB" has 11 characters and gives pairs at 0,
// 3, 6 and 9; the bound i + 2 lets the last pair do without a trailing space.
std::string Bytes(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 2 <= hex.size(); i += 3)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Turns reply bytes into numbers 0 to 255. By default it skips the two header bytes; a reply with
// nothing after them gives an empty vector, which the callers catch by checking the size before
// they index.
std::vector<int> Values(const std::string& bytes, size_t from = 2)
{
    std::vector<int> values;
    for (size_t i = from; i < bytes.size(); ++i)
        values.push_back(static_cast<unsigned char>(bytes[i]));
    return values;
}

// The 41-byte genome buffer of 8 x 41 genes (per neuron: sign, 8 neuron and
// 32 sensor connections), packed as the board's table lays it out: byte 0
// the signs (neuron 0 the top bit), then per neuron its neuron mask and its
// sensor mask (sensor 0 the top bit), least significant byte first.
std::string PackedGenome(const std::vector<unsigned char>& genes)
{
    std::string buffer(41, '\0');
    for (int n = 0; n < 8; ++n)
    {
        // Each neuron owns 41 consecutive genes: the sign at 0, its neuron connections at 1 to 8
        // and its sensor connections at 9 to 40.
        const unsigned char* block = genes.data() + 41 * n;
        if (block[0])
            buffer[0] = static_cast<char>(buffer[0] | (0x80 >> n));
        unsigned char neurons = 0;
        for (int k = 0; k < 8; ++k)
            if (block[1 + k])
                neurons = static_cast<unsigned char>(neurons | (0x80 >> k));
        uint32_t sensors = 0;
        // Sensor 0 becomes bit 31 and the low byte is stored first, so sensor 0 ends up as 0x80 in
        // the last of the four bytes, and sensor 31 as 0x01 in the first. For neuron 7 these bytes
        // are 37 to 40, the end of the buffer.
        for (int s = 0; s < 32; ++s)
            if (block[9 + s])
                sensors |= 1u << (31 - s);
        buffer[1 + 5 * n] = static_cast<char>(neurons);
        for (int b = 0; b < 4; ++b)
            buffer[2 + 5 * n + b] = static_cast<char>((sensors >> (8 * b)) & 0xFF);
    }
    return buffer;
}

// "09" for a byte value.
std::string Byte(int value)
{
    return Hex(std::string(1, static_cast<char>(value)));
}

// A genome buffer whose last two neurons (the outputs) are excitatory and fed
// by every sensor: bright pixels make them fire in every second update.
std::string DrivingGenome()
{
    std::string buffer(41, '\0');
    // 0x03 sets the sign bits of neurons 6 (0x80 >> 6 = 2) and 7 (0x80 >> 7 = 1). Their neuron
    // masks stay zero, so only the sensors feed them.
    buffer[0] = static_cast<char>(0x03);
    for (int n = 6; n < 8; ++n)
        for (int b = 0; b < 4; ++b)
            buffer[2 + 5 * n + b] = static_cast<char>(0xFF);
    return buffer;
}

// A board session on its own arena, with the bytes exchanged as hex.
struct Board
{
    // The session is built with a step of 0.1 s, which the distances expected below rely on.
    // Reconnected() then puts it in the state of a newly connected peer, so each test starts from
    // there.
    explicit Board(const std::string& world = STRIPED, ArenaTiming timing = TIMING_LOCKSTEP)
        : arena(MakeArena(world)), session(*arena, timing, 0.1)
    {
        session.Reconnected();
    }
    // Feeds the whole request at once and returns just what the session answers during that call.
    // A reply that is held back, such as one waiting for a real-time epoch, has to be fetched
    // through Poll() instead.
    std::string Ask(const std::string& hex)
    {
        std::string out;
        const std::string bytes = Bytes(hex);
        session.Feed(bytes.data(), bytes.size(), out);
        return out;
    }
    ArenaRobot& Robot() { return arena->GetRobot(); }

    // Declared before the session, which is constructed from *arena: members are built in this
    // order and destroyed in reverse, so the arena exists for as long as the session does.
    std::unique_ptr<Arena> arena;
    BoardSession session;
};

struct ExchangeCase
{
    // Becomes the last part of the test's name, so it must be unique and hold only characters
    // GoogleTest accepts there.
    const char* name;
    const char* request;
    const char* header; // the reply's first two bytes
    size_t payload;     // bytes after the header
};

class BoardExchange : public ::testing::TestWithParam<ExchangeCase>
{
};
} // namespace

// Looks at the shape of a reply and not at its values. The first assertion must be fatal: with
// fewer than two bytes, size() - 2 would wrap around to a huge number.
TEST_P(BoardExchange, RepliesWithTheHeaderAndLengthOfThePacketTable)
{
    const ExchangeCase& c = GetParam();
    Board board;
    const std::string reply = board.Ask(c.request);
    ASSERT_GE(reply.size(), 2u) << c.request;
    EXPECT_EQ(c.header, Hex(reply.substr(0, 2)));
    EXPECT_EQ(c.payload, reply.size() - 2) << Hex(reply);
}

// A request is a code, the number of data bytes and the data. The second byte of each reply here
// is again its payload length, for example 0x19 = 25 pixels. The last two rows are refusals, which
// carry one byte of payload: a genome of 2 bytes instead of 41, and an epoch started before a
// genome was loaded.
INSTANTIATE_TEST_SUITE_P(
    Requests, BoardExchange,
    ::testing::Values(ExchangeCase{"ConnectionTest", "FF 00", "FF 00", 0},
                      ExchangeCase{"VirtualWall", "01 01 01", "01 00", 0},
                      ExchangeCase{"Exposure", "11 01 28", "11 00", 0},
                      ExchangeCase{"TSL3301", "10 00", "10 19", 25},
                      ExchangeCase{"TSL3301Laplace", "12 00", "12 20", 32},
                      ExchangeCase{"VLQX", "14 00", "14 20", 32},
                      ExchangeCase{"K213", "1A 00", "1A 10", 16},
                      ExchangeCase{"Distances", "20 00", "20 08", 8},
                      ExchangeCase{"Analog", "21 00", "21 06", 6},
                      ExchangeCase{"Ambient", "22 00", "22 08", 8},
                      ExchangeCase{"Floor", "25 00", "25 01", 1},
                      ExchangeCase{"Motors", "30 02 05 FB", "30 00", 0},
                      ExchangeCase{"Speeds", "3A 00", "3A 02", 2},
                      ExchangeCase{"DeltaPositions", "3B 00", "3B 02", 2},
                      ExchangeCase{"WrongGenomeSize", "AA 02 01 02", "AA 01", 1},
                      ExchangeCase{"EpochWithoutGenome", "A0 04 0A 00 64 00", "A0 01", 1}),
    [](const ::testing::TestParamInfo<ExchangeCase>& info) { return std::string(info.param.name); });

// The expected values come straight from the robot's devices. Exact comparison works because no
// motor command is sent until the sensors have been compared, so both sides read the same unmoved
// world.
TEST(BoardSessionTest, ReadingsAreTheRobotsTenBitReadingsOverFourAndTheSpeedsItMeasured)
{
    Board board;
    const RobotDevices& dev = board.Robot().Devices();
    const std::vector<int> distances = Values(board.Ask("20 00"));
    ASSERT_EQ(8u, distances.size());
    const std::vector<int> ambient = Values(board.Ask("22 00"));
    ASSERT_EQ(8u, ambient.size());
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(dev.proximity[i]->GetReading() / 4, distances[i]) << i;
        EXPECT_EQ(dev.ambient[i]->GetReading() / 4, ambient[i]) << i;
    }
    const int floor = dev.floor->GetReading() / 4;
    // With the floor of 0.6 the formula gives 580 / 4 = 145; the margin of 6 leaves room for
    // noise. Fourth of the six analog values is this same floor reading, the others are 0.
    EXPECT_NEAR((100 + 800 * 0.6) / 4, floor, 6);
    EXPECT_EQ(std::vector<int>{floor}, Values(board.Ask("25 00")));
    EXPECT_EQ((std::vector<int>{0, 0, 0, floor, 0, 0}), Values(board.Ask("21 00")));

    // 5 and -5 speed units for one 100 ms step: turning on the spot.
    EXPECT_EQ("30 00", Hex(board.Ask("30 02 05 FB")));
    // Speeds are signed bytes: FB is -5.
    EXPECT_EQ("3A 02 05 FB", Hex(board.Ask("3A 00")));
    // 10 units forward for a step: 8 mm, 100 pulses, 50 units of 2 pulses;
    // the change is reported once.
    board.Ask("3B 00");
    // The reading just before this command takes away what the turn had added to the counters, so
    // the 0x32 = 50 below belongs to this step alone.
    board.Ask("30 02 0A 0A");
    EXPECT_EQ("3B 02 32 32", Hex(board.Ask("3B 00")));
    EXPECT_EQ("3B 02 00 00", Hex(board.Ask("3B 00")));
}

TEST(BoardSessionTest, DeltaPositionsLargerThanAByteAreReportedOverTheNextReadings)
{
    // The arena is larger than the striped one so that the fast step, about 102 mm at 127 units,
    // ends well away from its borders.
    Board board("size 3000 3000\nstart 1500 1500 0\n");
    board.Ask("3B 00");
    board.Ask("30 02 7F 7F"); // 127 units for 100 ms: 1270 pulses, 635 units
    int total = 0;
    // One reading can report at most 127, and 635 is 5 x 127, so five readings can just carry the
    // whole way; the sixth shows that nothing is added once it has been reported.
    for (int i = 0; i < 6; ++i)
    {
        const std::string reply = board.Ask("3B 00");
        total += static_cast<signed char>(reply[2]);
        EXPECT_LE(static_cast<signed char>(reply[2]), 127);
    }
    EXPECT_EQ(635, total);
}

// Two boards on equal arenas get the same bytes, one in a single call and the other byte by byte,
// so the reader has to keep an unfinished packet between calls. The replies must agree down to the
// pixels, noise included.
TEST(BoardSessionTest, PacketsMayArriveInAnyPiecesAndSeveralAtOnce)
{
    Board whole, pieces;
    const std::string requests = "FF 00 20 00 30 02 05 05 3A 00 10 00";
    const std::string expected = whole.Ask(requests);
    std::string got;
    const std::string bytes = Bytes(requests);
    for (char c : bytes)
        pieces.session.Feed(&c, 1, got);
    EXPECT_EQ(Hex(expected), Hex(got));
    // The header and payload lengths of the five replies in order, 45 bytes together.
    EXPECT_EQ(2 + 2 + 8 + 2 + 4 + 2 + 25, static_cast<int>(got.size()));
}

// Each faulty packet is complete by its own length byte, so the reader can skip all of it. If the
// data byte of "20 01 00" were left behind, it would be taken for the start of the next packet and
// the last connection test would go wrong.
TEST(BoardSessionTest, UnknownRequestsAndWrongLengthsGetNoReplyAndLeaveTheNextExchangeAlone)
{
    Board board;
    EXPECT_EQ("", Hex(board.Ask("99 00")));
    EXPECT_EQ("", Hex(board.Ask("20 01 00")));
    EXPECT_EQ("", Hex(board.Ask("30 01 05")));
    EXPECT_EQ("FF 00", Hex(board.Ask("FF 00")));
}

TEST(BoardSessionTest, InLockstepEveryMotorCommandIsOneStepAndNothingElseMovesTheWorld)
{
    Board board;
    board.Ask("20 00 3A 00 10 00 21 00");
    EXPECT_EQ(0, board.arena->GetSteps());
    // Two commands in a single feed still make two steps, one for each packet.
    board.Ask("30 02 05 05 30 02 05 05");
    EXPECT_EQ(2, board.arena->GetSteps());

    Board realtime(STRIPED, TIMING_REALTIME);
    realtime.Ask("30 02 05 05");
    EXPECT_EQ(0, realtime.arena->GetSteps()) << "in real time the clock moves the world";
    // The clock alone accounts for 25 steps in 0.25 s, so real time runs in steps of 10 ms and not
    // in the 0.1 s given to the session.
    realtime.session.AdvanceTo(0.25);
    EXPECT_EQ(25, realtime.arena->GetSteps());
}

TEST(BoardSessionTest, EachCameraSeesTheStripesOfTheWallAhead)
{
    Board board;
    struct Case
    {
        const char* request;
        size_t values;
    };
    for (const Case& c : {Case{"10 00", 25}, Case{"14 00", 32}, Case{"1A 00", 16}})
    {
        const std::vector<int> pixels = Values(board.Ask(c.request));
        ASSERT_EQ(c.values, pixels.size()) << c.request;
        // Bands of 0.1 and 0.9 at 500 mm: about 22 and 196 (x 0.85 for the distance).
        int dark = 0, light = 0;
        for (int p : pixels)
        {
            // The limits 60 and 150 lie well apart between the two expected levels. A pixel that
            // falls between them counts for neither, which is what the sum at the end detects.
            dark += p < 60;
            light += p > 150;
        }
        EXPECT_GT(dark, 0) << c.request;
        EXPECT_GT(light, 0) << c.request;
        EXPECT_EQ(static_cast<int>(c.values), dark + light) << c.request << ": every pixel in a band";
    }
}

// The filter is judged against a wall without stripes, where the pixels may differ by noise only.
// The striped wall must give at least five strong values out of 32.
TEST(BoardSessionTest, TheFilteredModeShowsTheBandsEdgesAndNothingOnAPlainWall)
{
    Board striped;
    Board plain("size 1000 1000\nbox 0 0 1000 1000 white\nstart 500 500 0\n");
    const std::vector<int> edges = Values(striped.Ask("12 00"));
    const std::vector<int> flat = Values(plain.Ask("12 00"));
    ASSERT_EQ(32u, edges.size());
    ASSERT_EQ(32u, flat.size());
    int strong = 0;
    for (size_t i = 0; i < 32; ++i)
    {
        EXPECT_LT(flat[i], 20) << i << ": a uniform wall has no edges (only noise)";
        strong += edges[i] > 60;
    }
    EXPECT_GT(strong, 4) << "the band edges stand out";
}

// At 0x14 = 20 units a step is 16 mm, more than the 5 mm left, so without the virtual wall the
// robot is blocked by the real one. With it the command is not carried out at all: no blocked
// step, no measured speed and no change of position.
TEST(BoardSessionTest, TheVirtualWallStopsForwardCommandsCloseToAnObstacleButLetsTheRobotTurn)
{
    // The robot's front 5 mm from a wall.
    const std::string world = "size 1000 1000\nwall 532.5 0 532.5 1000\nstart 500 500 0\n";
    for (bool wall : {false, true})
    {
        SCOPED_TRACE(wall ? "virtual wall on" : "virtual wall off");
        Board board(world);
        board.Ask(wall ? "01 01 01" : "01 01 00");
        EXPECT_EQ(wall, board.session.GetVirtualWall());
        const double x = board.Robot().GetPose().position.x;
        board.Ask("30 02 14 14");
        EXPECT_EQ(wall ? 0 : 1, board.Robot().GetBlockedSteps()) << "pushes into the wall only without it";
        if (wall)
        {
            EXPECT_EQ("3A 02 00 00", Hex(board.Ask("3A 00"))) << "the robot stood";
            EXPECT_DOUBLE_EQ(x, board.Robot().GetPose().position.x);
        }
        const double heading = board.Robot().GetPose().heading;
        // F6 is -10, so the wheels turn against each other. This must work in both settings, or a
        // robot stopped at a wall could not get away from it.
        board.Ask("30 02 0A F6");
        EXPECT_NE(heading, board.Robot().GetPose().heading) << "turning on the spot";
    }
}

// Both requests are two equal bytes and get no reply. FF FF shares its first byte with the
// connection test FF 00, so the second byte has to tell them apart. The wish to close must not
// outlast the connection, hence the check after Disconnected().
TEST(BoardSessionTest, ResetPutsTheRobotBackAndEndOfConnectionAsksToClose)
{
    Board board;
    board.Ask("30 02 14 14 30 02 14 14");
    EXPECT_GT(board.Robot().GetPose().position.x, 510);
    EXPECT_EQ("", board.Ask("EE EE"));
    EXPECT_DOUBLE_EQ(500, board.Robot().GetPose().position.x);
    EXPECT_EQ("3B 02 00 00", Hex(board.Ask("3B 00"))) << "the counters start again from the start";
    EXPECT_FALSE(board.session.WantsClose());
    EXPECT_EQ("", board.Ask("FF FF"));
    EXPECT_TRUE(board.session.WantsClose());
    board.session.Disconnected();
    EXPECT_FALSE(board.session.WantsClose());
}

TEST(BoardSessionTest, AFreshConnectionInLockstepRestartsTheBoardAndTheWorld)
{
    Board board;
    // Read before anything else, from the state the Board constructor left. The reading after the
    // second Reconnected() can match it only if the noise sequence starts again too, along with
    // the robot's position.
    const std::string first = board.Ask("10 00");
    board.Ask("01 01 01");
    board.Ask("AA 29 " + Hex(DrivingGenome()));
    board.Ask("30 02 14 14 30 02 14 14");
    board.session.Reconnected();
    EXPECT_FALSE(board.session.GetVirtualWall());
    EXPECT_FALSE(board.session.GetNetwork().IsLoaded());
    EXPECT_EQ(0, board.arena->GetSteps());
    EXPECT_EQ(Hex(first), Hex(board.Ask("10 00"))) << "the same pixels, noise and all";
}

// The board's epoch against the same epoch played from outside: a twin
// board on a twin arena gets the wheel commands, one motor packet per cycle,
// from a second computation of the network (written from the description of
// the board, not its code), which sees the pixels read after each step.
// Cycles, fitness and every step of the robot must agree.
TEST(BoardSessionTest, AnEmbeddedEpochDrivesTheRobotAsTheNetworkPlayedFromOutsideWould)
{
    // With 40 cycles and at most 2 x 127 = 254 per cycle the fitness stays below 10160, so it fits
    // the two bytes of the report.
    const int cycles = 40, motorScale = BoardSession::DEFAULT_MOTOR_SCALE;
    int moved = 0;
    for (unsigned seed : {1u, 2u, 3u, 4u})
    {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::vector<unsigned char> genes(8 * 41);
        // Every 41st gene is a sign, set in three cases out of four; the connections are set in
        // one case out of three. The fixed seeds keep the networks the same from run to run.
        for (size_t g = 0; g < genes.size(); ++g)
            genes[g] = (g % 41 == 0 ? random() % 4 != 0 : random() % 3 == 0) ? 1 : 0;

        Board onBoard, played;
        for (Board* b : {&onBoard, &played})
        {
            b->Ask("01 01 01");
            ASSERT_EQ("AA 00", Hex(b->Ask("AA 29 " + Hex(PackedGenome(genes)))));
        }
        // The cycle time 64 00 is 100 ms, low byte first, and equals the 0.1 s step of the played
        // board; otherwise the two robots would cover different distances.
        const std::string report = onBoard.Ask("A0 04 " + Byte(cycles) + " 00 64 00");
        ASSERT_EQ(8u, report.size()) << Hex(report);

        PicReference network(genes);
        std::vector<int> pixels = Values(played.Ask("10 00"));
        // No cycle has been computed yet, so the first command follows from outputs of 0 and is
        // full speed backwards, as on the board.
        float outputs[2] = {0.0f, 0.0f};
        int fitness = 0;
        for (int c = 0; c < cycles; ++c)
        {
            int command[2];
            // Maps an output of 0 to -motorScale, 0.5 to standing still and 1 to +motorScale; the
            // cast cuts off towards zero. The order in the loop matters: command, measured speeds,
            // pixels, then the network, whose outputs are used in the next cycle.
            for (int k = 0; k < 2; ++k)
                command[k] = static_cast<int>(2.0f * motorScale * (outputs[k] - 0.5f));
            played.Ask("30 02 " + Byte(command[0] & 0xFF) + " " + Byte(command[1] & 0xFF));
            const std::string speeds = played.Ask("3A 00");
            const int forward = static_cast<signed char>(speeds[2]) + static_cast<signed char>(speeds[3]);
            // Fitness adds the measured speeds of both wheels, not the commanded ones, and cycles
            // in which their sum is negative add nothing.
            fitness += forward > 0 ? forward : 0;
            pixels = Values(played.Ask("10 00"));
            std::array<int, PicReference::SENSORS> sensors;
            // The camera gives 25 pixels; the sensors after them get the constant 127.
            for (int s = 0; s < PicReference::SENSORS; ++s)
                sensors[s] = s < static_cast<int>(pixels.size()) ? pixels[s] : 127;
            std::array<int, PicReference::NEURONS> counts;
            network.Cycle(sensors, counts);
            // The spike count of a cycle becomes a quarter each: 2 spikes give 0.5 and a wheel
            // that stands.
            outputs[0] = counts[6] / 4.0f;
            outputs[1] = counts[7] / 4.0f;
        }
        EXPECT_EQ("A0 00 A0 04 " + Byte(cycles) + " 00 " + Byte(fitness & 0xFF) + " " + Byte(fitness >> 8),
                  Hex(report));
        // Compared without a tolerance on purpose: the same commands in the same steps must give
        // the same doubles, and a small difference would mean that the two runs parted somewhere.
        EXPECT_EQ(played.Robot().GetPose().position.x, onBoard.Robot().GetPose().position.x);
        EXPECT_EQ(played.Robot().GetPose().heading, onBoard.Robot().GetPose().heading);
        EXPECT_EQ(cycles, onBoard.arena->GetSteps());
        EXPECT_NEAR(0.1 * cycles, onBoard.arena->GetTime(), 1e-9) << "one step of the cycle time per cycle";
        // If no network ever drove forward, each fitness would be 0 and the comparison above would
        // say nothing about how it is summed.
        moved += fitness > 0;
    }
    EXPECT_GT(moved, 0) << "some of the networks should drive forward";
}

// A genome of zeros has no connections, so the outputs stay 0 and both wheels run backwards, which
// earns no fitness. The cycle time 32 00 is 50 ms, so five cycles take 0.25 s although the session
// was made with a step of 0.1 s.
TEST(BoardSessionTest, ASilentNetworkKeepsItsOutputsAtZeroAndDrivesBackwards)
{
    Board board;
    EXPECT_EQ("AA 00", Hex(board.Ask("AA 29 " + Hex(std::string(41, '\0')))));
    EXPECT_EQ("A0 00 A0 04 05 00 00 00", Hex(board.Ask("A0 04 05 00 32 00")));
    EXPECT_EQ(-BoardSession::DEFAULT_MOTOR_SCALE, board.Robot().Devices().drive->GetCommandLeft());
    EXPECT_NEAR(0.05 * 5, board.arena->GetTime(), 1e-9) << "steps of the epoch's cycle time";
}

// The acknowledgement A0 00 and the report, with zero cycles and zero fitness, come in the same
// reply, and no epoch is left running.
TEST(BoardSessionTest, AnEpochOfNoCyclesEndsAtOnce)
{
    Board board;
    board.Ask("AA 29 " + Hex(DrivingGenome()));
    EXPECT_EQ("A0 00 A0 04 00 00 00 00", Hex(board.Ask("A0 04 00 00 32 00")));
    EXPECT_FALSE(board.session.IsEpochRunning());
}

TEST(BoardSessionTest, InRealTimeAnEpochTakesItsCyclesTimesItsCycleTimeAndRequestsWaitForItsEnd)
{
    Board board(STRIPED, TIMING_REALTIME);
    board.Ask("AA 29 " + Hex(DrivingGenome()));
    std::string out;
    // Sets the session's clock to 1.0 s before the epoch starts. Its 4 x 100 ms then end at 1.4 s,
    // between the last silent check at 1.35 and the final one at 1.41.
    board.session.Poll(1.0, out);
    EXPECT_EQ("A0 00", Hex(board.Ask("A0 04 04 00 64 00"))); // 4 cycles of 100 ms
    EXPECT_TRUE(board.session.HasTimedWork());
    EXPECT_EQ("", board.Ask("3A 00")) << "answered after the epoch";
    for (double t : {1.05, 1.15, 1.25, 1.35})
    {
        board.session.AdvanceTo(t);
        out.clear();
        board.session.Poll(t, out);
        EXPECT_EQ("", Hex(out)) << t;
    }
    board.session.AdvanceTo(1.41);
    out.clear();
    board.session.Poll(1.41, out);
    // The report has 6 bytes and the speeds reply 4. Fitness and speeds depend on the drive, so
    // just the fixed bytes are compared.
    ASSERT_EQ(6u + 4u, out.size()) << Hex(out);
    EXPECT_EQ("A0 04 04 00", Hex(out.substr(0, 4)));
    EXPECT_EQ("3A 02", Hex(out.substr(6, 2))) << "then the request that waited";
    EXPECT_FALSE(board.session.HasTimedWork());
}

TEST(BoardSessionTest, LosingThePeerDuringAnEpochStopsTheRobot)
{
    Board board(STRIPED, TIMING_REALTIME);
    board.Ask("AA 29 " + Hex(DrivingGenome()));
    // 100 cycles of 100 ms, so the epoch is far from its end when the peer goes. The wheels must
    // be set to 0 then, as the clock goes on moving the world in real time.
    board.Ask("A0 04 64 00 64 00");
    ASSERT_TRUE(board.session.IsEpochRunning());
    board.session.Disconnected();
    EXPECT_FALSE(board.session.IsEpochRunning());
    EXPECT_EQ(0, board.Robot().Devices().drive->GetCommandLeft());
    EXPECT_EQ(0, board.Robot().Devices().drive->GetCommandRight());
}

// The gate lets the world step once every connected robot has arrived. The session arrives for
// robot 0 by itself when it gets a motor command or begins an epoch cycle; the test arrives for
// robot 1. The session stays held until Release() is called after the step, and the motor reply
// comes out only then.
TEST(BoardSessionTest, WithASharedGateTheMotorReplyAndEachEpochCycleWaitForTheWorldsStep)
{
    std::unique_ptr<Arena> arena = MakeArena("size 1000 1000\nstart 300 500 0\nrobot 700 500 180\n");
    LockstepGate gate(*arena, 0.1);
    BoardSession board(*arena, TIMING_LOCKSTEP, 0.1, 0, &gate);
    gate.SetConnected(0, true);
    gate.SetConnected(1, true);
    std::string out;
    const std::string motors = Bytes("30 02 05 05");
    board.Feed(motors.data(), motors.size(), out);
    EXPECT_EQ("", out);
    EXPECT_TRUE(board.IsHeld());
    EXPECT_FALSE(gate.TryStep()) << "robot 1 has not sent its command";
    gate.Arrive(1);
    ASSERT_TRUE(gate.TryStep());
    board.Release(out);
    EXPECT_EQ("30 00", Hex(out));

    out.clear();
    // Genome and epoch go in one feed. Both acknowledgements come at once, while the report needs
    // two more steps of the gate.
    const std::string epoch = Bytes("AA 29 " + Hex(DrivingGenome()) + " A0 04 02 00 64 00");
    board.Feed(epoch.data(), epoch.size(), out);
    EXPECT_EQ("AA 00 A0 00", Hex(out));
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        ASSERT_TRUE(board.IsHeld()) << cycle;
        gate.Arrive(1);
        ASSERT_TRUE(gate.TryStep());
        // Cleared in each round, so that after the loop it holds the output of the last release,
        // where the report is.
        out.clear();
        board.Release(out);
    }
    EXPECT_EQ("A0 04 02 00", Hex(out.substr(0, 4)));
    // One step for the motor command and one for each of the two epoch cycles.
    EXPECT_EQ(3, arena->GetSteps());
}
