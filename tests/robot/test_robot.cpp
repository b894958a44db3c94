// The behaviour every robot gets from the base class, exercised through the
// hovering robot, which keeps the base connection and disconnection.
#include <gtest/gtest.h>

#include "robot/mirabel.h"
#include "support/capturestatus.h"
#include "support/scriptedlink.h"
#include "support/scriptedprompt.h"
#include "utils/xml/xmlelement.h"

namespace
{
// The prompt records a question as its kind, title and text joined by colons, so this must match
// the box in all three parts.
const char* RETRY_QUESTION = "message: Connecting: Failed to connect to robot. Do you want to re-try?";

// The link starts out unconnected here; tests that need an open link set it themselves before they
// queue a reply.
class RobotBase : public ::testing::Test
{
protected:
    RobotBase()
    {
        mRobot.SetCommLink(&mLink);
        mRobot.Initialize();
    }
    CaptureStatus mStatus;
    ScriptedLink mLink;
    Mirabel mRobot;
};
} // namespace

TEST_F(RobotBase, ConnectRetriesWhileTheUserSaysYes)
{
    // One result is used up per attempt: two failures with code 4, then success. That makes three
    // connect calls but two questions, as the last attempt has nothing to ask.
    mLink.ConnectResults({4, 4, 0});
    ScriptedPrompt prompt;
    prompt.Answer(ScriptedPrompt::MESSAGE, wxYES).Answer(ScriptedPrompt::MESSAGE, wxYES);

    EXPECT_EQ(0, mRobot.AttemptConnect());
    EXPECT_EQ(3, mLink.ConnectCalls());
    EXPECT_TRUE(mLink.GetConnected());
    EXPECT_EQ(std::vector<wxString>({RETRY_QUESTION, RETRY_QUESTION}), prompt.Asked());
    // The connecting line is written again for each attempt, the success line once at the end.
    EXPECT_EQ(std::vector<wxString>({"Connecting to Mirabel...", "Connecting to Mirabel...", "Connecting to Mirabel...",
                                     "Connection established."}),
              mStatus.Lines());
}

TEST_F(RobotBase, DecliningTheRetryReturnsTheLinkCodeAndStillRestartsTheBatteryTimer)
{
    mLink.SetDefaultConnectResult(6);
    ScriptedPrompt prompt;
    prompt.Answer(ScriptedPrompt::MESSAGE, wxNO);
    // Without this, a change marked by the constructor or Initialize could pass for the one
    // expected from the battery restart.
    mRobot.ClearChanged();

    // After No, the code of the failed attempt is returned as it is, so the caller sees the link's
    // 6.
    EXPECT_EQ(6, mRobot.AttemptConnect());
    EXPECT_EQ(1, mLink.ConnectCalls());
    EXPECT_FALSE(mLink.GetConnected());
    // A failed Connect marks nothing; the battery restart does.
    EXPECT_TRUE(mRobot.HasChanged());
    EXPECT_FALSE(mStatus.Has("Connection established."));
}

TEST_F(RobotBase, AnUnansweredRetryBoxEndsTheAttempt)
{
    // Without a prompt (nobody can answer) the box gets its cancel answer, No.
    mLink.SetDefaultConnectResult(3);
    EXPECT_EQ(3, mRobot.AttemptConnect());
    // A single connect call proves that the cancel answer ends the loop; taking it as Yes would
    // repeat the attempt for ever, as the default result stays 3.
    EXPECT_EQ(1, mLink.ConnectCalls());
}

TEST_F(RobotBase, ConnectWithoutALinkFails)
{
    // A null link is a permitted state: both calls return 1 instead of using the pointer.
    mRobot.SetCommLink(nullptr);
    EXPECT_EQ(1, mRobot.Connect());
    EXPECT_EQ(1, mRobot.Disconnect());
}

TEST_F(RobotBase, BatteryDefaultsHaveNoLimit)
{
    // A time of -1 means that no life time was set. NewBatteries restarts the timer but sets no
    // limit, so the answers stay the same after it.
    EXPECT_TRUE(mRobot.BatteriesOK());
    EXPECT_EQ(-1, mRobot.BatteryTime());
    mRobot.NewBatteries();
    EXPECT_TRUE(mRobot.BatteriesOK());
    EXPECT_EQ(-1, mRobot.BatteryTime());
}

TEST_F(RobotBase, BatteryTimeCountsDownFromTheLastChange)
{
    // The life time is set first and the count restarted after it, so the remaining time is
    // measured from this point.
    mRobot.SetBatteryLifeTime(100);
    mRobot.NewBatteries();
    EXPECT_TRUE(mRobot.BatteriesOK());
    int left = mRobot.BatteryTime();
    // The clock may move on by one between the two calls, so 99 is accepted as well as 100.
    EXPECT_GE(left, 99);
    EXPECT_LE(left, 100);
}

TEST_F(RobotBase, ChangeBatteriesStopsDisconnectsAsksAndReconnects)
{
    mLink.SetConnected(true);
    // One acknowledge is enough because the whole battery change sends a single motor stop.
    mLink.Reply({0x91}); // acknowledge of the motor stop
    ScriptedPrompt prompt;
    prompt.Answer(ScriptedPrompt::MESSAGE, wxOK);

    // The link must be connected at the start, or no stop would be sent, and it is connected again
    // on return. The result 0 is that of a completed change, with one disconnect and one connect
    // on the link.
    EXPECT_EQ(0, mRobot.ChangeBatteries());
    EXPECT_EQ("91 03 00 00 00", mLink.SentHex());
    EXPECT_EQ(1, mLink.DisconnectCalls());
    EXPECT_EQ(1, mLink.ConnectCalls());
    EXPECT_TRUE(mLink.GetConnected());
    EXPECT_EQ(std::vector<wxString>(
                  {"message: Change batteries: Please change the batteries of the robot and press OK."}),
              prompt.Asked());
}

TEST_F(RobotBase, DisconnectStopsTheMotorsOnlyOnAConnectedLink)
{
    // With the link closed no motor command is sent, yet the link's own Disconnect is still called
    // and counted.
    EXPECT_EQ(0, mRobot.Disconnect());
    EXPECT_TRUE(mLink.SentBytes().empty());
    EXPECT_EQ(1, mLink.DisconnectCalls());

    mLink.SetConnected(true);
    mLink.Reply({0x91});
    EXPECT_EQ(0, mRobot.Disconnect());
    EXPECT_EQ("91 03 00 00 00", mLink.SentHex());
    EXPECT_FALSE(mLink.GetConnected());
}

TEST(RobotSensorMask, AllSensorsAreEnabledAtConstruction)
{
    Mirabel robot;
    // All 32 bits are set, including those that have no named sensor in these tests.
    EXPECT_EQ(0xFFFFFFFFu, robot.GetSensorMask());
}

TEST(RobotSensorMask, EnabledOnlyWhenEveryAskedBitIsSet)
{
    struct Case
    {
        unsigned mask;
        unsigned asked;
        bool enabled;
    };
    // The asked value 3 covers the speed and distance bits together. Either one alone is not
    // enough, and an extra bit in the mask such as vision does no harm.
    const Case cases[] = {
        {SENSOR_SPEED | SENSOR_DISTANCE, 3, true},
        {SENSOR_SPEED, 3, false},
        {SENSOR_DISTANCE, 3, false},
        {SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_VISION, 3, true},
        {SENSOR_VISION, SENSOR_VISION, true},
        {0, SENSOR_FLOOR, false},
        {SENSOR_DELTA_POSITION, SENSOR_DELTA_POSITION, true},
    };
    Mirabel robot;
    for (const Case& c : cases)
    {
        robot.SetSensorMask(c.mask);
        EXPECT_EQ(c.enabled, robot.GetSensorEnabled(c.asked)) << "mask " << c.mask << " asked " << c.asked;
    }
}

TEST(RobotSensorMask, SetSensorEnabledChangesOnlyTheGivenBits)
{
    Mirabel robot;
    robot.SetSensorMask(SENSOR_SPEED | SENSOR_AMBIENT);
    // Distance and vision are added to speed and ambient, which makes four bits. Switching speed
    // and vision off again leaves distance and ambient, so bits outside the argument are kept in
    // both directions.
    robot.SetSensorEnabled(SENSOR_DISTANCE | SENSOR_VISION, true);
    EXPECT_EQ(unsigned(SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_AMBIENT | SENSOR_VISION), robot.GetSensorMask());
    robot.SetSensorEnabled(SENSOR_SPEED | SENSOR_VISION, false);
    EXPECT_EQ(unsigned(SENSOR_DISTANCE | SENSOR_AMBIENT), robot.GetSensorMask());
}

TEST(RobotSettings, TheMaskSurvivesSaveAndLoad)
{
    // The values include none, all, and the highest bit together with the lowest, so a mask that
    // lost its top bit or its sign on the way through the text would be noticed.
    for (unsigned mask : {0xFFFFFFFFu, 0u, 5u, 0x80000001u})
    {
        Mirabel saved;
        saved.SetSensorMask(mask);
        std::unique_ptr<XMLElement> element(saved.SaveSelf());
        Mirabel loaded;
        // A new robot has all bits set, which would let the first case pass without anything being
        // loaded. Another starting mask rules that out.
        loaded.SetSensorMask(SENSOR_FLOOR);
        loaded.Load(element.get(), nullptr);
        EXPECT_EQ(mask, loaded.GetSensorMask());
    }
}

TEST(RobotSettings, AMissingMaskKeepsTheCurrentOneAndIsReported)
{
    // Set up before Load, so that the report about the absent attribute is captured.
    CaptureStatus status;
    XMLElement element("robot-mirabel");
    Mirabel robot;
    robot.SetSensorMask(SENSOR_VISION);
    robot.Load(&element, nullptr);
    // The robot keeps its vision mask and does not fall back to all sensors.
    EXPECT_EQ(unsigned(SENSOR_VISION), robot.GetSensorMask());
    EXPECT_TRUE(status.Contains("sensormask")) << status.Dump();

    // No element at all keeps everything as well.
    robot.Load(nullptr, nullptr);
    EXPECT_EQ(unsigned(SENSOR_VISION), robot.GetSensorMask());
}
