// The basic Khepera through the real serial port against a scripted robot
// firmware on a pseudo-terminal: command lines byte for byte, replies
// parsed, and every way the robot side can go wrong.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/serialport.h"
#include "robot/khepera.h"
#include "support/capturestatus.h"
#include "support/scriptedfirmware.h"

namespace
{
using Lines = std::vector<std::string>;

// Short waits, so that a silent robot costs a fraction of a second.
SerialTimeouts FastTimeouts()
{
    SerialTimeouts t;
    t.readIntervalMs = 3;
    t.readTotalMs = 3;
    return t;
}

// The members are destroyed in reverse order, so the robot goes before the port it points to, and
// the port before the firmware at the other end. Keep that order when adding members.
class KheperaPtyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, but TearDown still runs, so it must cope
        // with a robot that was not connected.
        ASSERT_TRUE(mFirmware.IsOk());
        mPort.SetCommPort(mFirmware.DevicePath());
        mPort.SetTimeouts(FastTimeouts());
        mRobot.SetCommLink(&mPort);
        mRobot.Initialize();
    }
    void TearDown() override
    {
        // Disconnect comes before Stop because the robot sends a last "D,0,0" while disconnecting,
        // and the firmware must still be running to answer it.
        mRobot.Disconnect();
        mFirmware.Stop();
        // A line that no step or fallback accounts for fails the test here, even if the test body
        // did not look at the received lines.
        EXPECT_EQ(Lines{}, mFirmware.Unexpected());
    }
    // Starts the firmware and connects; the firmware must know "A" first.
    void Connect()
    {
        // ASSERT_EQ returns only from this helper, so after a failed connection the test body
        // carries on. The received lines are cleared so that a test sees only what was sent after
        // the connection.
        mFirmware.Start();
        ASSERT_EQ(0, mRobot.Connect()) << mStatus.Dump();
        mFirmware.ClearReceived();
    }
    CaptureStatus mStatus;
    ScriptedFirmware mFirmware;
    SerialPort mPort;
    Khepera mRobot;
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Replies "d" to every motor command, so that stopping at the end works.
std::string AcknowledgeMotors(const std::string& line)
{
    // rfind with start position 0 can match only at the beginning, which makes it a prefix test.
    return line.rfind("D,", 0) == 0 ? "d\r\n" : std::string();
}
} // namespace

TEST_F(KheperaPtyTest, AConnectionAndAControlCycleByteForByte)
{
    mFirmware.On("A,3800,800,100\n", "a\r\n")
        .On("E\n", "e,-12,34\r\n")
        .On("N\n", "n,1023,0,4,8,12,16,20,1000\r\n")
        .On("O\n", "o,500,480,400,375,250,100,75,0\r\n")
        .On("D,50,-100\n", "d\r\n")
        .On("L,0,1\n", "l\r\n")
        .Otherwise(AcknowledgeMotors);
    mFirmware.Start();
    ASSERT_EQ(0, mRobot.AttemptConnect()) << mStatus.Dump();
    EXPECT_EQ(0, mRobot.ReadSensors());
    // 0.5 is scaled to 50, while -2.0 is limited to -1 first and becomes -100. The third value
    // leaves no trace in "D,50,-100".
    float speeds[3] = {0.5f, -2.0f, 1.0f};
    EXPECT_EQ(0, mRobot.SetMotors(speeds));
    EXPECT_EQ(0, mRobot.SetLED(0, true));
    EXPECT_EQ(0, mRobot.Disconnect());
    EXPECT_FALSE(mPort.GetConnected());

    const Lines received = mFirmware.Received();
    // This has to be fatal, since begin() + 7 below would run past the end of a shorter list.
    // Further lines after the first seven are allowed.
    ASSERT_GE(received.size(), 7u);
    EXPECT_EQ((Lines{"A,3800,800,100\n", "E\n", "N\n", "O\n", "D,50,-100\n", "L,0,1\n", "D,0,0\n"}),
              Lines(received.begin(), received.begin() + 7));
    EXPECT_EQ(-12, mRobot.GetSpeedLeft());
    EXPECT_EQ(34, mRobot.GetSpeedRight());
    // The robot's 10-bit readings are divided by 4 to fit a byte: 1023 gives 255, 4 gives 1 and
    // 1000 gives 250.
    const std::vector<int> distances = {255, 0, 1, 2, 3, 4, 5, 250};
    EXPECT_EQ(distances, std::vector<int>(mRobot.GetDistanceData(), mRobot.GetDistanceData() + 8));
    // The division by 4 drops the remainder: 375 / 4 = 93.75 is stored as 93 and 75 / 4 = 18.75 as
    // 18.
    const std::vector<int> ambient = {125, 120, 100, 93, 62, 25, 18, 0};
    EXPECT_EQ(ambient, std::vector<int>(mRobot.GetAmbientData(), mRobot.GetAmbientData() + 8));
}

TEST_F(KheperaPtyTest, TurretFloorSensorAndDeltaPositions)
{
    // The mask is chosen before connecting, so that whatever the turret and position counters need
    // at connection is requested too.
    mRobot.SetSensorMask(SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_FLOOR | SENSOR_VISION | SENSOR_DELTA_POSITION);
    mFirmware.On("A,3800,800,100\n", "a\r\n")
        .On("T,2,U,1\n", "t,2,u\r\n")
        .On("W,19,48\n", "w\r\n")
        .On("E\n", "e,5,5\r\n")
        .On("N\n", "n,0,0,0,0,0,0,0,0\r\n")
        .On("I,3\n", "i,1023\r\n")
        .On("T,2,T\n", "t,2,t,10,20,30,40,50,60,70,80,90,100,110,120,130,140,150,160\r\n")
        .On("H\n", "h,-3,5\r\n")
        .On("G,0,0\n", "g\r\n")
        .Otherwise(AcknowledgeMotors);
    mFirmware.Start();
    ASSERT_EQ(0, mRobot.Connect()) << mStatus.Dump();
    EXPECT_EQ(0, mRobot.ReadSensors()) << mStatus.Dump();
    // No step may be left over, which proves that each scripted request was really made.
    EXPECT_EQ(0u, mFirmware.PendingSteps());
    EXPECT_EQ(255, mRobot.GetFloorData()[0]);
    EXPECT_EQ(160, mRobot.GetVisionData()[15]);
    // The counts are halved towards zero: -3 becomes -1, not -2, and 5 becomes 2.
    EXPECT_EQ(-1, mRobot.GetDeltaPositionLeft());
    EXPECT_EQ(2, mRobot.GetDeltaPositionRight());
}

TEST_F(KheperaPtyTest, BadRepliesGiveTheirCodesAndTheNextExchangeWorks)
{
    struct Case
    {
        const char* name;
        std::string reply;
        // 2 stands for no complete line, 3 for a reply with another letter, 4 for the right letter
        // with too few values.
        signed char code;
        const char* status;
    };
    const Case cases[] = {
        {"wrong letter", "z,Protocol error\r\n", 3, nullptr},
        {"too few values", "n,20,24\r\n", 4, "BasicKhep - Expected 8 distance values, got only 2!"},
        {"garbage", "n\x01,\xff\xfe,abc,\r\n", 4, "BasicKhep - Expected 8 distance values, got only 0!"},
        {"a line longer than the line buffer", "n" + std::string(2000, ',') + "\r\n", 2, nullptr},
        {"another command's reply, then the right one late", "e,1,2\r\nn,0,0,0,0,0,0,0,0\r\n", 3, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CaptureStatus status;
        // Each case has its own firmware, port and robot, so bytes left over from one bad reply
        // cannot reach the next case.
        ScriptedFirmware firmware;
        ASSERT_TRUE(firmware.IsOk());
        firmware.On("A,3800,800,100\n", "a\r\n").On("N\n", c.reply).On("E\n", "e,7,8\r\n");
        firmware.Otherwise(AcknowledgeMotors);
        firmware.Start();
        SerialPort port;
        port.SetCommPort(firmware.DevicePath());
        port.SetTimeouts(FastTimeouts());
        Khepera robot;
        robot.SetCommLink(&port);
        robot.Initialize();
        ASSERT_EQ(0, robot.Connect());
        EXPECT_EQ(c.code, robot.ReadDistanceSensors());
        if (c.status)
        {
            EXPECT_TRUE(status.Has(c.status)) << status.Dump();
        }
        // Whatever was left of the bad reply was dropped: the next command gets its own answer.
        EXPECT_EQ(0, robot.ReadEncoders()) << status.Dump();
        EXPECT_EQ(8, robot.GetSpeedRight());
        robot.Disconnect();
        firmware.Stop();
        EXPECT_EQ(Lines{}, firmware.Unexpected());
    }
}

TEST_F(KheperaPtyTest, ASilentRobotEndsWithCode2WithinAFractionOfASecond)
{
    // Steps for the same command are used up in order: the first "E" meets silence, the second
    // gets its reply.
    mFirmware.On("A,3800,800,100\n", "a\r\n").SilentOn("E\n").On("E\n", "e,1,1\r\n");
    mFirmware.Otherwise(AcknowledgeMotors);
    Connect();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(2, mRobot.ReadEncoders());
    EXPECT_LT(Seconds(start), 2.0);
    EXPECT_EQ(0, mRobot.ReadEncoders());
}

TEST_F(KheperaPtyTest, AReplyWithoutEndOfLineGivesCode2)
{
    // If the unfinished "e,1,2" stayed buffered, the second reply would be glued to it and the
    // right speed would not be 4.
    mFirmware.On("A,3800,800,100\n", "a\r\n").On("E\n", "e,1,2").On("E\n", "e,3,4\r\n");
    mFirmware.Otherwise(AcknowledgeMotors);
    Connect();
    EXPECT_EQ(2, mRobot.ReadEncoders());
    EXPECT_EQ(0, mRobot.ReadEncoders());
    EXPECT_EQ(4, mRobot.GetSpeedRight());
}

TEST_F(KheperaPtyTest, ARobotThatDisappearsEndsEveryExchangeAtOnce)
{
    mFirmware.On("A,3800,800,100\n", "a\r\n").On("E\n", "e,1,2\r\n").CloseOn("N\n");
    Connect();
    // The speeds are read; the distance request is the last thing the robot hears.
    EXPECT_EQ(2, mRobot.ReadSensors());
    auto start = std::chrono::steady_clock::now();
    for (int cycle = 0; cycle < 5; ++cycle)
    {
        // Only failure is required here, not a particular code. Ten calls share the 3 second limit
        // below, so none may wait long for the lost robot.
        EXPECT_NE(0, mRobot.ReadSensors());
        float speeds[3] = {1, 1, 1};
        EXPECT_NE(0, mRobot.SetMotors(speeds));
    }
    EXPECT_LT(Seconds(start), 3.0);
    EXPECT_TRUE(mFirmware.Closed());
    // The speed from the one successful read survives the failed cycles.
    EXPECT_EQ(1, mRobot.GetSpeedLeft());
}
