// The Koala's ASCII protocol against a scripted link.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot/koala.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "support/scriptedlink.h"
#include "support/tempdir.h"
#include "utils/logger.h"

namespace
{
// Each test scripts the replies first, then calls the robot and compares the lines sent. The robot
// is declared after the link, so it is destroyed while the link still exists.
class KoalaTest : public ::testing::Test
{
protected:
    KoalaTest()
    {
        mRobot.SetCommLink(&mLink);
        mRobot.Initialize();
        mLink.SetConnected(true);
    }
    std::vector<std::string> Sent() const
    {
        std::vector<std::string> lines;
        for (const wxString& s : mLink.SentStrings())
            lines.push_back(std::string(s.utf8_str()));
        return lines;
    }
    // Builds a reply whose values rise by 4: Values("n", 16, 0) gives "n,0,4,...,60". The robot
    // drops the two lowest bits, so neighbouring sensors still differ by one once stored.
    static std::string Values(const char* letter, int count, int first)
    {
        std::string line = letter;
        for (int i = 0; i < count; ++i)
            line += "," + std::to_string(first + 4 * i);
        return line + "\r\n";
    }
    CaptureStatus mStatus;
    ScriptedLink mLink;
    Koala mRobot;
};

using Lines = std::vector<std::string>;
} // namespace

TEST_F(KoalaTest, ReadSensorsSendsItsCommandsAndStoresSixteenValuesEach)
{
    EXPECT_EQ(16, mRobot.GetNumDistance());
    // Replies are used up in the order they are queued, which must match the order of the commands
    // E, N, O.
    mLink.ReplyLine("e,-7,12\r\n").ReplyLine(Values("n", 16, 0)).ReplyLine(Values("o", 16, 1023 - 60));
    mRobot.ClearChanged();
    EXPECT_EQ(0, mRobot.ReadSensors());
    EXPECT_EQ((Lines{"E\n", "N\n", "O\n"}), Sent());
    EXPECT_TRUE(mRobot.HasChanged());
    EXPECT_EQ(-7, mRobot.GetSpeedLeft());
    EXPECT_EQ(12, mRobot.GetSpeedRight());
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(i, mRobot.GetDistanceData()[i]);
        // The raw values run from 963 to 1023 and are stored as 240 to 255, so the largest one
        // just fits a byte.
        EXPECT_EQ(((1023 - 60 + 4 * i) >> 2), mRobot.GetAmbientData()[i]);
    }

    // Groups cleared in the mask are not read.
    mLink.ClearSent();
    mRobot.SetSensorMask(SENSOR_DISTANCE);
    // Only one reply is queued: a command for speeds or ambient light would find none or take the
    // wrong one.
    mLink.ReplyLine(Values("n", 16, 0));
    EXPECT_EQ(0, mRobot.ReadSensors());
    EXPECT_EQ(Lines{"N\n"}, Sent());
}

TEST_F(KoalaTest, MotorAndLedCommands)
{
    mLink.ReplyLine("d\r\n").ReplyLine("l\r\n").ReplyLine("d\r\n");
    float speeds[3] = {0.5f, -2.0f, 1.0f};
    // Speeds are limited to -1..1 in the caller's array and then scaled by 100: 0.5 is sent as 50,
    // and -2 becomes -1 and is sent as -100.
    EXPECT_EQ(0, mRobot.SetMotors(speeds));
    EXPECT_FLOAT_EQ(-1.0f, speeds[1]);
    EXPECT_EQ(0, mRobot.SetLED(1, false));
    // The version with two whole numbers sends them as they are, without scaling.
    EXPECT_EQ(0, mRobot.SetMotors(-128, 127));
    EXPECT_EQ((Lines{"D,50,-100\n", "L,1,0\n", "D,-128,127\n"}), Sent());
}

TEST_F(KoalaTest, FailuresGiveTheirCodesAndMessages)
{
    struct Case
    {
        const char* name;
        unsigned int mask;
        std::string reply;
        signed char code;
        Lines status;
    };
    // Code 2 is a missing reply, 3 a reply with the wrong letter, and 4 the right letter with too
    // few usable numbers. Only the last kind leaves a message of the robot's own.
    const Case cases[] = {
        {"silent speeds", SENSOR_SPEED, "", 2, {}},
        {"wrong letter", SENSOR_SPEED, "z,Protocol error\r\n", 3, {}},
        {"speeds without numbers", SENSOR_SPEED, "e\r\n", 4,
         {"Koala - Couldn't parse motor speeds!", "Koala - Received \"e\r\n\""}},
        // A short reply leaves sensors unread: it is not a success.
        {"twelve distances", SENSOR_DISTANCE, Values("n", 12, 40), 4, {"Koala - Expected 16 distance values, got 12!"}},
        {"garbage distances", SENSOR_DISTANCE, "n,x\r\n", 4, {"Koala - Expected 16 distance values, got 0!"}},
        {"three ambient values", SENSOR_AMBIENT, Values("o", 3, 0), 4,
         {"Koala - Expected 16 ambient light values, got 3!"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedLink link;
        link.SetConnected(true);
        // An empty text means that no reply is queued at all, which the robot sees as silence.
        if (!c.reply.empty())
            link.ReplyLine(c.reply);
        // A new robot and link for each case, so no reply or stored speed carries over. The status
        // lines are shared and are cleared just before the read.
        Koala robot;
        robot.SetCommLink(&link);
        robot.Initialize();
        robot.SetSensorMask(c.mask);
        mStatus.Clear();
        EXPECT_EQ(c.code, robot.ReadSensors());
        Lines status;
        for (const wxString& s : mStatus.Lines())
            status.push_back(std::string(s.utf8_str()));
        EXPECT_EQ(c.status, status);
        EXPECT_EQ(0, robot.GetSpeedLeft());
    }
}

TEST_F(KoalaTest, AShortDistanceReplyKeepsTheValuesItCarried)
{
    mLink.ReplyLine(Values("n", 12, 40));
    EXPECT_EQ(4, mRobot.ReadDistanceSensors());
    // 40 is stored as 40 / 4 = 10. The twelfth value is 40 + 44 = 84, stored as 21, and the
    // thirteenth sensor keeps its initial 0.
    EXPECT_EQ(10, mRobot.GetDistanceData()[0]);
    EXPECT_EQ(21, mRobot.GetDistanceData()[11]);
    EXPECT_EQ(0, mRobot.GetDistanceData()[12]);
}

TEST_F(KoalaTest, ASpeedReplyWithoutNumbersKeepsThePreviousSpeeds)
{
    // The second reply has the right letter but empty fields. It must give the parse code without
    // overwriting 30 and -30 with zeros.
    mLink.ReplyLine("e,30,-30\r\n").ReplyLine("e,,\r\n");
    ASSERT_EQ(0, mRobot.ReadEncoders());
    EXPECT_EQ(4, mRobot.ReadEncoders());
    EXPECT_EQ(30, mRobot.GetSpeedLeft());
    EXPECT_EQ(-30, mRobot.GetSpeedRight());
}

TEST_F(KoalaTest, WithoutAConnectedLinkReadsFailWithOne)
{
    mLink.SetConnected(false);
    EXPECT_EQ(1, mRobot.ReadEncoders());
    EXPECT_EQ(1, mRobot.ReadDistanceSensors());
    EXPECT_EQ(1, mRobot.ReadAmbientLightSensors());
    EXPECT_EQ(1, mRobot.SetMotors(0, 0));
    EXPECT_TRUE(Sent().empty());
    // Disconnecting an unconnected robot succeeds without calling the link.
    EXPECT_EQ(0, mRobot.Disconnect());
    EXPECT_EQ(0, mLink.DisconnectCalls());
}

TEST_F(KoalaTest, ConnectSynchronizesAndSendsNothing)
{
    // Already connected: nothing happens.
    EXPECT_EQ(0, mRobot.Connect());
    EXPECT_EQ(0, mLink.ConnectCalls());
    EXPECT_TRUE(mStatus.Lines().empty());

    ScriptedLink link;
    // The first attempt fails with 5, which Connect must return unchanged, and the second
    // succeeds.
    link.ConnectResults({5, 0});
    mRobot.SetCommLink(&link);
    EXPECT_EQ(5, mRobot.Connect());
    EXPECT_EQ((std::vector<wxString>{"Connecting to Koala..."}), mStatus.Lines());
    mStatus.Clear();
    mRobot.ClearChanged();
    EXPECT_EQ(0, mRobot.Connect());
    // The count covers both attempts, so the failed and the successful one together synchronize
    // just once.
    EXPECT_EQ(1, link.SynchronizeCalls());
    EXPECT_TRUE(link.SentStrings().empty());
    EXPECT_TRUE(mRobot.HasChanged());
    EXPECT_EQ((std::vector<wxString>{"Connecting to Koala...", "Connection established."}), mStatus.Lines());
}

TEST_F(KoalaTest, ManualControlReturnsTheMotorResult)
{
    mLink.ReplyLine("d\r\n");
    // All eight low button bits are set, yet only the motor command may go out: the Koala gives
    // the buttons no meaning here.
    int buttons[1] = {0xFF};
    // The second axis at -1 drives forward, and with the first at 0 both wheels get the same
    // speed, 100.
    float axes[4] = {0.0f, -1.0f, 0.0f, 1.0f};
    EXPECT_EQ(0, mRobot.ManualControl(buttons, axes));
    EXPECT_EQ(Lines{"D,100,100\n"}, Sent());
    // No reply: the motor code, reported.
    EXPECT_EQ(2, mRobot.ManualControl(buttons, axes));
    EXPECT_TRUE(mStatus.Has("Couldn't set motor speeds! Error code: 2")) << mStatus.Dump();
}

TEST_F(KoalaTest, LogAndSettings)
{
    mLink.ReplyLine("e,1,-2\r\n").ReplyLine(Values("n", 16, 0));
    ASSERT_EQ(0, mRobot.ReadEncoders());
    ASSERT_EQ(0, mRobot.ReadDistanceSensors());
    TempDir dir;
    {
        Logger logger(dir.File("robot.log"), &mRobot);
        // The logger is called directly, without being registered as an observer. Leaving the
        // block closes the file before it is read.
        logger.Update(&mRobot, nullptr);
    }
    const std::string log = TempDir::Read(dir.File("robot.log"));
    EXPECT_NE(std::string::npos,
              log.find("%ROBOT - Koala\nspeed_left speed_right distance[0..15]\n"
                       "1 -2 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n"))
        << log;

    mRobot.SetSensorMask(SENSOR_SPEED | SENSOR_AMBIENT);
    const std::string text = SaveToText(mRobot);
    EXPECT_NE(std::string::npos, text.find("<robot-koala sensormask=\"5\">")) << text;
    Koala loaded;
    ASSERT_TRUE(LoadFromText(text, loaded));
    // The saved mask is 5, so the bit of SENSOR_DISTANCE, 2, is absent and must stay absent after
    // loading.
    EXPECT_EQ(5u, loaded.GetSensorMask());
}
