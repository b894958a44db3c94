// The flyer over the real serial port, against a scripted flyer board on a
// pseudo-terminal: every packet byte for byte, the trims and limits of the
// servos, the camera packet that answers every motor command, the joystick's
// buttons and axes, and the codes of a silent or absent board.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boardonpty.h"
#include "robot/glidra.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "support/scriptedlink.h"

namespace
{
using Packets = std::vector<std::string>;

const signed char TIMEOUT = 2;

// The camera packet: 2 header bytes and 32 values 100, 101, ...
std::string Camera(const std::string&)
{
    return "33 20 " + BoardOnPty::Series(32, 100, 1);
}

class GlidraPtyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mPty.board.IsOk());
        mRobot.SetCommLink(&mPty.port);
        mRobot.Initialize();
    }
    void TearDown() override
    {
        mPty.board.Otherwise(Camera);
        mRobot.Disconnect();
        mPty.board.Stop();
        EXPECT_EQ(Packets{}, mPty.board.Unexpected());
    }
    // Connects: the camera's brightness and flags go out, unanswered.
    void Connect()
    {
        mPty.board.On("15 01 10", "").On("16 01 01", "");
        mPty.board.Start();
        ASSERT_EQ(0, mRobot.Connect()) << mStatus.Dump();
        ASSERT_TRUE(mPty.board.WaitForRequests(2, 2000));
        mPty.board.ClearReceived();
    }
    signed char Manual(int buttons, float roll = 0, float pitch = 0, float throttle = -1)
    {
        int jsButtons[1] = {buttons};
        float jsAxes[4] = {roll, pitch, 0.9f, throttle};
        return mRobot.ManualControl(jsButtons, jsAxes);
    }

    CaptureStatus mStatus;
    BoardOnPty mPty;
    Glidra mRobot;
};
} // namespace

TEST_F(GlidraPtyTest, MotorCommandsCarryTheTrimsAndBringTheCamera)
{
    Connect();
    mPty.board.Otherwise(Camera);
    // Trims 35 and 0: a stopped propeller and both servos at rest.
    float rest[3] = {0.0f, 0.0f, -1.0f};
    EXPECT_EQ(0, mRobot.SetMotors(rest)) << mStatus.Dump();
    EXPECT_EQ(100, mRobot.GetVisionData()[0]);
    EXPECT_EQ(131, mRobot.GetVisionData()[31]);
    // Full propeller; servos pushed past their limits.
    float full[3] = {1.0f, -1.0f, 1.0f};
    EXPECT_EQ(0, mRobot.SetMotors(full));
    EXPECT_EQ(70, mRobot.GetPitchValue());
    EXPECT_EQ(-80, mRobot.GetDirValue());
    mRobot.GetTrims().SetPitch(-127);
    mRobot.GetTrims().SetDirection(127);
    EXPECT_EQ(0, mRobot.SetMotors(-127, 127, 128));
    EXPECT_EQ(0, mRobot.SetMotors(10, -10, 0));
    ASSERT_TRUE(mPty.board.WaitForRequests(4, 2000));
    EXPECT_EQ((Packets{"33 03 00 23 00", "33 03 FF 46 B0", "33 03 80 C4 5A", "33 03 00 C4 5A"}),
              mPty.board.Received());
    EXPECT_EQ(-60, mRobot.GetPitchValue());
    EXPECT_EQ(90, mRobot.GetDirValue());
}

// The base robot's stop is a zero vector, which the flyer would take as half
// power; its own stop sends motor byte 0.
TEST_F(GlidraPtyTest, DisconnectStopsThePropeller)
{
    Connect();
    mPty.board.On("33 03 00 23 00", Camera);
    EXPECT_EQ(0, mRobot.Disconnect());
    ASSERT_TRUE(mPty.board.WaitForRequests(1, 2000));
    EXPECT_EQ(Packets{"33 03 00 23 00"}, mPty.board.Received());
    EXPECT_EQ(0, mRobot.GetMotorValue());
    EXPECT_FALSE(mPty.port.GetConnected());
}

TEST_F(GlidraPtyTest, JoystickButtonsChangeTheCameraAndTheAxesDrive)
{
    Connect();
    mPty.board.Otherwise(Camera);
    // Third button twice: flag bit 0 off and on again.
    EXPECT_EQ(0, Manual(4));
    EXPECT_EQ(0, Manual(4));
    EXPECT_EQ(1, mRobot.GetFlags());
    // Fourth brightens, fifth darkens.
    EXPECT_EQ(0, Manual(8));
    EXPECT_EQ(0, Manual(16));
    EXPECT_EQ(16, mRobot.GetBrightness());
    // Several buttons at once do nothing; roll steers; pitch forward (negative)
    // pitches down, and with the trim of 35 it meets the limit of 70.
    EXPECT_EQ(0, Manual(12, 0.5f, -0.5f, 0.0f));
    ASSERT_TRUE(mPty.board.WaitForRequests(9, 2000));
    EXPECT_EQ((Packets{"16 01 00", "33 03 00 23 00", "16 01 01", "33 03 00 23 00", "15 01 11", "33 03 00 23 00",
                       "15 01 10", "33 03 00 23 00", "33 03 7F 46 3F"}),
              mPty.board.Received());
    EXPECT_TRUE(mStatus.Has("Glidra - Flags set to 0x0."));
    EXPECT_TRUE(mStatus.Has("Glidra - Flags set to 0x1."));
    EXPECT_TRUE(mStatus.Has("Glidra - Increasing brightness to 17."));
    EXPECT_TRUE(mStatus.Has("Glidra -  Decreasing brightness to 16."));
}

// Without a device, so that the brightness can reach its ends quickly.
TEST(GlidraBrightness, StopsAtItsEndsButTheMotorsStillGo)
{
    CaptureStatus status;
    ScriptedLink link;
    link.SetConnected(true);
    Glidra robot;
    robot.SetCommLink(&link);
    int buttons[1] = {8};
    float axes[4] = {0, 0, 0, -1};
    while (robot.GetBrightness() < 255)
        robot.ManualControl(buttons, axes);
    link.ClearSent();
    robot.ManualControl(buttons, axes);
    EXPECT_TRUE(status.Has("Glidra - Brightness is 255, cannot increase."));
    EXPECT_EQ("33 03 00 23 00", link.SentHex());

    buttons[0] = 16;
    while (robot.GetBrightness() > 0)
        robot.ManualControl(buttons, axes);
    link.ClearSent();
    robot.ManualControl(buttons, axes);
    EXPECT_TRUE(status.Has("Glidra - Brightness is 0, cannot decrease."));
    EXPECT_EQ("33 03 00 23 00", link.SentHex());
}

TEST_F(GlidraPtyTest, ASilentFlyerGivesTheLinksCode)
{
    Connect();
    mPty.board.SilentOn("33 03 00 23 00").SilentOn("33 03 00 23 00");
    float rest[3] = {0.0f, 0.0f, -1.0f};
    EXPECT_EQ(TIMEOUT, mRobot.SetMotors(rest));
    EXPECT_TRUE(mStatus.Has("Glidra - Did not receive camera data")) << mStatus.Dump();
    int buttons[1] = {0};
    float axes[4] = {0, 0, 0, -1};
    EXPECT_EQ(TIMEOUT, mRobot.ManualControl(buttons, axes));
    EXPECT_TRUE(mStatus.Has("Couldn't set motor speeds! Error code: 2")) << mStatus.Dump();
}

TEST_F(GlidraPtyTest, WithoutAConnectionEverySendGivesOne)
{
    float rest[3] = {0.0f, 0.0f, -1.0f};
    EXPECT_EQ(1, mRobot.SetMotors(rest));
    EXPECT_TRUE(mStatus.Has("Couldn't set motor speeds!"));
    EXPECT_EQ(1, Manual(4));
    EXPECT_EQ(0, mRobot.ReadSensors());
    EXPECT_EQ(0, mRobot.SetLED(0, true));
}

TEST(Glidra, SettingsRoundTripAndTheCameraArray)
{
    Glidra robot;
    robot.SetSensorMask(0);
    Glidra loaded;
    ASSERT_TRUE(LoadFromText(SaveToText(robot), loaded));
    EXPECT_EQ(0u, loaded.GetSensorMask());
    EXPECT_EQ(32, robot.GetNumVision());
    robot.Initialize();
    EXPECT_EQ(0, robot.GetVisionData()[31]);
}
