// The airship over the real serial port, against a scripted airship board on
// a pseudo-terminal: every packet byte for byte, on the real airship and in
// simulation, and the code of every way an exchange can go wrong.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boardonpty.h"
#include "robot/skyla2.h"
#include "support/capturestatus.h"

namespace
{
using Packets = std::vector<std::string>;

// The serial port's code for a reply that did not (all) arrive.
const signed char TIMEOUT = 2;

// Fixture that wires a real Skyla2 to the scripted board through the port. Members are destroyed
// in reverse order, so the robot goes before the port whose address it holds, and the status
// capture goes last.
class Skyla2PtyTest : public ::testing::Test
{
protected:
    // The failure count is static and so outlives each robot. Without the reset here, a failed
    // read in one test would show up in the counts another test checks.
    void SetUp() override
    {
        ASSERT_TRUE(mPty.board.IsOk());
        Skyla2::ResetFailureCount();
        mRobot.SetCommLink(&mPty.port);
        mRobot.Initialize();
    }
    void TearDown() override
    {
        // The stop at the end needs no acknowledge from the real airship.
        mRobot.SetSimulation(0);
        // Disconnect may send a stop packet that the test did not script, so any such request gets
        // an empty reply from here on. The list of unexpected requests is read after the board has
        // stopped, when it can no longer grow.
        mPty.board.Otherwise([](const std::string&) { return std::string(); });
        mRobot.Disconnect();
        mPty.board.Stop();
        EXPECT_EQ(Packets{}, mPty.board.Unexpected());
    }
    // Connects a simulated airship: its set-up is acknowledged.
    void ConnectSimulation()
    {
        // The mode has to be chosen before Connect, because it decides both the set-up bytes (13
        // 01 FF here, 13 01 00 on the real airship) and whether acknowledges are awaited.
        mRobot.SetSimulation(1);
        // A packet is a code, a payload length and the payload: 12 01 14 is code 12 with the one
        // byte 14. An acknowledge repeats the code with length 0.
        mPty.board.On("12 01 14", "12 00").On("13 01 FF", "13 00");
        mPty.board.Start();
        ASSERT_EQ(0, mRobot.Connect()) << mStatus.Dump();
        ASSERT_TRUE(mPty.board.WaitForRequests(2, 2000));
        mPty.board.ClearReceived();
    }
    // Connects the real airship, which acknowledges nothing.
    void ConnectReal()
    {
        mPty.board.On("12 01 14", "").On("13 01 00", "");
        mPty.board.Start();
        ASSERT_EQ(0, mRobot.Connect()) << mStatus.Dump();
        // Connect does not wait for replies here, so it can return before the board has read both
        // packets. Clearing the list too early would let set-up packets slip into the ones a test
        // compares.
        ASSERT_TRUE(mPty.board.WaitForRequests(2, 2000));
        mPty.board.ClearReceived();
    }

    CaptureStatus mStatus;
    BoardOnPty mPty;
    Skyla2 mRobot;
};

// The 50-value sensor reply: pixels 10, 11, ..., bumpers 05, speed -3,
// an unused byte, yaw gyro 80, altitude 2A, battery D7, error 01.
const std::string SENSORS_50 = "21 39 " + BoardOnPty::Series(50, 10, 1) + " 05 FD EE 80 2A D7 01";
// The length 0F is 15: eight pixels (200, 205, ... 235) and the same seven trailing bytes as in
// the long reply, here speed 7, altitude 64 (100) and battery C8 (200).
const std::string SENSORS_8 = "22 0F " + BoardOnPty::Series(8, 200, 5) + " 00 07 00 40 64 C8 00";
} // namespace

TEST_F(Skyla2PtyTest, RealAirshipEveryPacketByteForByte)
{
    unsigned char genome[5] = {1, 2, 3, 254, 255};
    ConnectReal();
    // The empty replies stand for motor commands, which the real airship leaves unanswered.
    // Sensor, genome and epoch requests are answered in this mode too.
    mPty.board.On("21 00", SENSORS_50)
        .On("31 03 7F 81 3F", "")
        .On("AA 05 01 02 03 FE FF", "AA 00")
        .On("A0 04 03 00 0A 00", "A0 00 A0 04 02 00 10 27")
        .On("31 03 00 00 00", "");

    EXPECT_EQ(0, mRobot.ReadSensors()) << mStatus.Dump();
    // Speeds are scaled by 127 and cut to whole numbers: 1.0 gives 7F, -1.0 gives -127 or 81, and
    // 0.5 gives 63.5, sent as 3F.
    float speeds[3] = {1.0f, -1.0f, 0.5f};
    EXPECT_EQ(0, mRobot.SetMotors(speeds));
    EXPECT_EQ(0, mRobot.SetEmbeddedGenome(genome, 5)) << mStatus.Dump();
    // Both arguments travel as 16 bits, low byte first: 03 00 and 0A 00. The board answers with
    // two packets, the acknowledge A0 00 and then the result, where 02 00 is 2 cycles and 10 27 is
    // 0x2710, a fitness of 10000.
    EXPECT_EQ(0, mRobot.StartEmbeddedEpoch(3, 10)) << mStatus.Dump();
    EXPECT_EQ(0, mRobot.Disconnect());
    // The final stop is not acknowledged, so Disconnect may return before the board has seen it.
    ASSERT_TRUE(mPty.board.WaitForRequests(5, 2000));
    EXPECT_EQ((Packets{"21 00", "31 03 7F 81 3F", "AA 05 01 02 03 FE FF", "A0 04 03 00 0A 00", "31 03 00 00 00"}),
              mPty.board.Received());

    EXPECT_EQ(10, mRobot.GetVisionData()[0]);
    EXPECT_EQ(59, mRobot.GetVisionData()[49]);
    EXPECT_EQ(5, mRobot.GetBumperStatus());
    // The speed byte is signed, so FD reads as -3, while the gyro byte 80 below is unsigned and
    // reads as 128.
    EXPECT_EQ(-3, mRobot.GetSpeed());
    EXPECT_EQ(0x80, mRobot.GetYawGyro());
    EXPECT_EQ(0x2A, mRobot.GetDistance());
    EXPECT_FLOAT_EQ(215.0f, mRobot.GetLastVBat());
    EXPECT_EQ(1, mRobot.GetError());
    EXPECT_EQ(2, mRobot.GetActualEmbeddedNumCycles());
    EXPECT_EQ(10000, mRobot.GetEmbeddedFitness());
}

TEST_F(Skyla2PtyTest, SimulatedAirshipAwaitsEveryAcknowledge)
{
    // With 8 pixels the sensor request changes from code 21 to 22, and the shorter reply is
    // expected.
    mRobot.SetNumVision(8);
    ConnectSimulation();
    mPty.board.On("22 00", SENSORS_8).On("31 03 81 00 7F", "31 00").On("31 03 00 00 00", "31 00");

    EXPECT_EQ(0, mRobot.ReadSensors()) << mStatus.Dump();
    // -128 goes out as -127.
    EXPECT_EQ(0, mRobot.SetMotors(-128, 0, 127));
    EXPECT_EQ(0, mRobot.Disconnect()) << mStatus.Dump();
    ASSERT_TRUE(mPty.board.WaitForRequests(3, 2000));
    EXPECT_EQ((Packets{"22 00", "31 03 81 00 7F", "31 03 00 00 00"}), mPty.board.Received());
    EXPECT_EQ(200, mRobot.GetVisionData()[0]);
    EXPECT_EQ(235, mRobot.GetVisionData()[7]);
    EXPECT_EQ(7, mRobot.GetSpeed());
    EXPECT_EQ(100, mRobot.GetDistance());
}

// The altitude controller replaces the vertical command, but disconnecting
// stops all three propellers.
TEST_F(Skyla2PtyTest, DisconnectStopsTheVerticalPropellerDespiteAltitudeControl)
{
    mRobot.SetMaintainAlt(1);
    // Altitude 100 in simulation asks for 105 - 100 = 5 upwards.
    const std::string low = "21 39 " + BoardOnPty::Series(50, 0, 0) + " 00 00 00 00 64 D7 00";
    ConnectSimulation();
    mPty.board.On("21 00", low).On("31 03 00 00 05", "31 00").On("31 03 00 00 00", "31 00");
    // This read must come before SetMotors, since it supplies the altitude from which the
    // controller works out the vertical command.
    EXPECT_EQ(0, mRobot.ReadSensors()) << mStatus.Dump();
    // The vertical 0 passed here is replaced, so the third payload byte goes out as 05.
    EXPECT_EQ(0, mRobot.SetMotors(0, 0, 0));
    EXPECT_EQ(0, mRobot.Disconnect());
    ASSERT_TRUE(mPty.board.WaitForRequests(3, 2000));
    EXPECT_EQ((Packets{"21 00", "31 03 00 00 05", "31 03 00 00 00"}), mPty.board.Received());
}

namespace
{
struct AcknowledgeCase
{
    const char* name;
    // Also compared with the packets received, so it must be written in the board's own format.
    const char* request;
    std::string reply;
    std::function<signed char(Skyla2&)> exchange;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Failures then show the case name instead of raw bytes.
void PrintTo(const AcknowledgeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Skyla2AcknowledgeTest : public Skyla2PtyTest, public ::testing::WithParamInterface<AcknowledgeCase>
{
};

const char* const EXPOSURE_MISSING = "SkylaII - Didn't receive acknoledge on set exposition time.";
const char* const POWER_MISSING = "SkylaII - Didn't receive acknoledge on set motor power range.";
const char* const MOTOR_MISSING = "SkylaII - Didn't receive acknoledge on set motor command.";

// The time goes out in tenths, cut to a whole number: 1.25 gives 12.5, sent as 0C.
signed char Exposure(Skyla2& robot)
{
    return robot.SetExpositionTime(1.25f);
}
// In simulation the range is scaled to 255: 0.5 gives 127.5, sent as 7F.
signed char Power(Skyla2& robot)
{
    return robot.SetPowerRange(0.5f);
}
// With two speeds the vertical byte is sent as 0, hence 0A 14 00.
signed char Motors(Skyla2& robot)
{
    return robot.SetMotors(10, 20);
}
} // namespace

// In simulation a missing, wrong or over-long acknowledge gives 8, and the
// next exchange is answered as if nothing had happened.
TEST_P(Skyla2AcknowledgeTest, AnythingButTheAcknowledgeGivesEight)
{
    const AcknowledgeCase& c = GetParam();
    ConnectSimulation();
    mPty.board.On(c.request, c.reply).On("21 00", SENSORS_50);
    EXPECT_EQ(Skyla2::ERR_ACKNOWLEDGE, c.exchange(mRobot));
    EXPECT_TRUE(mStatus.Has(c.message)) << mStatus.Dump();
    // Bytes left over from the bad reply would be taken for the start of this one, so a good read
    // shows that the link is back in step.
    EXPECT_EQ(0, mRobot.ReadSensors()) << mStatus.Dump();
    EXPECT_EQ(0x2A, mRobot.GetDistance());
    ASSERT_TRUE(mPty.board.WaitForRequests(2, 2000));
    EXPECT_EQ((Packets{c.request, "21 00"}), mPty.board.Received());
}

// A board may announce any payload up to 255 bytes: the whole packet is read.
const std::string LONG_REPLY = "12 FF " + BoardOnPty::Series(255, 0, 1);

// The replies fail in different ways: none at all, a wrong code, a right code with a length other
// than 0, and 13 04 01, which announces four bytes but brings one.
INSTANTIATE_TEST_SUITE_P(
    Exchanges, Skyla2AcknowledgeTest,
    ::testing::Values(AcknowledgeCase{"ExposureSilent", "12 01 0C", "", Exposure, EXPOSURE_MISSING},
                      AcknowledgeCase{"ExposureWrongLength", "12 01 0C", "12 01 00", Exposure, EXPOSURE_MISSING},
                      AcknowledgeCase{"ExposureLongPayload", "12 01 0C", LONG_REPLY, Exposure, EXPOSURE_MISSING},
                      AcknowledgeCase{"PowerRangeWrongCode", "13 01 7F", "12 00", Power, POWER_MISSING},
                      AcknowledgeCase{"PowerRangeShortPayload", "13 01 7F", "13 04 01", Power, POWER_MISSING},
                      AcknowledgeCase{"MotorsSilent", "31 03 0A 14 00", "", Motors, MOTOR_MISSING},
                      AcknowledgeCase{"MotorsWrongCode", "31 03 0A 14 00", "30 00", Motors, MOTOR_MISSING}),
    [](const ::testing::TestParamInfo<AcknowledgeCase>& info) { return std::string(info.param.name); });

TEST_F(Skyla2PtyTest, ASilentSensorReplyGivesTheLinksCode)
{
    ConnectReal();
    // Answers to the same request are used up in the order they were scripted: first silence, then
    // a full reply.
    mPty.board.SilentOn("21 00").On("21 00", SENSORS_50);
    EXPECT_EQ(TIMEOUT, mRobot.ReadSensors());
    EXPECT_EQ(1, Skyla2::GetFailureCount());
    EXPECT_EQ(0, mRobot.ReadSensors()) << mStatus.Dump();
    // A successful read sets the count back to 0, so it measures failures in a row.
    EXPECT_EQ(0, Skyla2::GetFailureCount());
}

TEST_F(Skyla2PtyTest, EmbeddedExchangesReportWithTheirBoardsPrefix)
{
    unsigned char genome[2] = {7, 8};
    ConnectReal();
    mPty.board.SilentOn("AA 02 07 08")
        .On("AA 02 07 08", "AA 05 01")
        .On("AA 02 07 08", "AA 01 00")
        .SilentOn("A0 04 01 00 01 00")
        .On("A0 04 01 00 01 00", "A0 01 00")
        .On("A0 04 01 00 01 00", "A0 00")
        .On("A0 04 01 00 01 00", "A0 00 A0 02 01 00");

    EXPECT_EQ(TIMEOUT, mRobot.SetEmbeddedGenome(genome, 2));
    EXPECT_TRUE(mStatus.Has("BTervix - Couldn't receive acknowledge on set genome.")) << mStatus.Dump();
    // A payload shorter than announced: the link's code plus 3.
    EXPECT_EQ(TIMEOUT + 3, mRobot.SetEmbeddedGenome(genome, 2));
    // AA 01 00 arrives complete but announces one byte where an acknowledge has none, which gives
    // 7 instead of a link code.
    EXPECT_EQ(7, mRobot.SetEmbeddedGenome(genome, 2));
    EXPECT_TRUE(mStatus.Has("BTervix - Incorrect packet header (0xAA,1) on receive acknowledge for set genome."))
        << mStatus.Dump();

    EXPECT_EQ(TIMEOUT, mRobot.StartEmbeddedEpoch(1, 1));
    EXPECT_TRUE(mStatus.Has("BTervix - Couldn't receive acknowledge on start epoch")) << mStatus.Dump();
    EXPECT_EQ(7, mRobot.StartEmbeddedEpoch(1, 1));
    EXPECT_TRUE(mStatus.Has("BTervix - Incorrect packet header (0xA0,1) on receive acknowledge for start epoch."))
        << mStatus.Dump();
    // The acknowledge A0 00 came but the result packet did not, and that has its own code, 8.
    EXPECT_EQ(8, mRobot.StartEmbeddedEpoch(1, 1));
    EXPECT_TRUE(mStatus.Has("BTervix - Didn't receive end of epoch packet.")) << mStatus.Dump();
    // Here the second packet does arrive, but with length 2 instead of the 4 that a cycle count
    // and a fitness take up.
    EXPECT_EQ(7, mRobot.StartEmbeddedEpoch(1, 1));
    EXPECT_TRUE(mStatus.Has("BTervix - Incorrect packet header (0xA0,2) on receive end of epoch packet."))
        << mStatus.Dump();
    // The airship's own packet reader writes nothing of its own.
    EXPECT_FALSE(mStatus.Contains("ReceivePacket error")) << mStatus.Dump();
}

TEST_F(Skyla2PtyTest, ASendOnAClosedLinkGivesItsCode)
{
    // Not connected: every send fails with the link's code 1.
    EXPECT_EQ(1, mRobot.SetExpositionTime(2.0f));
    EXPECT_TRUE(mStatus.Has("SkylaII - Couldn't set exposition time."));
    EXPECT_EQ(1, mRobot.SetPowerRange(1.0f));
    EXPECT_TRUE(mStatus.Has("Skyla2 - Couldn't set motor power range. Error code: 1"));
    EXPECT_EQ(1, mRobot.SetMotors(1, 1, 1));
    EXPECT_TRUE(mStatus.Has("SkylaII - Couldn't send set motor command Error code: 1"));
    EXPECT_EQ(1, mRobot.ReadSensors());
    // Three sends failed before the read, yet the count is 1: failed commands do not add to it.
    EXPECT_EQ(1, Skyla2::GetFailureCount());
}
