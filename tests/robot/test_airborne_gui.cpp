// The airship's battery alert and the flyer's trim window in the real main
// window: three failed readings pause a running evolution (and only an
// evolution: a test and manual driving go on), and the trim window lives
// with the flyer and feeds its servos.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/slider.h>

#include "app/evomodel.h"
#include "app/menuids.h"
#include "app/modelsettings.h"
#include "boardonpty.h"
#include "exp/experiment.h"
#include "ga/genome.h"
#include "ga/individual.h"
#include "gui/controllerfixture.h"
#include "nn/neuralnetwork.h"
#include "nn/neuralnetworkfactory.h"
#include "robot/glidra.h"
#include "robot/glidratrimdialog.h"
#include "robot/skyla2.h"
#include "support/scriptedlink.h"
#include "support/tempdir.h"
#include "utils/evolutionpause.h"

// The robot layer posts the window's own pause command.
static_assert(EVOLUTION_PAUSE_COMMAND == ID_MENU_EVOLUTION_PAUSE, "the airship must post Evolution > Pause");

namespace
{
// Reads the airship every cycle and drives it with nothing: enough to run
// an evolution on it.
class AirshipProbeExperiment : public Experiment
{
public:
    // The buffer has to be as long as GetNumSensorNeurons says, because SetNNInput hands its data
    // straight to the network.
    AirshipProbeExperiment() { AllocNeuronInput(2); }
    unsigned char GetNumSensorNeurons() override { return 2; }
    unsigned char GetNumOutputNeurons() override { return 2; }
    signed char InitRobot() override { return 0; }
    signed char InitEpoch(unsigned short) override { return 0; }
    signed char SetNNInput() override
    {
        // Nothing here fills mNeuronInput, so the network runs on whatever the allocation left
        // there. The alert depends on the cycles running, not on what the network computes.
        if (mNeuralNetwork)
            mNeuralNetwork->SetInput(mNeuronInput.data());
        return 0;
    }
    signed char ProcessNNOutput() override
    {
        // The network's output is ignored and the motors get zeros. The code from SetMotors goes
        // back to the caller, and a missing robot gives 1.
        float speeds[3] = {0.0f, 0.0f, 0.0f};
        return mRobot ? mRobot->SetMotors(speeds) : 1;
    }
    float ComputeFitness() override { return 0.0f; }
    wxString GetDesc() const override { return "Airship probe"; }
};

// The second byte, 0x39, is 57, the number of bytes that follow: 50 from the series (0, 5, ...
// 245, so each still fits a byte) and the 7 written out at the end.
const std::string GOOD_READING = "21 39 " + BoardOnPty::Series(50, 0, 5) + " 00 00 00 00 28 D7 00";

class AirshipAlertGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The failure count is static and outlives each robot. Failures left by an earlier test
        // would shift the moment of the alert in this one.
        Skyla2::ResetFailureCount();
        ASSERT_TRUE(mPty.board.IsOk());
        ASSERT_TRUE(wxMkdir(mTemp.File("data")));
        // The temporary folder becomes the working directory before the window is built, so
        // relative paths used from here on end up in it.
        mCwd = std::make_unique<WorkingDirectory>(mTemp.Path());
        // The window is not deleted by the fixture: TearDown closes it, and the weak reference
        // turns null once wxWidgets has destroyed it.
        mController = new Controller(&mPrompt);
        mController->Bind(
            wxEVT_MENU,
            [this](wxCommandEvent& event) {
                mPosted.push_back(event.GetString());
                // Skip passes the line on to the window's own handler. Without it the test would
                // swallow every status line before the window saw it.
                event.Skip();
            },
            ID_STATUS_LINE);
        mController->Show(true);
        PumpEventsUntil([this] { return mController->IsShownOnScreen(); }, 2000);

        // The real airship over a serial port to the scripted board, which
        // answers `mGoodReadings` sensor requests and then falls silent.
        ModelSettings* settings = mController->GetModelSettings();
        SerialPort* port = new SerialPort();
        mPty.Reach(*port);
        settings->SetCommLink(port);
        mRobot = new Skyla2();
        mRobot->Initialize();
        settings->SetRobot(mRobot);
        settings->SetExperiment(new AirshipProbeExperiment());
        mPty.board.Otherwise([this](const std::string& request) {
            // fetch_sub returns the value before the subtraction: starting at 5, the first five
            // requests see 5, 4, 3, 2, 1 and get a reading, and the sixth sees 0 and gets silence.
            // Other commands fail the first comparison, so they use up no reading, and they are
            // not answered either.
            if (request == "21 00" && mGoodReadings.fetch_sub(1) > 0)
                return GOOD_READING;
            return std::string();
        });
        // The handler is in place before the board starts, so no request can arrive without it.
        mPty.board.Start();

        Model()->SetLifetime(1);
        Model()->SetCycleTime(20);
        Model()->SetNumGenerations(3);
        // The robot and the experiment are already in the settings, so the genome length is
        // settled here before the four individuals are made with it.
        Model()->OnGenomeLengthChanged();
        Model()->NewPopulation(4);
    }

    void TearDown() override
    {
        if (mController)
        {
            // A paused evolution still counts as unfinished, so both states are stopped, and the
            // menu must be back in normal mode before the window is closed.
            if (Model()->IsRunning() || Model()->IsPaused())
            {
                Choose(ID_MENU_EVOLUTION_STOP);
                PumpEventsUntil([&] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 10000);
            }
            mController->Close(true);
            // Closing a top-level window only schedules its destruction, so events are pumped
            // until it is really gone. The working directory and the board are released after
            // that, while nothing in the window can still use them.
            EXPECT_TRUE(WaitForDestruction(mController, 20000));
        }
        mCwd.reset();
        mPty.board.Stop();
    }

    EvoModel* Model() const { return mController->GetEvoModel(); }

    // Everything the robot layer has asked for by now has reached the window
    // and been handled: its requests go through the application's queue
    // first, then to the window.
    void HandleRequests()
    {
        bool reached = false;
        // The call goes behind whatever is already in the application's queue, so once it has run,
        // the earlier requests have been passed on.
        wxTheApp->CallAfter([&] { reached = true; });
        ASSERT_TRUE(PumpEventsUntil([&] { return reached; }, 10000));
        static int count = 0;
        // The number makes each marker unique. With a fixed text, the marker of an earlier call
        // would already be in mPosted and the wait below would end at once.
        const wxString marker = wxString::Format("-- all handled %d --", ++count);
        ::StatusLine(marker);
        ASSERT_TRUE(PumpEventsUntil([&] { return Count(marker) > 0; }, 10000));
    }
    void Choose(int id)
    {
        // Posting also checks that the item can be chosen in the window's present state. Draining
        // the queues afterwards lets a test look at the result straight away.
        ASSERT_TRUE(PostMenuCommand(mController, id)) << "item " << id << " cannot be chosen";
        HandleRequests();
    }
    // Counts lines, not occurrences: a line holding the text twice adds one. LogCount below counts
    // occurrences in the whole log instead.
    int Count(const wxString& part) const
    {
        int count = 0;
        for (const wxString& line : mPosted)
            if (line.Contains(part))
                ++count;
        return count;
    }
    // The window writes its own lines straight into its log.
    int LogCount(const wxString& part) const
    {
        wxTextCtrl* log = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(ID_LOG_WINDOW, mController));
        const wxString text = log ? log->GetValue() : wxString();
        int count = 0;
        // The search restarts one character after each hit. If the log control is not found, the
        // text is empty and the count is 0.
        for (size_t at = text.find(part); at != wxString::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
    int Alerts() const { return Count("Batteries may need to be changed"); }
    bool WaitForAlert() { return PumpEventsUntil([&] { return Alerts() > 0; }, 20000); }
    std::string Posted() const
    {
        std::string all;
        for (const wxString& line : mPosted)
            all += std::string(line.utf8_str()) + "\n";
        return all;
    }

    TempDir mTemp;
    std::unique_ptr<WorkingDirectory> mCwd;
    RecordingPrompt mPrompt;
    wxWeakRef<Controller> mController;
    BoardOnPty mPty;
    Skyla2* mRobot = nullptr;
    // Atomic because the board's handler lowers it while the test body may set it, as the manual
    // driving test does after the board has started.
    std::atomic<int> mGoodReadings{5};
    std::vector<wxString> mPosted;
};
} // namespace

TEST_F(AirshipAlertGuiTest, ThreeFailedReadingsPauseTheRunningEvolutionOnce)
{
    Choose(ID_MENU_EVOLUTION_RUN);
    ASSERT_TRUE(WaitForAlert()) << Posted();
    ASSERT_TRUE(PumpEventsUntil([&] { return Model()->IsPaused(); }, 10000)) << Posted();
    // A second alert or a second pause could still be queued when the model reports the pause.
    // Draining first makes the counts of exactly one below meaningful.
    HandleRequests();
    EXPECT_FALSE(Model()->IsRunning());
    EXPECT_EQ(1, Alerts()) << Posted();
    EXPECT_EQ(1, LogCount("Paused evolution.")) << Posted();
    EXPECT_EQ(0, LogCount("Couldn't pause evolution")) << Posted();
    // The good readings came first: the count started at the first failure.
    const std::vector<std::string> requests = mPty.board.Received();
    // At least, not exactly: the airship may be asked again between the alert and the moment the
    // pause takes effect.
    EXPECT_GE(std::count(requests.begin(), requests.end(), "21 00"), 5 + Skyla2::ALERT_FAILURES);
    EXPECT_TRUE(Count("Skyla2 - Did not receive sensor data (err 2) - Batteries may need to be changed (") == 1)
        << Posted();
}

TEST_F(AirshipAlertGuiTest, AnIndividualTestGoesOnAfterTheAlert)
{
    const wxString path = mTemp.File("one.ind");
    {
        // The genome takes its length from the model's own network factory, so the saved
        // individual fits the network that will be tested.
        Individual individual(new Genome(Model()->GetNNFactory()->GetGenomeLength(), 0, 0));
        ASSERT_EQ(0, individual.SaveToDisk(path));
    }
    // The answer is queued before the menu command, because the command asks for the file while it
    // is being handled.
    mPrompt.Answer(ScriptedPrompt::FILE, path);
    Choose(ID_MENU_EVOLUTION_TEST_IND);
    // IsRunning is true for a test of one individual too, so the pause has to depend on more than
    // this flag.
    ASSERT_TRUE(Model()->IsRunning()) << Posted();
    ASSERT_TRUE(WaitForAlert()) << Posted();
    HandleRequests();
    EXPECT_TRUE(Model()->IsRunning());
    EXPECT_FALSE(Model()->IsPaused());
    EXPECT_EQ(0, LogCount("Paused evolution.")) << Posted();
    EXPECT_EQ(0, LogCount("Couldn't pause evolution")) << Posted();
}

// Manual control drives the robot from its own thread, outside any evolution.
TEST_F(AirshipAlertGuiTest, DrivingOutsideAnEvolutionIsNotPaused)
{
    // With 0 the very first request goes unanswered, so the three reads below are three failures
    // in a row.
    mGoodReadings = 0;
    ASSERT_EQ(0, mRobot->Connect());
    std::thread driver([this] {
        for (int i = 0; i < 3; ++i)
            mRobot->ReadSensors();
    });
    // The join blocks the GUI thread, so ReadSensors may only queue its alert: waiting for the
    // window from the driver thread would hang here. The queued lines are handled in
    // HandleRequests.
    driver.join();
    HandleRequests();
    EXPECT_EQ(1, Alerts()) << Posted();
    EXPECT_EQ(0, LogCount("Paused evolution.")) << Posted();
    EXPECT_EQ(0, LogCount("Couldn't pause evolution")) << Posted();
    EXPECT_FALSE(Model()->IsPaused());
    mRobot->Disconnect();
}

// --- the flyer's trim window ---

TEST(GlidraTrimWindow, OpensWithTheFlyerFeedsItsServosAndClosesWithIt)
{
    // Declared before the robot, so the link outlives it.
    ScriptedLink link;
    link.SetConnected(true);
    auto robot = std::make_unique<Glidra>();
    robot->SetCommLink(&link);
    const int id = robot->GetTrimWindowId();
    // The window is looked up by its id together with the address of this robot's trims, which
    // ties it to this flyer.
    GlidraTrimDialog* window = GlidraTrimDialog::Find(id, &robot->GetTrims());
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(window->IsShown());
    EXPECT_FALSE(window->IsModal());
    EXPECT_EQ("Pitch | Dir ", window->GetTitle());
    EXPECT_EQ("dialogBox", window->GetName());
    wxSlider* pitch = dynamic_cast<wxSlider*>(window->FindWindow(GlidraTrimDialog::ID_PITCH_TRIM));
    wxSlider* direction = dynamic_cast<wxSlider*>(window->FindWindow(GlidraTrimDialog::ID_DIRECTION_TRIM));
    ASSERT_NE(nullptr, pitch);
    ASSERT_NE(nullptr, direction);
    EXPECT_EQ(35, pitch->GetValue());
    EXPECT_EQ(0, direction->GetValue());
    EXPECT_EQ(-127, pitch->GetMin());
    EXPECT_EQ(127, pitch->GetMax());
    PumpEventsUntil([&] { return window->IsShownOnScreen(); }, 2000);
    PumpEventsFor(200);
    SaveScreenshot(window, "glidra_trim_window");

    // The user moves both sliders; the next motor command carries the new trims.
    pitch->SetValue(-10);
    // SetValue moves a slider without sending an event, so the event a user would cause is built
    // by hand. ProcessEvent runs the handler at once, and the trims can be checked without
    // pumping.
    wxCommandEvent moved(wxEVT_SLIDER, GlidraTrimDialog::ID_PITCH_TRIM);
    moved.SetEventObject(pitch);
    pitch->GetEventHandler()->ProcessEvent(moved);
    direction->SetValue(20);
    wxCommandEvent movedToo(wxEVT_SLIDER, GlidraTrimDialog::ID_DIRECTION_TRIM);
    movedToo.SetEventObject(direction);
    direction->GetEventHandler()->ProcessEvent(movedToo);
    EXPECT_EQ(-10, robot->GetTrims().GetPitch());
    EXPECT_EQ(20, robot->GetTrims().GetDirection());
    robot->SetMotors(0, 0, 0);
    // After the motor byte 00 come the trims as signed bytes: -10 is 256 - 10 = 246 = F6, and 20
    // is 14.
    EXPECT_EQ("33 03 00 F6 14", link.SentHex());

    // A flyer deleted by a worker thread leaves its window to the GUI thread.
    std::thread worker([&robot] { robot.reset(); });
    // The GUI thread is blocked until the flyer is gone, so its destructor must not wait for the
    // window. The window goes only when events are pumped again.
    worker.join();
    EXPECT_TRUE(WaitForDestruction(window, 5000));
}

// --- panels ---

namespace
{
wxColour PixelAt(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

wxImage PaintPanel(Robot& robot)
{
    // With 24 bits per pixel the grey levels come back exactly as painted.
    wxBitmap bitmap(900, 400, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    wxPoint position(0, 0);
    wxSize size(900, 400);
    robot.Paint(dc, position, size);
    // The bitmap has to be released from the device context before it is converted.
    dc.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}
} // namespace

TEST(AirbornePanels, CameraValuesShowAsGreySquares)
{
    ScriptedLink link;
    link.SetConnected(true);
    Skyla2 airship;
    airship.SetCommLink(&link);
    airship.Initialize();
    link.Reply({0x21, 0x39, 200, 100});
    // Fills the reply up to 2 + 57 = 59 bytes. The flyer reads from the same link afterwards, so a
    // wrong length here would also shift its packet.
    for (int i = 4; i < 50 + 9; ++i)
        link.Reply({0});
    ASSERT_EQ(0, airship.ReadSensors());
    // The robot's part starts at (10, 50); the squares below the caption are 15 wide.
    const wxImage airshipPanel = PaintPanel(airship);
    // Half a square, 7 pixels, puts the sample in the middle: x is 17 for the first square and 32
    // for the second.
    EXPECT_EQ(wxColour(200, 200, 200), PixelAt(airshipPanel, 10 + 7, 50 + 35));
    EXPECT_EQ(wxColour(100, 100, 100), PixelAt(airshipPanel, 10 + 15 + 7, 50 + 35));

    Glidra flyer;
    flyer.SetCommLink(&link);
    link.Reply({0x33, 0x20, 50, 150});
    for (int i = 4; i < 34; ++i)
        link.Reply({0});
    // The flyer's camera packet is the answer to a motor command, so SetMotors, not ReadSensors,
    // brings in the values 50 and 150.
    ASSERT_EQ(0, flyer.SetMotors(0, 0, 0));
    // The flyer's squares are 16 wide.
    const wxImage flyerPanel = PaintPanel(flyer);
    EXPECT_EQ(wxColour(50, 50, 50), PixelAt(flyerPanel, 10 + 8, 50 + 35));
    EXPECT_EQ(wxColour(150, 150, 150), PixelAt(flyerPanel, 10 + 16 + 8, 50 + 35));
}
