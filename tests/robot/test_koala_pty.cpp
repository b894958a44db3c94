// The Koala through the real serial port against a scripted firmware.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/serialport.h"
#include "robot/koala.h"
#include "support/capturestatus.h"
#include "support/scriptedfirmware.h"

namespace
{
using Lines = std::vector<std::string>;

// The values rise by 4, so Sixteen('n', 0) ends in 0 + 4 * 15 = 60 and Sixteen('o', 400) in 460.
// The cycle test expects 15 and 115 at index 15, a quarter of what was sent.
std::string Sixteen(char letter, int first)
{
    std::string line(1, letter);
    for (int i = 0; i < 16; ++i)
        line += "," + std::to_string(first + 4 * i);
    return line + "\r\n";
}

class KoalaPtyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFirmware.IsOk());
        mPort.SetCommPort(mFirmware.DevicePath());
        // Short timeouts keep a reply that does not come from slowing the tests.
        SerialTimeouts fast;
        fast.readIntervalMs = 3;
        fast.readTotalMs = 3;
        mPort.SetTimeouts(fast);
        mRobot.SetCommLink(&mPort);
        mRobot.Initialize();
    }
    // Members are destroyed from the last to the first, so the robot goes before the port it
    // points to.
    CaptureStatus mStatus;
    ScriptedFirmware mFirmware;
    SerialPort mPort;
    Koala mRobot;
};
} // namespace

TEST_F(KoalaPtyTest, ACycleByteForByte)
{
    // The script follows the call order below. Both D,0,0 lines belong to Disconnect, the one call
    // left after SetLED.
    mFirmware.On("E\n", "e,-3,3\r\n")
        .On("N\n", Sixteen('n', 0))
        .On("O\n", Sixteen('o', 400))
        .On("D,-20,20\n", "d\r\n")
        .On("L,2,1\n", "l\r\n")
        .On("D,0,0\n", "d\r\n")
        .On("D,0,0\n", "d\r\n");
    mFirmware.Start();
    // The Koala sends nothing to connect.
    ASSERT_EQ(0, mRobot.Connect()) << mStatus.Dump();
    EXPECT_EQ(0, mRobot.ReadSensors());
    EXPECT_EQ(0, mRobot.SetMotors(-20, 20));
    EXPECT_EQ(0, mRobot.SetLED(2, true));
    EXPECT_EQ(0, mRobot.Disconnect());
    mFirmware.Stop();
    EXPECT_EQ((Lines{"E\n", "N\n", "O\n", "D,-20,20\n", "L,2,1\n", "D,0,0\n", "D,0,0\n"}), mFirmware.Received());
    EXPECT_EQ(Lines{}, mFirmware.Unexpected());
    EXPECT_EQ(-3, mRobot.GetSpeedLeft());
    EXPECT_EQ(15, mRobot.GetDistanceData()[15]);
    EXPECT_EQ(115, mRobot.GetAmbientData()[15]);
}

TEST_F(KoalaPtyTest, ShortRepliesSilenceAndADisappearingRobot)
{
    // The first E is met with silence and gives 2, the second gets a line with the wrong letter
    // and gives 3. The line closes on O.
    mFirmware.On("N\n", "n,1,2,3\r\n").SilentOn("E\n").On("E\n", "z\r\n").CloseOn("O\n");
    mFirmware.Start();
    ASSERT_EQ(0, mRobot.Connect());
    EXPECT_EQ(4, mRobot.ReadDistanceSensors());
    EXPECT_TRUE(mStatus.Has("Koala - Expected 16 distance values, got 3!")) << mStatus.Dump();
    EXPECT_EQ(2, mRobot.ReadEncoders());
    EXPECT_EQ(3, mRobot.ReadEncoders());
    auto start = std::chrono::steady_clock::now();
    EXPECT_NE(0, mRobot.ReadAmbientLightSensors());
    // Repeated readings on the closed line must keep failing quickly; all six failures together
    // get three seconds.
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(0, mRobot.ReadSensors());
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
    mFirmware.Stop();
    EXPECT_EQ(Lines{}, mFirmware.Unexpected());
}
