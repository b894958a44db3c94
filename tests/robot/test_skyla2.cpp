// The airship's arithmetic and rules without a device: the altitude
// controller, the battery smoothing and alert, the packet reader's bounds,
// the encodings of its bytes, the joystick mapping and its settings.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot/skyla2.h"
#include "robot/skyla2altitude.h"
#include "robot/skyla2packet.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "support/scriptedlink.h"
#include "support/scriptedprompt.h"
#include "support/tempdir.h"
#include "utils/evolutionpause.h"
#include "utils/logger.h"

namespace
{
// A good 50-value sensor reply with the given altitude and raw battery value.
std::vector<int> SensorReply(int altitude, int battery)
{
    // The header repeats the request byte for 50 values, 21, followed by the number of bytes still
    // to come: 50 values and 7 more make 57, which is 39.
    std::vector<int> reply = {0x21, 0x39};
    for (int i = 0; i < 50; ++i)
        reply.push_back(i);
    // In the parser's order these are bumpers, speed, a byte the parser test does not look at, yaw
    // gyro, altitude, battery and error.
    for (int b : {0x03, 0x7F, 0x00, 0x20, altitude, battery, 0x00})
        reply.push_back(b);
    return reply;
}

class Skyla2Test : public ::testing::Test
{
protected:
    Skyla2Test()
    {
        // The failure count is shared by all Skyla2 objects and outlives them, so failures from an
        // earlier test would otherwise bring the alert too soon.
        Skyla2::ResetFailureCount();
        mRobot.SetCommLink(&mLink);
        mRobot.Initialize();
        mLink.SetConnected(true);
    }
    // Queues one full reply and reads it at once, so a test sees exactly one reading per call and
    // no bytes are left over.
    signed char Read(int altitude, int battery = 215)
    {
        for (int b : SensorReply(altitude, battery))
            mLink.Reply({b});
        return mRobot.ReadSensors();
    }
    // A reading the airship does not answer.
    signed char FailRead() { return mRobot.ReadSensors(); }
    // Counts the alert by the words that both of its forms share, whether the request or the reply
    // failed.
    int Alerts() const
    {
        int alerts = 0;
        for (const wxString& line : mStatus.Lines())
            if (line.Contains("Batteries may need to be changed"))
                ++alerts;
        return alerts;
    }

    CaptureStatus mStatus;
    ScriptedLink mLink;
    Skyla2 mRobot;
};
} // namespace

// --- altitude controller ---

TEST(Skyla2Altitude, RealAirshipStepsFollowTheWindowMeans)
{
    // Each case gives six altitude values, the speed to begin with and the result of each
    // NextVertical call in turn.
    struct Case
    {
        const char* name;
        std::vector<int> window; // oldest first
        int startSpeed;
        std::vector<int> speeds; // after each call
    };
    // A smaller altitude value means higher up. With 50, 50, 50, 40, 40, 40 the older half has
    // mean 50 and the newer 40, so the airship is rising and the speed falls by 15: 42, 27, 12,
    // then 0 instead of -3. The reverse window counts as sinking and lifts 0 straight to 25.
    const Case cases[] = {
        {"near the floor: +3 up to 75", {70, 70, 70, 70, 70, 70}, 66, {69, 72, 75, 75}},
        {"rising: -15, never below 0", {50, 50, 50, 40, 40, 40}, 42, {27, 12, 0, 0}},
        {"sinking: at least 25, then +3", {40, 40, 40, 50, 50, 50}, 0, {25, 28, 31}},
        {"high enough: 0", {34, 34, 34, 34, 34, 34}, 0, {0}},
        {"steady: unchanged", {45, 45, 45, 45, 45, 45}, 0, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Skyla2Altitude altitude;
        // Reach the starting speed with readings near the floor, then fill the window.
        for (int i = 0; i < 6; ++i)
            altitude.Record(255);
        // Each step near the floor adds 3, so 66 takes 22 calls and 42 takes 14. A starting speed
        // must be a multiple of 3 and at most 75: another value would be overshot, and one above
        // 75 would keep this loop running for ever.
        while (altitude.GetSpeed() < c.startSpeed)
            altitude.NextVertical();
        ASSERT_EQ(c.startSpeed, altitude.GetSpeed());
        // Six values replace all the 255s. Record leaves the speed alone; just NextVertical
        // changes it.
        for (int value : c.window)
            altitude.Record((unsigned char)value);
        for (int expected : c.speeds)
            EXPECT_EQ(expected, altitude.NextVertical());
    }
}

TEST(Skyla2Altitude, TheWindowStartsFullOfSixtiesAndTheMeansAreIntegers)
{
    Skyla2Altitude altitude;
    EXPECT_EQ(0, altitude.NextVertical());
    // The means are worked out in NextVertical, so they are read after it and not straight after
    // Record.
    EXPECT_EQ(60, altitude.GetMean(0));
    // The oldest value sits at the write position, which wraps from 6 to 0.
    for (int value : {61, 62, 63, 64, 65, 66, 67})
        altitude.Record((unsigned char)value);
    // Seven values into six places: the seventh, 67, overwrites 61, and the write position ends at
    // 7 - 6 = 1.
    EXPECT_EQ(1, altitude.GetWindowIndex());
    altitude.NextVertical();
    // The sum is 387, and 387 / 6 = 64.5 becomes 64. The other two means cover the older three
    // values (63) and the newer three (66).
    EXPECT_EQ((62 + 63 + 64 + 65 + 66 + 67) / 6, altitude.GetMean(0));
    EXPECT_EQ((62 + 63 + 64) / 3, altitude.GetMean(1));
    EXPECT_EQ((65 + 66 + 67) / 3, altitude.GetMean(2));
}

TEST(Skyla2Altitude, SimulationRule)
{
    const struct
    {
        int altitude;
        // Below 105 the result is 105 minus the altitude, above 145 it is 145 minus the altitude,
        // and in between it is 0. So 100 gives 5, 150 gives -5, and 255 gives 145 - 255 = -110.
        int vertical;
    } cases[] = {{0, 105}, {100, 5}, {104, 1}, {105, 0}, {145, 0}, {146, -1}, {150, -5}, {255, -110}};
    for (const auto& c : cases)
        EXPECT_EQ(c.vertical, Skyla2Altitude::SimulationVertical((unsigned char)c.altitude)) << c.altitude;
}

// --- packets ---

TEST(Skyla2Packet, SensorReaderKeepsToItsCountsAndBounds)
{
    // Every byte holds its own index, so a parsed field directly shows the position it was read
    // from.
    std::vector<unsigned char> reply(59);
    for (size_t i = 0; i < reply.size(); ++i)
        reply[i] = (unsigned char)i;
    Skyla2Packet::Sensors sensors{};
    // A reply with 50 values needs 2 + 50 + 7 = 59 bytes, so 58 is refused. So are 25, which is
    // not one of the two value counts, and a null buffer.
    EXPECT_FALSE(Skyla2Packet::ParseSensors(reply.data(), 58, 50, sensors));
    EXPECT_FALSE(Skyla2Packet::ParseSensors(reply.data(), 59, 25, sensors));
    EXPECT_FALSE(Skyla2Packet::ParseSensors(nullptr, 59, 50, sensors));
    // A refused reply leaves the result untouched, here still zero.
    EXPECT_EQ(0, sensors.altitude);
    ASSERT_TRUE(Skyla2Packet::ParseSensors(reply.data(), 59, 50, sensors));
    EXPECT_EQ(2, sensors.pixels[0]);
    EXPECT_EQ(51, sensors.pixels[49]);
    EXPECT_EQ(52, sensors.bumpers);
    EXPECT_EQ(53, sensors.speed);
    EXPECT_EQ(55, sensors.yawGyro);
    EXPECT_EQ(56, sensors.altitude);
    EXPECT_EQ(57, sensors.battery);
    EXPECT_EQ(58, sensors.error);
    // With 8 values the length is 2 + 8 + 7 = 17 and the fields after the pixels move forward: the
    // yaw gyro sits at 2 + 8 + 3 = 13.
    ASSERT_TRUE(Skyla2Packet::ParseSensors(reply.data(), 17, 8, sensors));
    EXPECT_EQ(13, sensors.yawGyro);
    EXPECT_EQ(0x22, Skyla2Packet::SensorRequest(8));
    EXPECT_EQ(0x21, Skyla2Packet::SensorRequest(50));
}

TEST(Skyla2Packet, ExposureAndPowerRangeBytes)
{
    // The exposure is multiplied by 10 and cut to a whole number: 1.29 gives 12. A result above
    // 255, such as 1000, is limited to 255, and NaN becomes 0.
    EXPECT_EQ(20, Skyla2Packet::ExposureByte(2.0f));
    EXPECT_EQ(12, Skyla2Packet::ExposureByte(1.29f));
    EXPECT_EQ(255, Skyla2Packet::ExposureByte(100.0f));
    EXPECT_EQ(0, Skyla2Packet::ExposureByte(std::numeric_limits<float>::quiet_NaN()));
    // Real airship: (1/pa - 1) x 7; simulation: pa x 255.
    EXPECT_EQ(0, Skyla2Packet::PowerRangeByte(1.0f, false));
    // For the real airship 0.5 gives (2 - 1) * 7 = 7 and 0.25 gives (4 - 1) * 7 = 21.
    EXPECT_EQ(7, Skyla2Packet::PowerRangeByte(0.5f, false));
    EXPECT_EQ(21, Skyla2Packet::PowerRangeByte(0.25f, false));
    // Here 1/pa has no finite value, and the byte ends at its upper limit.
    EXPECT_EQ(255, Skyla2Packet::PowerRangeByte(0.0f, false));
    EXPECT_EQ(255, Skyla2Packet::PowerRangeByte(1.0f, true));
    // 0.5 * 255 = 127.5 is cut to 127.
    EXPECT_EQ(127, Skyla2Packet::PowerRangeByte(0.5f, true));
    EXPECT_EQ(0, Skyla2Packet::PowerRangeByte(std::numeric_limits<float>::quiet_NaN(), true));
}

// --- motors ---

TEST_F(Skyla2Test, MotorVectorTimes127TruncatedAndLimited)
{
    // 0.999 * 127 = 126.87 is cut to 126 (7E), and its negative to -126 (82); rounding would give
    // 7F and 81. Values beyond 1 are limited first, and NaN is sent as 0.
    const struct
    {
        float front, yaw, vertical;
        const char* sent;
    } cases[] = {
        {1.0f, -1.0f, 0.5f, "31 03 7F 81 3F"},
        {0.999f, -0.999f, 0.0f, "31 03 7E 82 00"},
        {2.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), "31 03 7F 81 00"},
    };
    for (const auto& c : cases)
    {
        mLink.ClearSent();
        float speeds[3] = {c.front, c.yaw, c.vertical};
        EXPECT_EQ(0, mRobot.SetMotors(speeds));
        EXPECT_EQ(c.sent, mLink.SentHex());
    }
    mLink.ClearSent();
    // The whole-number form takes units of the sent byte without scaling: 5 stays 05. -128 is
    // limited to -127 (81), and the vertical byte is 0.
    EXPECT_EQ(0, mRobot.SetMotors(-128, 5));
    EXPECT_EQ("31 03 81 05 00", mLink.SentHex());
}

TEST_F(Skyla2Test, AltitudeControlReplacesTheVerticalCommand)
{
    mRobot.SetMaintainAlt(1);
    // Real airship: readings near the floor raise the vertical speed by 3 per command.
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(0, Read(70));
    mLink.ClearSent();
    // The -100 is ignored. Each motor command moves the controller on by one step, 3 and then 6,
    // so the vertical speed depends on how often SetMotors is called and not just on the readings.
    EXPECT_EQ(0, mRobot.SetMotors(0, 0, -100));
    EXPECT_EQ(0, mRobot.SetMotors(0, 0, -100));
    EXPECT_EQ("31 03 00 00 03 31 03 00 00 06", mLink.SentHex());
    // Initialize restarts the controller.
    mRobot.Initialize();
    EXPECT_EQ(0, mRobot.GetAltitudeController().GetSpeed());
}

TEST_F(Skyla2Test, JoystickPitchForwardDrivesForwardYawTurnsThrottleLifts)
{
    // Button 8 and the roll axis at 0.7 must leave no trace in the sent bytes.
    int buttons[1] = {8};
    float axes[4] = {0.7f, -0.5f, 2.0f, -0.25f};
    EXPECT_EQ(0, mRobot.ManualControl(buttons, axes));
    // Pitch is turned round, so -0.5 becomes forward 3F. Yaw 2.0 is limited to 7F, and the
    // throttle gives -0.25 * 127 = -31.75, cut to -31 (E1).
    EXPECT_EQ("31 03 3F 7F E1", mLink.SentHex());
    // On a closed link the code 1 is both returned and written to the status lines.
    mLink.SetConnected(false);
    EXPECT_EQ(1, mRobot.ManualControl(buttons, axes));
    EXPECT_TRUE(mStatus.Has("Couldn't set motor speeds! Error code: 1")) << mStatus.Dump();
}

// --- battery ---

TEST_F(Skyla2Test, FirstReadingCountsAsFullThenTheRawValueIsSmoothed)
{
    EXPECT_EQ(0.0f, mRobot.GetBatteryLevel());
    // The first raw value, 10, does not enter the level, which starts at 254 whatever was read.
    ASSERT_EQ(0, Read(40, 10));
    EXPECT_FLOAT_EQ(254.0f, mRobot.GetBatteryLevel());
    ASSERT_EQ(0, Read(40, 215));
    // Each later reading counts 4 percent and the old level 96 percent: 0.96 * 254 + 0.04 * 215 =
    // 252.44, which is 254 - 1.56.
    EXPECT_NEAR(254.0f - 1.56f, mRobot.GetBatteryLevel(), 1e-3);
    ASSERT_EQ(0, Read(40, 215));
    EXPECT_NEAR(0.04f * 215 + 0.96f * (254.0f - 1.56f), mRobot.GetBatteryLevel(), 1e-3);
    // The last raw value is kept beside the smoothed level.
    EXPECT_FLOAT_EQ(215.0f, mRobot.GetLastVBat());
    // A new connection starts from "no reading yet" again.
    mRobot.Connect();
    EXPECT_EQ(0.0f, mRobot.GetBatteryLevel());
}

TEST(Skyla2Battery, PanelLineInVoltsAndPercent)
{
    // The first argument is the smoothed level and the second, shown in brackets, the last raw
    // value. The percentage follows the level: it falls from 100 to 56 although the raw value
    // rises from 200 to 215.
    EXPECT_EQ("Battery level: 3.97V (100%) Raw value: 254.0 (200) Motor power: 100%",
              Skyla2::BatteryText(254.0f, 200.0f));
    EXPECT_EQ("Battery level: 3.71V (56%) Raw value: 236.8 (215) Motor power: 100%",
              Skyla2::BatteryText(236.8f, 215.0f));
    EXPECT_EQ("Battery level: 0.00V (0%) Raw value: 0.0 (0) Motor power: 100%", Skyla2::BatteryText(0.0f, 0.0f));
}

TEST_F(Skyla2Test, ThreeFailedReadingsInARowAlertOnce)
{
    EXPECT_EQ(ScriptedLink::TIMEOUT, FailRead());
    EXPECT_EQ(ScriptedLink::TIMEOUT, FailRead());
    EXPECT_EQ(0, Alerts());
    // The third failure in a row brings the alert, with the code of that failure in its text.
    EXPECT_EQ(ScriptedLink::TIMEOUT, FailRead());
    ASSERT_EQ(1, Alerts()) << mStatus.Dump();
    const wxString alert = mStatus.Lines().back();
    EXPECT_TRUE(alert.StartsWith("Skyla2 - Did not receive sensor data (err 2) - Batteries may need to be changed ("))
        << alert;
    EXPECT_TRUE(alert.EndsWith(").")) << alert;
    // A fourth and later failure stays silent until a reading succeeds.
    FailRead();
    FailRead();
    EXPECT_EQ(1, Alerts());
    // A good reading sets the count back to 0, so it takes three new failures to reach the second
    // alert.
    ASSERT_EQ(0, Read(40));
    EXPECT_EQ(0, Skyla2::GetFailureCount());
    FailRead();
    FailRead();
    EXPECT_EQ(1, Alerts());
    FailRead();
    EXPECT_EQ(2, Alerts());
}

TEST_F(Skyla2Test, FailuresCountForAllAirshipsAndAcrossReconnection)
{
    FailRead();
    // Connecting does not reset the count, unlike the battery level, so the failure before it
    // still counts.
    EXPECT_EQ(0, mRobot.Connect());
    FailRead();
    ScriptedLink closed;
    Skyla2 other;
    other.SetCommLink(&closed);
    other.Initialize();
    // This third failure comes from another object on a closed link. It completes the count begun
    // by mRobot, and as the request itself could not be sent, the alert speaks of requesting with
    // code 1.
    EXPECT_EQ(1, other.ReadSensors());
    ASSERT_EQ(1, Alerts()) << mStatus.Dump();
    EXPECT_TRUE(mStatus.Lines().back().StartsWith("Skyla2 - Couldn't request sensor data (err 1) - Batteries"))
        << mStatus.Dump();
}

// Outside an evolution nothing asks for a pause; inside one, a program
// without windows has nobody to ask.
TEST_F(Skyla2Test, TheAlertAsksForAPauseOnlyInAnEvolutionOfAWindowedProgram)
{
    EXPECT_FALSE(iEvolutionRunsOnThisThread());
    EXPECT_FALSE(iRequestEvolutionPause());
    {
        // The evolution lasts as long as this object, so the check after the inner block finds the
        // thread outside it again.
        EvolutionScope evolution;
        EXPECT_TRUE(iEvolutionRunsOnThisThread());
        // The thread is in an evolution now, yet the request is still turned down because this
        // test program has no windows.
        EXPECT_FALSE(iRequestEvolutionPause());
    }
    EXPECT_FALSE(iEvolutionRunsOnThisThread());
}

// --- settings, options, log ---

TEST_F(Skyla2Test, SettingsRoundTripAndRefuseWhatTheDialogWouldNotGive)
{
    // These values differ from those of a new robot (0, 0 and 50), so a setting that was not
    // loaded would show.
    mRobot.SetSimulation(1);
    mRobot.SetMaintainAlt(1);
    mRobot.SetNumVision(8);
    mRobot.SetSensorMask(8);
    const std::string text = SaveToText(mRobot);
    // The tag is spelled robot-skla2. Saved settings carry this name, so it has to stay the same
    // for them to be recognised.
    EXPECT_NE(std::string::npos, text.find("robot-skla2")) << text;
    Skyla2 loaded;
    ASSERT_TRUE(LoadFromText(text, loaded));
    EXPECT_EQ(1, loaded.GetSimulation());
    EXPECT_EQ(1, loaded.GetMaintainAlt());
    EXPECT_EQ(8, loaded.GetNumVision());
    EXPECT_EQ(8u, loaded.GetSensorMask());

    // Two attributes hold values outside their choices and one is good. Load must still succeed,
    // refuse the two separately with a message for each, and take over simulation="1".
    const std::string bad = "<robot-skla2 sensormask=\"8\" altitude_controller=\"2\" simulation=\"1\" "
                            "num_vision=\"25\"/>";
    Skyla2 kept;
    ASSERT_TRUE(LoadFromText(bad, kept));
    EXPECT_EQ(50, kept.GetNumVision());
    EXPECT_EQ(0, kept.GetMaintainAlt());
    EXPECT_EQ(1, kept.GetSimulation());
    EXPECT_TRUE(mStatus.Has("Skyla2 - Invalid value 25 for attribute num_vision (8 or 50), keeping 50."))
        << mStatus.Dump();
    EXPECT_TRUE(mStatus.Has("Skyla2 - Invalid value 2 for attribute altitude_controller (0 or 1), keeping 0."))
        << mStatus.Dump();
}

TEST(Skyla2Configure, AsksRealOrSimulationAltitudeControlAndTheSensorCount)
{
    ScriptedPrompt prompt;
    // The first question asks for the real airship, so No turns simulation on. Choice 0 is a
    // position in the list and stands for 8 values.
    prompt.Answer(ScriptedPrompt::MESSAGE, wxNO).Answer(ScriptedPrompt::MESSAGE, wxYES).Answer(ScriptedPrompt::CHOICE, 0);
    Skyla2 robot;
    robot.Configure();
    EXPECT_EQ(1, robot.GetSimulation());
    EXPECT_EQ(1, robot.GetMaintainAlt());
    EXPECT_EQ(8, robot.GetNumVision());
    EXPECT_EQ((std::vector<wxString>{
                  "message: Configure SkylaII: Are you connecting to the real SkylaII? Answer *No* for simulation.",
                  "message: Configure SkylaII: Enable automatic altitude control?",
                  "choice: Configure SkylaII: Number of vision (or sensor) values."}),
              prompt.Asked());
    // Cancelling the count keeps it.
    prompt.Answer(ScriptedPrompt::MESSAGE, wxYES).Answer(ScriptedPrompt::MESSAGE, wxNO).Answer(ScriptedPrompt::CHOICE, -1);
    // The second run starts from the settings of the first, so the 8 below is the kept count and
    // not the 50 of a new robot.
    robot.Configure();
    EXPECT_EQ(0, robot.GetSimulation());
    EXPECT_EQ(0, robot.GetMaintainAlt());
    EXPECT_EQ(8, robot.GetNumVision());
}

// A count raised after Initialize must not make a reading store past the pixels.
TEST_F(Skyla2Test, AReadingAfterTheCountGrewStaysInsideThePixels)
{
    mRobot.SetNumVision(8);
    mRobot.Initialize();
    mRobot.SetNumVision(50);
    // The reply carries 50 values although Initialize ran with 8; the last one, 49, must still
    // arrive in its place.
    ASSERT_EQ(0, Read(40));
    EXPECT_EQ(49, mRobot.GetVisionData()[49]);
}

TEST_F(Skyla2Test, LogLegendAndRecord)
{
    TempDir dir;
    const wxString path = dir.File("robot.log");
    {
        // The logger has to end before the file is read, and it is taken off the robot first
        // because the robot lives longer.
        Logger logger(path, &mRobot);
        mRobot.AddObserver(&logger);
        ASSERT_EQ(0, Read(0x2A));
        mRobot.NotifyObservers();
        mRobot.DeleteObserver(&logger);
    }
    const std::string log = TempDir::Read(path);
    EXPECT_NE(std::string::npos,
              log.find("%ROBOT - Skyla II\nbumper anemo_period anemo_direction forward_speed distance vision[0..49]\n"))
        << log;
    // 3, 127 and 42 are the reply's bumper, speed and altitude bytes (03, 7F, 2A); the pixels
    // follow, counting up from 0.
    EXPECT_NE(std::string::npos, log.find("\n3 127 42 0 1 2 3 ")) << log;
    // The record ends with pixel 49 and a space before the line end, so nothing is written after
    // the vision values.
    EXPECT_NE(std::string::npos, log.find(" 48 49 \n")) << log;
}
