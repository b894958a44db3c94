// The battery alert end to end: the real window runs an evolution of the
// airship's experiment over the Serial Port link against the arena's
// stand-in for the airship's board, whose battery fails after 30 readings.
// The third failed reading in a row alerts once and pauses the evolution once.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>

#include "app/evomodel.h"
#include "app/menuids.h"
#include "app/modelsettings.h"
#include "exp/skyla2experiment.h"
#include "gui/controllerfixture.h"
#include "robot/skyla2.h"
#include "support/airborneboard.h"
#include "support/tempdir.h"

namespace
{
// Used both to set up the board and to check at the end how many readings it gave.
const long GOOD_READINGS = 30;

class AirshipStandInAlertTest : public ControllerTest
{
protected:
    AirshipStandInAlertTest() : mBoard(3u, false, TIMING_LOCKSTEP, 0.1, GOOD_READINGS) {}

    void SetUp() override
    {
        // The count is shared by all airships in the process, so it has to start from zero for the
        // third failure to be the third of this test.
        Skyla2::ResetFailureCount();
        ASSERT_TRUE(wxMkdir(mTemp.File("data")));
        mCwd = std::make_unique<WorkingDirectory>(mTemp.Path());
        // The base class builds the window, so the working directory is switched before this call
        // and the handler is bound after it.
        ControllerTest::SetUp();
        mController->Bind(
            wxEVT_MENU,
            [this](wxCommandEvent& event) {
                mPosted.push_back(event.GetString());
                // The window still has to handle the line itself; this handler only keeps a copy.
                event.Skip();
            },
            ID_STATUS_LINE);

        ModelSettings* settings = mController->GetModelSettings();
        SerialPort* port = new SerialPort();
        mBoard.Reach(*port);
        SerialTimeouts t;
        // Short timeouts make an unanswered request fail after a few milliseconds, in proportion
        // to the cycle time of 20 set below.
        t.readIntervalMs = 5;
        t.readTotalMs = 5;
        port->SetTimeouts(t);
        settings->SetCommLink(port);
        Skyla2* robot = new Skyla2();
        robot->SetNumVision(8);
        robot->Initialize();
        settings->SetRobot(robot);
        settings->SetExperiment(new Skyla2Experiment());
        Model()->SetLifetime(1);
        Model()->SetCycleTime(20);
        Model()->SetNumGenerations(3);
        Model()->OnGenomeLengthChanged();
        Model()->NewPopulation(4);
    }

    void TearDown() override
    {
        // The evolution is brought to an end first, because the base class closes the window next.
        if (mController && (Model()->IsRunning() || Model()->IsPaused()))
        {
            ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_STOP));
            PumpEventsUntil([&] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 10000);
        }
        ControllerTest::TearDown();
        mCwd.reset();
    }

    EvoModel* Model() const { return mController->GetEvoModel(); }
    // Counts the status lines sent to the window that contain the text, while Logged searches the
    // text of the window's log, where the pause messages are looked for.
    int Posted(const wxString& part) const
    {
        int n = 0;
        for (const wxString& line : mPosted)
            n += line.Contains(part) ? 1 : 0;
        return n;
    }
    int Logged(const wxString& part) const
    {
        const wxString text = LogText();
        int n = 0;
        for (size_t at = text.find(part); at != wxString::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    std::string All() const
    {
        std::string all;
        for (const wxString& line : mPosted)
            all += std::string(line.utf8_str()) + "\n";
        return all;
    }

    TempDir mTemp;
    std::unique_ptr<WorkingDirectory> mCwd;
    AirborneBoard<AirshipSession> mBoard;
    std::vector<wxString> mPosted;
};
} // namespace

TEST_F(AirshipStandInAlertTest, AFailingBatteryPausesTheEvolutionOnce)
{
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_RUN));
    ASSERT_TRUE(PumpEventsUntil([&] { return Posted("Batteries may need to be changed") > 0; }, 30000)) << All();
    ASSERT_TRUE(PumpEventsUntil([&] { return Model()->IsPaused(); }, 10000)) << All();
    // Anything still queued is handled before the counts are taken, so a repeated alert or pause
    // would show up.
    ASSERT_TRUE(HandleQueuedEvents());
    EXPECT_FALSE(Model()->IsRunning());
    EXPECT_EQ(1, Posted("Skyla2 - Did not receive sensor data (err 2) - Batteries may need to be changed ("))
        << All();
    EXPECT_EQ(1, Logged("Paused evolution.")) << All();
    EXPECT_EQ(0, Logged("Couldn't pause evolution")) << All();
    // The board is stopped before its state is read, so its count can no longer change.
    mBoard.Stop();
    // Exactly 30: the requests that failed afterwards are not counted as readings.
    EXPECT_EQ(GOOD_READINGS, mBoard.Inside().GetReadings());
}
