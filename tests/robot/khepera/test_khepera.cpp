// The Khepera robot class: which sensors it reads, how it scales motor
// commands, the Braitenberg reference controller, manual driving, the
// connection and its settings, against a scripted link.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot/khepera.h"
#include "robot/khepera/basickhep.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "support/scriptedlink.h"
#include "support/scriptedprompt.h"
#include "support/tempdir.h"
#include "utils/logger.h"
#include "utils/randomtools.h"

namespace
{
// Tests Khepera one level above the ASCII protocol: a call goes from the robot through its
// implementation to a ScriptedLink, and the results come back as codes, sent lines and the robot's
// own arrays. The sensor mask decides which groups ReadSensors() asks for and which counts the
// robot reports. The fixture opens the link directly instead of calling Connect(), so no set-up
// commands appear and the replies queued are those of the tested call alone. Replies must be
// queued before that call, in the order in which the robot sends its commands.
class KheperaTest : public ::testing::Test
{
protected:
    KheperaTest()
    {
        mRobot.SetCommLink(&mLink);
        mRobot.Initialize();
        mLink.SetConnected(true);
    }
    // Gives the lines recorded since the last ClearSent(), which tests call first when earlier
    // traffic would blur the comparison.
    std::vector<std::string> Sent() const
    {
        std::vector<std::string> lines;
        for (const wxString& s : mLink.SentStrings())
            lines.push_back(std::string(s.utf8_str()));
        return lines;
    }
    // Sets the distance array through a real distance reply.
    void SetDistances(const std::vector<int>& tenBit)
    {
        // Builds one "n" reply from ten-bit values, which the robot stores divided by four: 1023
        // is kept as 255. Eight values are needed, since a shorter reply makes the read fail.
        wxString line = "n";
        for (int v : tenBit)
            line << "," << v;
        mLink.ReplyLine(line + "\r\n");
        // A fatal assertion here only leaves this helper, not the test that called it; the failure
        // is still recorded.
        ASSERT_EQ(0, mRobot.ReadDistanceSensors());
        // Drops the "N" command, so that the test sees only its own traffic.
        mLink.ClearSent();
    }
    CaptureStatus mStatus;
    ScriptedLink mLink;
    Khepera mRobot;
};

using Lines = std::vector<std::string>;
// Fails every comparison, even with itself, so plain limit checks would let it through to the
// motors.
const float NaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST_F(KheperaTest, ANewKheperaReadsSpeedsDistancesAndAmbientLightThroughABasicKhepera)
{
    Khepera robot;
    EXPECT_EQ(KHEPERA_BASIC, robot.GetKheperaType());
    EXPECT_EQ("Khepera", robot.GetDesc());
    EXPECT_TRUE(robot.GetSensorEnabled(SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_AMBIENT));
    EXPECT_FALSE(robot.GetSensorEnabled(SENSOR_VISION));
    EXPECT_FALSE(robot.GetSensorEnabled(SENSOR_FLOOR));
    EXPECT_FALSE(robot.GetSensorEnabled(SENSOR_ANALOG));
    EXPECT_FALSE(robot.GetSensorEnabled(SENSOR_DELTA_POSITION));
    EXPECT_EQ(0, robot.GetDeltaPositionLeft());
    EXPECT_EQ(8, robot.GetNumDistance());
    // The robot reports zero for groups that are not enabled, although the basic implementation
    // itself knows sixteen vision values and one floor sensor.
    EXPECT_EQ(0, robot.GetNumVision());
    EXPECT_EQ(0, robot.GetNumFloorSensors());
    // Arrays exist from the start, so a view or experiment never meets a null array.
    EXPECT_NE(nullptr, robot.GetVisionData());
    EXPECT_NE(nullptr, robot.GetAnalogData());
}

TEST_F(KheperaTest, SetMotorsScalesByTheThirdValueAndWritesBackWhatItUsed)
{
    struct Case
    {
        float in[3];
        const char* sent;
        // The values left in the caller's array: both speeds after clamping and scaling, and the
        // factor in place of the raw third value.
        float out[3];
    };
    // The third value v is clamped to [-1, 1] and becomes the factor (v + 1) / 2. With 0 the
    // factor is 0.5, so 0.25 turns into 0.125, which is 12.5 percent and is sent as 12. With -1
    // the factor is 0 and the wheels stop. A NaN speed counts as 0 and a NaN scale gives factor 0.
    const Case cases[] = {
        {{0.5f, -2.0f, 1.0f}, "D,50,-100\n", {0.5f, -1.0f, 1.0f}},
        {{1.0f, 1.0f, -1.0f}, "D,0,0\n", {0.0f, 0.0f, 0.0f}},
        {{0.25f, -0.25f, 0.0f}, "D,12,-12\n", {0.125f, -0.125f, 0.5f}},
        // A scale beyond [-1, 1] or not a number must not push a wheel past 100.
        {{1.0f, -1.0f, 3.0f}, "D,100,-100\n", {1.0f, -1.0f, 1.0f}},
        {{NaN, 0.5f, 1.0f}, "D,0,50\n", {0.0f, 0.5f, 1.0f}},
        {{1.0f, 1.0f, NaN}, "D,0,0\n", {0.0f, 0.0f, 0.0f}},
        {{std::numeric_limits<float>::infinity(), -1e30f, 1.0f}, "D,100,-100\n", {1.0f, -1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sent);
        mLink.ClearSent();
        mLink.ReplyLine("d\r\n");
        // SetMotors() writes into the array it is given, so it gets a copy and the table stays as
        // it was.
        float speeds[3] = {c.in[0], c.in[1], c.in[2]};
        EXPECT_EQ(0, mRobot.SetMotors(speeds));
        EXPECT_EQ(Lines{c.sent}, Sent());
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(c.out[i], speeds[i]) << i;
    }
}

TEST_F(KheperaTest, WithoutAConnectedLinkEveryReadAndMotorCommandFailsWithOneAndSendsNothing)
{
    mLink.SetConnected(false);
    // Enables every group, so that a 1 can only come from the closed link and not from a sensor
    // that is switched off. Even the analog read gives 1 here instead of 123.
    mRobot.SetSensorMask(0xFFFFFFFFu);
    EXPECT_EQ(1, mRobot.ReadEncoders());
    EXPECT_EQ(1, mRobot.ReadDeltaPosition());
    EXPECT_EQ(1, mRobot.ReadDistanceSensors());
    EXPECT_EQ(1, mRobot.ReadFloorSensor());
    EXPECT_EQ(1, mRobot.ReadAmbientLightSensors());
    EXPECT_EQ(1, mRobot.ReadVisionSensors());
    EXPECT_EQ(1, mRobot.ReadAnalogSensors());
    EXPECT_EQ(1, mRobot.ReadSensors());
    EXPECT_EQ(1, mRobot.SetMotors(10, 10));
    float speeds[3] = {1, 1, 1};
    EXPECT_EQ(1, mRobot.SetMotors(speeds));
    EXPECT_TRUE(Sent().empty());

    // A robot that was never given a link behaves like one whose link is closed, and disconnecting
    // it counts as success.
    Khepera unlinked;
    EXPECT_EQ(1, unlinked.ReadSensors());
    EXPECT_EQ(1, unlinked.SetMotors(0, 0));
    EXPECT_EQ(1, unlinked.Connect());
    EXPECT_EQ(0, unlinked.Disconnect());
}

TEST_F(KheperaTest, ReadSensorsReadsTheEnabledGroupsInItsFixedOrder)
{
    struct Case
    {
        unsigned int mask;
        Lines replies;
        Lines sent;
        signed char code;
    };
    // The order is speeds, distances, floor, ambient light, vision, analog inputs and delta
    // positions, whatever the order of the flags in the mask. A failure ends the round: in the
    // third case the analog group returns 123, so the positions are never requested. In the fourth
    // the distance command gets no answer, which gives 2, and ambient light is skipped. An empty
    // mask is a success that sends nothing.
    const Case cases[] = {
        {SENSOR_SPEED | SENSOR_VISION, {"e,1,2\r\n", "t,2,t,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\r\n"},
         {"E\n", "T,2,T\n"}, 0},
        {SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_FLOOR | SENSOR_AMBIENT | SENSOR_VISION | SENSOR_DELTA_POSITION,
         {"e,1,2\r\n", "n,0,0,0,0,0,0,0,0\r\n", "i,4\r\n", "o,0,0,0,0,0,0,0,0\r\n",
          "t,2,t,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\r\n", "h,2,2\r\n", "g\r\n"},
         {"E\n", "N\n", "I,3\n", "O\n", "T,2,T\n", "H\n", "G,0,0\n"}, 0},
        // The basic protocol has no analog inputs: the read stops there.
        {SENSOR_AMBIENT | SENSOR_ANALOG | SENSOR_DELTA_POSITION, {"o,0,0,0,0,0,0,0,0\r\n"}, {"O\n"}, 123},
        // The first failure stops the reading with its code.
        {SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_AMBIENT, {"e,1,2\r\n"}, {"E\n", "N\n"}, 2},
        {0, {}, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sent.size());
        ScriptedLink link;
        link.SetConnected(true);
        for (const std::string& r : c.replies)
            link.ReplyLine(r);
        // The robot keeps a pointer to the link it is given. This one dies with the loop body, so
        // the fixture's link is put back at the end of each round.
        mRobot.SetCommLink(&link);
        mRobot.SetSensorMask(c.mask);
        EXPECT_EQ(c.code, mRobot.ReadSensors());
        Lines sent;
        for (const wxString& s : link.SentStrings())
            sent.push_back(std::string(s.utf8_str()));
        EXPECT_EQ(c.sent, sent);
        // No reply may be left over; together with the sent lines this shows that every queued
        // answer met its command.
        EXPECT_EQ(0u, link.UnreadReplyLines());
        mRobot.SetCommLink(&mLink);
    }
}

TEST_F(KheperaTest, ReadingsLandInTheRobotsArraysAndMarkItChanged)
{
    mRobot.SetSensorMask(SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_DELTA_POSITION);
    mLink.ReplyLine("e,-20,30\r\n").ReplyLine("n,1023,0,4,8,12,16,20,1000\r\n");
    // Delta positions take two exchanges, the reading and the reset of the counters. They arrive
    // halved toward zero: -3 gives -1 and 5 gives 2.
    mLink.ReplyLine("h,-3,5\r\n").ReplyLine("g\r\n");
    mRobot.ClearChanged();
    EXPECT_EQ(0, mRobot.ReadSensors());
    EXPECT_TRUE(mRobot.HasChanged());
    EXPECT_EQ(-20, mRobot.GetSpeedLeft());
    EXPECT_EQ(30, mRobot.GetSpeedRight());
    EXPECT_EQ(-1, mRobot.GetDeltaPositionLeft());
    EXPECT_EQ(2, mRobot.GetDeltaPositionRight());
    const std::vector<int> expected = {255, 0, 1, 2, 3, 4, 5, 250};
    EXPECT_EQ(expected, std::vector<int>(mRobot.GetDistanceData(), mRobot.GetDistanceData() + 8));

    // A failed read leaves the robot unchanged.
    mRobot.ClearChanged();
    mLink.ReplyLine("e\r\n");
    // A reply with the right letter but no numbers gives 4. The last good speeds stay, and no
    // change is reported that would make a reader take them for new ones.
    EXPECT_EQ(4, mRobot.ReadEncoders());
    EXPECT_FALSE(mRobot.HasChanged());
    EXPECT_EQ(-20, mRobot.GetSpeedLeft());
}

TEST_F(KheperaTest, AGroupEnabledAfterInitializeIsReadIntoItsArray)
{
    // Initialized without the turret, as an experiment would find it.
    ASSERT_FALSE(mRobot.GetSensorEnabled(SENSOR_VISION));
    // Replaces the whole mask, so the distance group is switched off at the same time and its
    // count drops to zero.
    mRobot.SetSensorMask(SENSOR_VISION | SENSOR_FLOOR);
    EXPECT_EQ(16, mRobot.GetNumVision());
    EXPECT_EQ(1, mRobot.GetNumFloorSensors());
    EXPECT_EQ(0, mRobot.GetNumDistance());
    // The floor reply comes first because ReadSensors() asks for the floor before vision. No
    // set-up replies are queued, as this link was not opened through Connect(). The floor value
    // 1020 is stored as 255, while vision values keep their size.
    mLink.ReplyLine("i,1020\r\n").ReplyLine("t,2,t,16,15,14,13,12,11,10,9,8,7,6,5,4,3,2,1\r\n");
    EXPECT_EQ(0, mRobot.ReadSensors());
    EXPECT_EQ(255, mRobot.GetFloorData()[0]);
    EXPECT_EQ(16, mRobot.GetVisionData()[0]);
    EXPECT_EQ(1, mRobot.GetVisionData()[15]);
}

TEST_F(KheperaTest, BraitenbergWithoutObstaclesDrivesSlowlyForward)
{
    for (unsigned seed = 1; seed <= 200; ++seed)
    {
        RandomTools::Init(seed);
        float motors[3] = {0, 0, 0.25f};
        mRobot.CalcBraitenberg(motors);
        // The limits are the forward bias with a random offset of up to 4 either way, in percent:
        // (6.67 - 4) / 100 is about 0.0267 and (6.67 + 4) / 100 about 0.1067. The right wheel has
        // a bias of 5, hence 0.01 to 0.09. The bounds leave a little room for rounding.
        EXPECT_GE(motors[0], 0.0266f);
        EXPECT_LE(motors[0], 0.1067f);
        EXPECT_GE(motors[1], 0.0099f);
        EXPECT_LE(motors[1], 0.0901f);
        // The scale entry is the caller's.
        EXPECT_EQ(0.25f, motors[2]);
    }
    // Two fresh offsets per call, the left one first.
    RandomTools::Init(42);
    const float leftOffset = RandomTools::RandFloat(4.0f);
    const float rightOffset = RandomTools::RandFloat(4.0f);
    // The same seed replays the same two offsets inside CalcBraitenberg(), so the exact result can
    // be computed. An extra random draw, or the right wheel drawing first, would break the match.
    RandomTools::Init(42);
    // Two entries are enough: the controller has no need of the scale entry, as the first part of
    // the test shows by finding it untouched.
    float motors[2];
    mRobot.CalcBraitenberg(motors);
    EXPECT_FLOAT_EQ((leftOffset + 6.6666665f) / 100.0f, motors[0]);
    EXPECT_FLOAT_EQ((rightOffset + 5.0f) / 100.0f, motors[1]);
}

TEST_F(KheperaTest, BraitenbergTurnsAwayFromAnObstacleOnTheSpot)
{
    struct Case
    {
        const char* name;
        std::vector<int> distances;
        // Turning right means that the left wheel, motors[0], goes forward and the right one
        // backward.
        bool turnsRight;
    };
    const Case cases[] = {
        {"front left", {0, 0, 1023, 0, 0, 0, 0, 0}, true},
        {"front right", {0, 0, 0, 1023, 0, 0, 0, 0}, false},
        {"left side and front", {1023, 1023, 1023, 200, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetDistances(c.distances);
        // Several seeds, because the random offset is added to the obstacle's effect and must not
        // be able to reverse the turn.
        for (unsigned seed = 1; seed <= 20; ++seed)
        {
            RandomTools::Init(seed);
            float motors[2];
            mRobot.CalcBraitenberg(motors);
            // Never backing away: one wheel forward as fast as the other goes back.
            EXPECT_FLOAT_EQ(0.0f, motors[0] + motors[1]);
            if (c.turnsRight)
                EXPECT_GT(motors[0], 0.1f);
            else
                EXPECT_GT(motors[1], 0.1f);
        }
    }
    // A weak reading on the front right only slows the left wheel.
    SetDistances({0, 0, 0, 40, 0, 0, 0, 0});
    RandomTools::Init(3);
    float motors[2];
    // The reading 40 is stored as 10 and contributes 10 * 4 * -24 / 800 = -1.2 percent to the left
    // wheel. The offset is at least -4 and the bias 6.67, so the wheel still goes forward, only
    // slower, and the turn on the spot doesn't set in.
    mRobot.CalcBraitenberg(motors);
    RandomTools::Init(3);
    const float left = RandomTools::RandFloat(4.0f) + 6.6666665f;
    EXPECT_FLOAT_EQ((10 * 4 * -24 / 800.0f + left) / 100.0f, motors[0]);
}

TEST_F(KheperaTest, ManualControlSteersWithYawAndPitchAndScalesWithThrottle)
{
    struct Case
    {
        float pitch, yaw, throttle;
        const char* sent;
    };
    // The throttle acts as the third motor value: 1 gives full speed, 0 half of it and -1 a stop.
    // Full pitch at throttle 0 therefore sends 50. Axes that are not a number end as a stop.
    const Case cases[] = {
        // yaw 0.5: left 0.5, right -0.5, softened by 2 asin(x) / 3.14 to 0.3335.
        {0.0f, 0.5f, 1.0f, "D,33,-33\n"},
        // Pitch forward is negative: both wheels forward, clamped to 1.
        {-2.0f, 0.0f, 1.0f, "D,100,100\n"},
        {-1.0f, 0.0f, 0.0f, "D,50,50\n"},
        {-1.0f, 0.0f, -1.0f, "D,0,0\n"},
        {NaN, NaN, NaN, "D,0,0\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sent);
        mLink.ClearSent();
        mLink.ReplyLine("d\r\n");
        int buttons[1] = {0};
        // The order is an axis that doesn't affect the result, then pitch, yaw and throttle. The
        // first is set to 0.7 to show that it changes nothing in the command.
        float axes[4] = {0.7f, c.pitch, c.yaw, c.throttle};
        EXPECT_EQ(0, mRobot.ManualControl(buttons, axes));
        EXPECT_EQ(Lines{c.sent}, Sent());
    }
    // A failed motor command is reported; the implementation's step still decides.
    mLink.SetConnected(false);
    int buttons[1] = {0};
    float axes[4] = {0, 0, 0, 0};
    // The returned 0 doesn't mean that the wheels obeyed: the motor failure shows up only in the
    // status line.
    EXPECT_EQ(0, mRobot.ManualControl(buttons, axes));
    EXPECT_TRUE(mStatus.Has("Couldn't set motor speeds! Error code: 1")) << mStatus.Dump();
}

TEST_F(KheperaTest, ConnectHandsTheLinkToTheImplementationAndReports)
{
    // Already connected: nothing is sent.
    EXPECT_EQ(0, mRobot.Connect());
    EXPECT_TRUE(Sent().empty());

    ScriptedLink link;
    link.ReplyLine("a\r\n");
    mRobot.SetCommLink(&link);
    mRobot.ClearChanged();
    EXPECT_EQ(0, mRobot.Connect());
    EXPECT_EQ(&link, mRobot.GetImpl()->GetCommLink());
    EXPECT_TRUE(mRobot.HasChanged());
    // The status was not cleared after the first call, so these two lines also show that
    // connecting an open link reports nothing.
    EXPECT_EQ((std::vector<wxString>{"Connecting to Basic Khepera...", "Connection established."}), mStatus.Lines());

    ScriptedLink silent;
    mRobot.SetCommLink(&silent);
    mStatus.Clear();
    // The link opens, but the first set-up command gets no answer. Connect() returns that code, 2,
    // and names it in the status line.
    EXPECT_EQ(2, mRobot.Connect());
    EXPECT_EQ((std::vector<wxString>{"Connecting to Basic Khepera...", "Connection failure. Error code: 2"}),
              mStatus.Lines());
}

TEST_F(KheperaTest, DisconnectStopsTheWheelsOnlyWhenConnected)
{
    // Two replies are queued and the loop below accepts one or more stop commands, so the test
    // doesn't fix how often the stop is sent, only that nothing else is.
    mLink.ReplyLine("d\r\n").ReplyLine("d\r\n");
    EXPECT_EQ(0, mRobot.Disconnect());
    ASSERT_FALSE(Sent().empty());
    for (const std::string& line : Sent())
        EXPECT_EQ("D,0,0\n", line);
    EXPECT_EQ(1, mLink.DisconnectCalls());
    EXPECT_FALSE(mLink.GetConnected());

    mLink.ClearSent();
    // On a closed link the call succeeds without a stop command and without closing the link a
    // second time.
    EXPECT_EQ(0, mRobot.Disconnect());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(1, mLink.DisconnectCalls());
}

TEST_F(KheperaTest, ForwardsAndResetPosition)
{
    EXPECT_EQ(0, mRobot.ResetPos());
    // The reset goes out as raw bytes and not as a command line. It needs no reply, and it doesn't
    // show up in Sent(), as the LED check below confirms.
    EXPECT_EQ("EE EE", mLink.SentHex());
    mLink.ReplyLine("l\r\n");
    EXPECT_EQ(0, mRobot.SetLED(1, true));
    EXPECT_EQ(Lines{"L,1,1\n"}, Sent());
    EXPECT_EQ(0, mRobot.SetFlag(1, true));
    unsigned char genome[4] = {};
    EXPECT_EQ(1, mRobot.SetEmbeddedGenome(genome, 4));
    EXPECT_EQ(1, mRobot.StartEmbeddedEpoch(10, 100));
    EXPECT_EQ(0, mRobot.GetEmbeddedFitness());
}

TEST_F(KheperaTest, ConfigureChoosesTheImplementationAndDeltaPositions)
{
    {
        ScriptedPrompt prompt;
        // Cancelled choice: the basic Khepera; delta positions yes; no turret, no floor sensor.
        prompt.Answer(ScriptedPrompt::CHOICE, -1).Answer(ScriptedPrompt::MESSAGE, wxYES);
        prompt.Answer(ScriptedPrompt::MESSAGE, wxNO).Answer(ScriptedPrompt::MESSAGE, wxNO);
        mRobot.Configure();
        EXPECT_EQ(KHEPERA_BASIC, mRobot.GetKheperaType());
        EXPECT_TRUE(mRobot.GetSensorEnabled(SENSOR_DELTA_POSITION));
        EXPECT_TRUE(mStatus.Has("Selected Basic Khepera.")) << mStatus.Dump();
        const std::vector<wxString> asked = prompt.Asked();
        ASSERT_EQ(4u, asked.size());
        EXPECT_EQ("choice: Configure Khepera: Please select your Khepera of choice:", asked[0]);
        EXPECT_EQ("message: Configure Khepera: Enable delta positions reading?", asked[1]);
    }
    {
        // Delta positions are cleared first; the implementation's options change the shared mask.
        ScriptedPrompt prompt;
        // The first block left delta positions enabled, so "no" has to clear the flag here. The
        // two "yes" answers add vision and floor, and the floor sensor switches ambient light off.
        prompt.Answer(ScriptedPrompt::CHOICE, 0).Answer(ScriptedPrompt::MESSAGE, wxNO);
        prompt.Answer(ScriptedPrompt::MESSAGE, wxYES).Answer(ScriptedPrompt::MESSAGE, wxYES);
        mRobot.Configure();
        EXPECT_FALSE(mRobot.GetSensorEnabled(SENSOR_DELTA_POSITION));
        EXPECT_TRUE(mRobot.GetSensorEnabled(SENSOR_VISION | SENSOR_FLOOR));
        EXPECT_FALSE(mRobot.GetSensorEnabled(SENSOR_AMBIENT));
    }
}

TEST_F(KheperaTest, SettingsKeepTheMaskAndTheImplementation)
{
    mRobot.SetSensorMask(SENSOR_SPEED | SENSOR_VISION);
    const std::string text = SaveToText(mRobot);
    // The mask is saved as one number; the speed and vision flags together make 9.
    EXPECT_NE(std::string::npos, text.find("<robot-khepera sensormask=\"9\">")) << text;
    EXPECT_NE(std::string::npos, text.find("<khepimpl-basic>")) << text;

    Khepera loaded;
    ASSERT_TRUE(LoadFromText(text, loaded));
    // A new Khepera starts with distances and ambient light on and vision off, so an equal mask
    // proves that loading replaced the default instead of adding to it.
    EXPECT_EQ((unsigned)(SENSOR_SPEED | SENSOR_VISION), loaded.GetSensorMask());
    EXPECT_EQ(KHEPERA_BASIC, loaded.GetKheperaType());
    // The new implementation reads the loaded robot's mask.
    EXPECT_EQ(16, loaded.GetNumVision());
    // ... and talks through the robot's link, although that link was open before it existed.
    loaded.SetCommLink(&mLink);
    mLink.ReplyLine("e,3,4\r\n");
    EXPECT_EQ(0, loaded.ReadEncoders());
    EXPECT_EQ(4, loaded.GetSpeedRight());
}

TEST_F(KheperaTest, AnUnknownImplementationElementKeepsTheCurrentOne)
{
    const std::string text = SaveToText(mRobot);
    const size_t at = text.find("khepimpl-basic");
    // Makes sure the tag is there at all, otherwise the replacements below would change nothing
    // and each case would pass without testing anything.
    ASSERT_NE(std::string::npos, at);
    struct Case
    {
        const char* name;
        std::string element;
    };
    const Case cases[] = {{"unknown", "khepimpl-other"},
                          {"wrong case", "Khepimpl-basic"},
                          {"base name", "khepimpl"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string changed = text;
        size_t pos;
        // Replaces each occurrence, so that opening and closing tags still match. The search
        // restarts at the beginning, so a replacement must not contain the searched name or the
        // loop would never end; "Khepimpl-basic" is fine because the search respects case. The 14
        // is the length of the name replaced.
        while ((pos = changed.find("khepimpl-basic")) != std::string::npos)
            changed.replace(pos, 14, c.element);
        Khepera loaded;
        KheperaImpl* before = loaded.GetImpl();
        ASSERT_TRUE(LoadFromText(changed, loaded)) << changed;
        // Comparing pointers shows that the implementation object itself was kept, not exchanged
        // for another of the same type. Loading still counts as a success.
        EXPECT_EQ(before, loaded.GetImpl());
        EXPECT_EQ(KHEPERA_BASIC, loaded.GetKheperaType());
    }
}

TEST_F(KheperaTest, LogWritesTheSpeeds)
{
    TempDir dir;
    mLink.ReplyLine("e,-5,17\r\n");
    ASSERT_EQ(0, mRobot.ReadEncoders());
    {
        // The logger is destroyed at the end of this block, before the file is read, so the test
        // doesn't depend on output the logger might still be holding.
        Logger logger(dir.File("robot.log"), &mRobot);
        logger.Update(&mRobot, nullptr);
    }
    const std::string log = TempDir::Read(dir.File("robot.log"));
    EXPECT_NE(std::string::npos, log.find("%ROBOT - Khepera\nspeed_left speed_right\n-5 17\n")) << log;
}
