// The hovering robot's exchanges, byte for byte.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "robot/mirabel.h"
#include "support/capturestatus.h"
#include "support/scriptedlink.h"
#include "support/tempdir.h"
#include "utils/logger.h"
#include "utils/xml/xmlelement.h"

namespace
{
// The link is marked connected directly, after Initialize, so no Connect call takes part and the
// sent bytes belong to the tested exchange alone.
class MirabelTest : public ::testing::Test
{
protected:
    MirabelTest()
    {
        mRobot.SetCommLink(&mLink);
        mRobot.Initialize();
        mLink.SetConnected(true);
    }
    // Runs ManualControl with the buttons and (roll, pitch, yaw, throttle).
    signed char Manual(int buttons, float pitch = 0, float yaw = 0, float throttle = 0)
    {
        int jsButtons[1] = {buttons};
        // Roll is held at 0.9 and not at 0, so a roll value that slipped into the motor bytes
        // would show up as 72 (0.9 * 127 = 114).
        float jsAxes[4] = {0.9f, pitch, yaw, throttle};
        return mRobot.ManualControl(jsButtons, jsAxes);
    }
    CaptureStatus mStatus;
    ScriptedLink mLink;
    Mirabel mRobot;
};
} // namespace

TEST_F(MirabelTest, SetMotorsClampsInPlaceAndSendsScaledSignedBytes)
{
    // Replies are queued before the call because the robot sends and reads within the same call.
    mLink.Reply({0x91});
    float speeds[3] = {0.5f, -2.0f, 1.0f};
    EXPECT_EQ(0, mRobot.SetMotors(speeds));
    // Values are scaled by 127 and cut towards zero: 0.5 gives 63 (3F), -2 is first limited to -1
    // and gives -127 (81), 1 gives 127 (7F).
    EXPECT_EQ("91 03 3F 81 7F", mLink.SentHex());
    // The caller's array is changed as well: the -2 comes back as -1, while values within the
    // range stay as they were.
    EXPECT_FLOAT_EQ(0.5f, speeds[0]);
    EXPECT_FLOAT_EQ(-1.0f, speeds[1]);
    EXPECT_FLOAT_EQ(1.0f, speeds[2]);
}

TEST_F(MirabelTest, SetMotorsTurnsValuesThatAreNoNumberIntoZero)
{
    mLink.Reply({0x91});
    float speeds[3] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -0.5f};
    EXPECT_EQ(0, mRobot.SetMotors(speeds));
    // NaN is sent as 0, infinity is limited to 1 and sent as 7F, and -0.5 gives -63, which is C1
    // as a signed byte.
    EXPECT_EQ("91 03 00 7F C1", mLink.SentHex());
    EXPECT_EQ(0.0f, speeds[0]);
    EXPECT_EQ(1.0f, speeds[1]);
}

TEST_F(MirabelTest, ExchangeResultsFollowTheReply)
{
    // Code 7 stands for a reply that came but held the wrong byte. A receive failure is the link's
    // own code plus 3, which keeps it apart from the codes of a failed send.
    struct Case
    {
        const char* name;
        std::vector<int> reply;
        signed char expected;
    };
    // ReadSensors: request 10, reply altitude and 10.
    const Case readCases[] = {
        {"good", {0x2A, 0x10}, 0},
        {"wrong end byte", {0x2A, 0x11}, 7},
        {"one byte only", {0x2A}, ScriptedLink::TIMEOUT + 3},
        {"silent", {}, ScriptedLink::TIMEOUT + 3},
    };
    // A new link and robot per case keep unread bytes and an altitude from one case out of the
    // next.
    for (const Case& c : readCases)
    {
        ScriptedLink link;
        link.SetConnected(true);
        for (int b : c.reply)
            link.Reply({b});
        Mirabel robot;
        robot.SetCommLink(&link);
        robot.Initialize();
        // Clears whatever change was marked before, so HasChanged below tells about the reading
        // alone.
        robot.ClearChanged();
        EXPECT_EQ(c.expected, robot.ReadSensors()) << c.name;
        EXPECT_EQ("10", link.SentHex()) << c.name;
        EXPECT_EQ(c.expected == 0, robot.HasChanged()) << c.name;
        // The altitude byte 2A does arrive in two of the failing cases, yet it must not be stored:
        // the value is taken over after the end byte has been checked.
        EXPECT_EQ(c.expected == 0 ? 0x2A : 0, robot.GetAltitude()) << c.name;
    }
    // SetMotors: acknowledge 91.
    const Case motorCases[] = {
        {"good", {0x91}, 0},
        {"wrong acknowledge", {0x90}, 7},
        {"silent", {}, ScriptedLink::TIMEOUT + 3},
    };
    // These robots are used without Initialize; the motor exchange needs nothing but the link.
    for (const Case& c : motorCases)
    {
        ScriptedLink link;
        link.SetConnected(true);
        for (int b : c.reply)
            link.Reply({b});
        Mirabel robot;
        robot.SetCommLink(&link);
        float speeds[3] = {0, 0, 0};
        EXPECT_EQ(c.expected, robot.SetMotors(speeds)) << c.name;
        // The request is the same in the failing cases, so a wrong or absent acknowledge causes no
        // second send.
        EXPECT_EQ("91 03 00 00 00", link.SentHex()) << c.name;
    }
    // ExecCommand: the command echoed.
    const Case commandCases[] = {
        {"echo", {0x38}, 0},
        {"other echo", {0x39}, 7},
        {"silent", {}, ScriptedLink::TIMEOUT + 3},
    };
    // The expected echo is the command byte itself, so 39 after 38 counts as a wrong reply
    // although it is a single byte as well.
    for (const Case& c : commandCases)
    {
        ScriptedLink link;
        link.SetConnected(true);
        for (int b : c.reply)
            link.Reply({b});
        Mirabel robot;
        robot.SetCommLink(&link);
        EXPECT_EQ(c.expected, robot.ExecCommand(0x38)) << c.name;
        EXPECT_EQ("38", link.SentHex()) << c.name;
    }
}

// Send failures come back unchanged, 9 and not 9 + 3. The two queued bytes are still unread
// afterwards, which shows that the method returned before trying to receive.
TEST_F(MirabelTest, AFailedSendReturnsTheLinkCodeWithoutWaitingForAReply)
{
    mLink.Reply({0x2A, 0x10});
    mLink.FailSends(9);
    EXPECT_EQ(9, mRobot.ReadSensors());
    EXPECT_EQ(2u, mLink.UnreadReplyBytes());

    mLink.SetConnected(false);
    // Removes the forced failure, so the 1 expected below comes from the closed link and not from
    // the earlier setting.
    mLink.FailSends(0);
    float speeds[3] = {0, 0, 0};
    EXPECT_EQ(1, mRobot.SetMotors(speeds));
    EXPECT_EQ(1, mRobot.ExecCommand(0x35));
}

TEST_F(MirabelTest, ReadSensorsWorksWithoutInitialize)
{
    Mirabel robot;
    robot.SetCommLink(&mLink);
    mLink.Reply({0x07, 0x10});
    EXPECT_EQ(0, robot.ReadSensors());
    EXPECT_EQ(7, robot.GetAltitude());
}

TEST_F(MirabelTest, ManualControlDrivesPitchYawAndThrottle)
{
    mLink.Reply({0x91});
    EXPECT_EQ(0, Manual(0, 0.5f, -0.5f, 2.0f));
    // Pitch, yaw and throttle fill the three motor bytes in this order: 0.5 gives 3F, -0.5 gives
    // C1, and 2.0 is limited to 1 and gives 7F.
    EXPECT_EQ("91 03 3F C1 7F", mLink.SentHex());
}

TEST_F(MirabelTest, ManualControlButtonsSendTheirCommandAfterTheMotors)
{
    const int NONE = -1;
    struct Case
    {
        int buttons;
        int command; // the byte sent after the motors, NONE for none
    };
    // The button value is compared as a whole and not bit by bit: 8 sends 38, but 8 | 16 = 24
    // matches no command. For the same reason 32 | 8 leaves hovering off.
    const Case cases[] = {
        {8, 0x38}, {16, 0x32}, {64, 0x35}, {4, NONE}, {8 | 16, NONE}, {32 | 8, NONE},
    };
    for (const Case& c : cases)
    {
        ScriptedLink link;
        link.SetConnected(true);
        link.Reply({0x91});
        // The axes are all 0, so each case starts with the same five bytes and differs just in the
        // command after them.
        std::vector<unsigned char> expected = {0x91, 0x03, 0x00, 0x00, 0x00};
        if (c.command != NONE)
        {
            // The command needs its own echo after the motor acknowledge, otherwise ManualControl
            // would not return 0.
            link.Reply({c.command});
            expected.push_back((unsigned char)c.command);
        }
        Mirabel robot;
        robot.SetCommLink(&link);
        int buttons[1] = {c.buttons};
        float axes[4] = {0, 0, 0, 0};
        EXPECT_EQ(0, robot.ManualControl(buttons, axes)) << "buttons " << c.buttons;
        EXPECT_EQ(ScriptedLink::Hex(expected), link.SentHex()) << "buttons " << c.buttons;
        EXPECT_FALSE(robot.GetHover());
    }
}

TEST_F(MirabelTest, TheHoverButtonSwitchesHoveringOnAndOff)
{
    // Acknowledge and echo alternate because each call to Manual sends the motors first and the
    // hover command second.
    mLink.Reply({0x91, 0x2B, 0x91, 0x2D});
    EXPECT_EQ(0, Manual(32));
    EXPECT_TRUE(mRobot.GetHover());
    // The button is not released between the two calls, and hovering still switches back.
    // ManualControl acts on each call with button 32, so a caller that repeats the call while the
    // button is held toggles every time.
    EXPECT_EQ(0, Manual(32));
    EXPECT_FALSE(mRobot.GetHover());
    EXPECT_EQ("91 03 00 00 00 2B 91 03 00 00 00 2D", mLink.SentHex());
    EXPECT_EQ(std::vector<wxString>({"Enabled hovering.", "Disabled hovering."}), mStatus.Lines());
}

TEST_F(MirabelTest, TheHoverFlagFollowsTheUserEvenWhenTheBoardFails)
{
    mLink.Reply({0x91}); // the command gets no echo
    // The motors are acknowledged, so the returned code is that of the hover command. Flag and
    // status line change all the same.
    EXPECT_EQ(ScriptedLink::TIMEOUT + 3, Manual(32));
    EXPECT_TRUE(mRobot.GetHover());
    EXPECT_TRUE(mStatus.Has("Enabled hovering."));
}

TEST_F(MirabelTest, ManualControlReportsAFailedMotorCommand)
{
    // No acknowledge for the motors: reported, and the result without a button.
    EXPECT_EQ(ScriptedLink::TIMEOUT + 3, Manual(0));
    EXPECT_TRUE(mStatus.Has(FormatStatusLineErr("Couldn't set motor speeds!", ScriptedLink::TIMEOUT + 3)))
        << mStatus.Dump();

    // With a button the command's result is returned.
    mStatus.Clear();
    // Drops the five motor bytes of the first call, so that SentHex below covers the second call
    // alone.
    mLink.ClearSent();
    // The 90 is used up as the wrong acknowledge, which leaves 35 as the echo of the command. So
    // code 7 is reported in the status line while the method returns 0.
    mLink.Reply({0x90, 0x35});
    EXPECT_EQ(0, Manual(64));
    EXPECT_TRUE(mStatus.Has(FormatStatusLineErr("Couldn't set motor speeds!", 7))) << mStatus.Dump();
    EXPECT_EQ("91 03 00 00 00 35", mLink.SentHex());
}

TEST_F(MirabelTest, TheLogHasTheLegendAndOneAltitudePerRecord)
{
    TempDir dir;
    wxString path = dir.File("robot.log");
    // Two complete sensor replies, with altitudes 2A (42) and 0.
    mLink.Reply({0x2A, 0x10, 0x00, 0x10});
    {
        // The inner scope ends the logger before the file is read, which the closing "%Log ended
        // at" line in the expected text needs. The observer is removed first, since the robot
        // outlives the logger.
        Logger logger(path, &mRobot);
        mRobot.AddObserver(&logger);
        ASSERT_EQ(0, mRobot.ReadSensors());
        mRobot.NotifyObservers();
        ASSERT_EQ(0, mRobot.ReadSensors());
        mRobot.NotifyObservers();
        mRobot.DeleteObserver(&logger);
    }
    std::string text = TempDir::Read(path);
    EXPECT_NE(std::string::npos, text.find("\n%ROBOT - Mirabel\naltitude\n42\n0\n%Log ended at ")) << text;
}

TEST(MirabelSettings, SavesMaskAndHoverAndLoadsThemBack)
{
    Mirabel saved;
    saved.SetSensorMask(5);
    // Switch hovering on the way the user does.
    ScriptedLink link;
    link.SetConnected(true);
    // One acknowledge for the motors and one echo for the hover command, since ManualControl runs
    // both exchanges.
    link.Reply({0x91, 0x2B});
    saved.SetCommLink(&link);
    int buttons[1] = {32};
    float axes[4] = {0, 0, 0, 0};
    CaptureStatus status;
    saved.ManualControl(buttons, axes);
    ASSERT_TRUE(saved.GetHover());

    // The caller owns the element that SaveSelf returns. Load below just borrows it, so it must
    // stay alive until that call is over.
    std::unique_ptr<XMLElement> element(saved.SaveSelf());
    EXPECT_EQ("<robot-mirabel sensormask=\"5\" hover=\"1\">", element->GetOpenTag());
    EXPECT_EQ("robot-mirabel", saved.GetXMLName());

    Mirabel loaded;
    loaded.Load(element.get(), nullptr);
    EXPECT_TRUE(loaded.GetHover());
    EXPECT_EQ(5u, loaded.GetSensorMask());

    // An element without the hover attribute leaves the flag as it was, here true from the first
    // Load, while the mask still changes from 5 to 3.
    XMLElement withoutHover("robot-mirabel");
    withoutHover.AddAttribute(new XMLAttribute("sensormask", 3));
    loaded.Load(&withoutHover, nullptr);
    EXPECT_TRUE(loaded.GetHover());
    EXPECT_EQ(3u, loaded.GetSensorMask());
}
