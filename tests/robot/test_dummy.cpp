// The robot without hardware: it must never touch its link.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "robot/dummy.h"
#include "support/capturestatus.h"
#include "support/scriptedlink.h"
#include "support/tempdir.h"
#include "utils/logger.h"
#include "utils/xml/xmlelement.h"

TEST(Dummy, ARunNeverTouchesTheLinkAndAlwaysSucceeds)
{
    ScriptedLink link;
    link.Strict();
    Dummy robot;
    robot.SetCommLink(&link);
    robot.Initialize();

    EXPECT_EQ(0, robot.AttemptConnect());
    for (int cycle = 0; cycle < 5; ++cycle)
    {
        // The first speed runs through 0, 0.25, 0.5, 0.75 and 1, so it stays within the limits for
        // all five cycles.
        float speeds[3] = {0.25f * cycle, -0.5f, 1.0f};
        EXPECT_EQ(0, robot.SetMotors(speeds));
        // Cleared in each cycle, so the check below shows that ReadSensors itself sets the flag
        // again, even with no new data.
        robot.ClearChanged();
        EXPECT_EQ(0, robot.ReadSensors());
        EXPECT_TRUE(robot.HasChanged());
        EXPECT_TRUE(robot.BatteriesOK());
    }
    int buttons[1] = {32};
    float axes[4] = {1, 1, 1, 1};
    EXPECT_EQ(0, robot.ManualControl(buttons, axes));
    EXPECT_EQ(0, robot.SetLED(0, true));
    EXPECT_EQ(0, robot.ExecCommand(0x2B));
    EXPECT_EQ(0, robot.ResetPos());
    EXPECT_EQ(0, robot.Disconnect());
    EXPECT_EQ(0, link.ConnectCalls());
    EXPECT_EQ(0, link.DisconnectCalls());
}

TEST(Dummy, SetMotorsLimitsTheThreeEntriesInPlace)
{
    struct Case
    {
        float in;
        float out;
    };
    // Not a number needs its own case: each comparison with it is false, so a plain limit check
    // would let it through instead of giving 0.
    const Case cases[] = {
        {0.3f, 0.3f},
        {-7.0f, -1.0f},
        {1.5f, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {-std::numeric_limits<float>::infinity(), -1.0f},
    };
    Dummy robot;
    for (const Case& c : cases)
    {
        // The fourth entry is outside the limits on purpose: if SetMotors went one entry too far,
        // 5 would become 1.
        float speeds[4] = {c.in, c.in, c.in, 5.0f};
        EXPECT_EQ(0, robot.SetMotors(speeds));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.out, speeds[i]) << "input " << c.in << " entry " << i;
        EXPECT_EQ(5.0f, speeds[3]) << "only three entries are the dummy's";
    }
}

TEST(Dummy, TheLogHasOnlyTheHeader)
{
    TempDir dir;
    wxString path = dir.File("robot.log");
    Dummy robot;
    {
        // The logger lives in its own block so that its end line is written and the file closed
        // before the text is read. It is also taken off the robot's observers before it is
        // destroyed.
        Logger logger(path, &robot);
        robot.AddObserver(&logger);
        robot.ReadSensors();
        robot.NotifyObservers();
        robot.DeleteObserver(&logger);
    }
    std::string text = TempDir::Read(path);
    // The header and the end line are searched as one piece, so a data row between them, despite
    // the notification, would fail the test.
    EXPECT_NE(std::string::npos, text.find("\n%ROBOT - Dummy [no communication]\n%Log ended at ")) << text;
}

TEST(Dummy, SavesAndLoadsItsMask)
{
    Dummy saved;
    saved.SetSensorMask(SENSOR_DISTANCE);
    // The caller owns the saved element. It stays alive for the second robot to load from.
    std::unique_ptr<XMLElement> element(saved.SaveSelf());
    EXPECT_EQ("<robot-dummy sensormask=\"2\">", element->GetOpenTag());
    EXPECT_EQ("robot-dummy", saved.GetXMLName());

    Dummy loaded;
    loaded.Load(element.get(), nullptr);
    EXPECT_EQ(unsigned(SENSOR_DISTANCE), loaded.GetSensorMask());
}
