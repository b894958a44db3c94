// Evolution runs and tests driven through the real window: the user's menu
// choices, the dialogs answered from a script, the files in the output
// directory and the status log.
#include <algorithm>
#include <map>
#include <set>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/tokenzr.h>

#include "app/evomodel.h"
#include "app/modelsettings.h"
#include "controllerfixture.h"
#include "exp/experimentfactory.h"
#include "ga/genome.h"
#include "ga/individual.h"
#include "ga/population.h"
#include "gui/evoview.h"
#include "nn/neuralnetworkfactory.h"
#include "support/batchhelpers.h"
#include "support/tempdir.h"


namespace
{

const int kProbeCommand = wxID_HIGHEST + 77;
const int kMarkerCommand = wxID_HIGHEST + 78;

// The number of events with `id` waiting in `handler`'s queue. wx keeps the
// queue and its lock protected; pointers to them formed through a derived
// class reach them for any handler. The lock is the one QueueEvent takes, so
// this may run on any thread while the handler exists.
struct PendingEvents : wxEvtHandler
{
    static int Count(wxEvtHandler* handler, int id)
    {
        wxList* wxEvtHandler::*queue = &PendingEvents::m_pendingEvents;
        wxCriticalSection wxEvtHandler::*lock = &PendingEvents::m_pendingEventsLock;
        wxCriticalSectionLocker guard(handler->*lock);
        wxList* events = handler->*queue;
        int count = 0;
        for (wxList::compatibility_iterator node = events ? events->GetFirst() : nullptr; node; node = node->GetNext())
            if (static_cast<wxEvent*>(node->GetData())->GetId() == id)
                ++count;
        return count;
    }
};

std::vector<wxString> Lines(const std::string& text)
{
    std::vector<wxString> lines;
    for (const wxString& line : wxSplit(wxString::FromUTF8(text.c_str()), '\n', '\0'))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Also keeps what the number dialog was asked with.
class NumberRecordingPrompt : public RecordingPrompt
{
public:
    long GetNumber(const wxString& message, const wxString& label, const wxString& caption, long value, long min,
                   long max) override
    {
        lastNumberLabel = label;
        lastNumberValue = value;
        lastNumberMin = min;
        lastNumberMax = max;
        return RecordingPrompt::GetNumber(message, label, caption, value, min, max);
    }
    wxString lastNumberLabel;
    long lastNumberValue = 0, lastNumberMin = 0, lastNumberMax = 0;
};

// The real window, started in a fresh working directory so that its output
// directory (working directory + "/data") is a temporary one.
class EvolutionGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wxMkdir(mTemp.File("data")));
        mCwd = std::make_unique<WorkingDirectory>(mTemp.Path());
        mController = new Controller(&mPrompt);
        // Sees every status line posted to the window before the window does.
        mController->Bind(
            wxEVT_MENU,
            [this](wxCommandEvent& event) {
                mPosted.push_back(event.GetString());
                event.Skip();
            },
            ID_STATUS_LINE);
        mController->Show(true);
        PumpEventsUntil([this] { return mController->IsShownOnScreen(); }, 2000);
        mData = mController->GetOutputDirectory();
    }

    void TearDown() override
    {
        if (mController)
        {
            mController->Close(true);
            EXPECT_TRUE(WaitForDestruction(mController, 20000));
        }
        mCwd.reset();
    }

    EvoModel* Model() const { return mController->GetEvoModel(); }
    wxMenuBar* Bar() const { return mController->GetMenuBar(); }
    wxTextCtrl* LogControl() const
    {
        return dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(ID_LOG_WINDOW, mController));
    }
    wxString LogText() const
    {
        wxTextCtrl* log = LogControl();
        return log ? log->GetValue() : wxString();
    }
    wxString DataFile(const wxString& name) const { return mData + "/" + name; }
    // A file of the first run's folder.
    wxString RunFile(const wxString& name) const { return mData + "/run0/" + name; }

    bool WaitForLog(const wxString& text, int timeoutMs)
    {
        return PumpEventsUntil([&] { return LogText().Contains(text); }, timeoutMs);
    }

    // Waits until a worker has posted the status line `line`. A fast run
    // writes more lines than the log shows, so this looks at the posted lines.
    bool WaitForPosted(const wxString& line, int timeoutMs)
    {
        size_t from = 0;
        return PumpEventsUntil(
            [&] {
                for (; from < mPosted.size(); ++from)
                    if (mPosted[from] == line)
                        return true;
                return false;
            },
            timeoutMs);
    }

    // Every event posted to the window before now has been handled once this
    // returns true (the window handles its queue in order).
    bool HandleQueuedEvents()
    {
        bool reached = false;
        auto probe = [&](wxCommandEvent&) { reached = true; };
        mController->Bind(wxEVT_MENU, probe, kMarkerCommand);
        wxQueueEvent(mController, new wxCommandEvent(wxEVT_MENU, kMarkerCommand));
        const bool done = PumpEventsUntil([&] { return reached; }, 20000);
        mController->Unbind(wxEVT_MENU, probe, kMarkerCommand);
        // Lines handled by now are in the log control.
        PumpEventsFor(1);
        return done;
    }

    void Choose(int id)
    {
        ASSERT_TRUE(PostMenuCommand(mController, id)) << "item " << id << " cannot be chosen";
        ASSERT_TRUE(HandleQueuedEvents());
    }

    // The id of the item of an Options submenu with this label; 0 when none.
    int ItemWithLabel(int submenu, const wxString& label) const
    {
        for (wxMenuItem* item : Bar()->FindItem(submenu)->GetSubMenu()->GetMenuItems())
            if (item->GetItemLabelText() == label)
                return item->GetId();
        return 0;
    }

    void SelectDummyRobotAndExperiment()
    {
        const int robot = ItemWithLabel(ID_MENU_OPTIONS_ROBOT, "Dummy [no communication]");
        ASSERT_NE(robot, 0);
        // A new robot starts with its first experiment, which configures
        // itself: the time-series experiment asks for its data set.
        if (ExperimentFactory::GetIndexedDesc(0, FourCC("Dumm")) == "Time Series Analysis")
            mPrompt.Answer(ScriptedPrompt::FILE, wxString());
        Choose(robot);
        const int experiment = ItemWithLabel(ID_MENU_OPTIONS_EXPERIMENT, "Dummy");
        ASSERT_NE(experiment, 0);
        Choose(experiment);
        ASSERT_TRUE(LogText().Contains("Experiment Dummy selected.")) << LogText();
    }

    // Lifetime 1 s, cycle 100 ms and a population of `size` from the File menu.
    void ShortRunSettings(unsigned short generations, unsigned short size)
    {
        Model()->SetLifetime(1);
        Model()->SetCycleTime(100);
        Model()->SetNumGenerations(generations);
        mPrompt.Answer(ScriptedPrompt::NUMBER, size);
        Choose(ID_MENU_FILE_NEW_POP);
        ASSERT_EQ(Model()->GetPopulation()->GetSize(), size);
    }

    // The log from the first occurrence of `anchor` on; empty when it is not there.
    wxString LogFrom(const wxString& anchor) const
    {
        const wxString log = LogText();
        const int pos = log.Find(anchor);
        return pos == wxNOT_FOUND ? wxString() : log.Mid(pos);
    }

    // The lines in the order given appear in the log in that order.
    void ExpectInOrder(const std::vector<wxString>& lines) const
    {
        const wxString log = LogText();
        size_t from = 0;
        for (const wxString& line : lines)
        {
            const size_t pos = log.find(line + "\n", from);
            ASSERT_NE(pos, wxString::npos) << "missing (in order): " << line << "\n" << log;
            from = pos + line.length();
        }
    }

    unsigned short GenomeLength() const { return Model()->GetNNFactory()->GetGenomeLength(); }

    TempDir mTemp;
    std::unique_ptr<WorkingDirectory> mCwd;
    NumberRecordingPrompt mPrompt;
    wxWeakRef<Controller> mController;
    wxString mData;
    std::vector<wxString> mPosted;
};

// A genome line: its length, then that many bits each followed by a blank.
void ExpectGenomeLine(const wxString& line, unsigned short length)
{
    wxStringTokenizer tokens(line, " ");
    ASSERT_TRUE(tokens.HasMoreTokens());
    EXPECT_EQ(tokens.GetNextToken(), wxString::Format("%d", (int)length));
    int bits = 0;
    while (tokens.HasMoreTokens())
    {
        const wxString bit = tokens.GetNextToken();
        if (bit.empty())
            continue;
        EXPECT_TRUE(bit == "0" || bit == "1") << bit;
        ++bits;
    }
    EXPECT_EQ(bits, (int)length);
}

} // namespace

TEST_F(EvolutionGuiTest, ThreeShortGenerationsWithPauseAndResume)
{
    SelectDummyRobotAndExperiment();
    ShortRunSettings(3, 6);
    const unsigned short length = GenomeLength();

    Choose(ID_MENU_EVOLUTION_RUN);
    ASSERT_TRUE(LogText().Contains("Started evolution.\n")) << LogText();
    EXPECT_EQ(mController->GetMenuMode(), MENU_MODE_EVOLUTION);
    // What would replace the worker's objects cannot be chosen during the run.
    EXPECT_FALSE(PostMenuCommand(mController, ID_MENU_FILE_NEW_POP));
    EXPECT_FALSE(PostMenuCommand(mController, ID_MENU_OPTIONS_NN_SIGMOID));

    // Pause in the middle of generation 1.
    ASSERT_TRUE(PumpEventsUntil([&] { return LogFrom("Starting evaluation of generation 1.").Contains("Individual 2\n"); },
                                60000))
        << LogText();
    Choose(ID_MENU_EVOLUTION_PAUSE);
    EXPECT_TRUE(Model()->IsPaused());
    EXPECT_FALSE(Model()->IsRunning());
    // The interrupted worker's end notice changes nothing but the mode: the
    // population stays where the run was interrupted.
    ASSERT_TRUE(PumpEventsUntil([&] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 5000));
    EXPECT_TRUE(Model()->IsPaused());
    Population* population = Model()->GetPopulation();
    EXPECT_EQ(population->GetCurGeneration(), 1);
    const int resumeAt = population->GetCurIndividual();
    EXPECT_GE(resumeAt, 2);
    EXPECT_FALSE(LogText().Contains("Stopped evolution.")) << LogText();
    PumpEventsFor(200);
    EXPECT_FALSE(SaveScreenshot(mController, "evolution-paused").empty());

    // Another data directory chosen meanwhile is for later runs: the resumed
    // run goes on in its own folder.
    const wxString later = mTemp.File("later");
    mPrompt.Answer(ScriptedPrompt::DIRECTORY, later);
    Choose(ID_MENU_FILE_OUTPUT_DIR);
    Choose(ID_MENU_EVOLUTION_RUN);
    EXPECT_EQ(mController->GetMenuMode(), MENU_MODE_EVOLUTION);
    EXPECT_EQ(RunFile(""), mController->GetModelSettings()->GetOutputDirectory() + "/");
    ASSERT_TRUE(WaitForLog("Stopped evolution.\n", 120000)) << LogText();
    ASSERT_TRUE(PumpEventsUntil([&] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 5000));
    EXPECT_FALSE(Model()->IsRunning());
    EXPECT_FALSE(Model()->IsPaused());
    PumpEventsFor(200);
    EXPECT_FALSE(SaveScreenshot(mController, "evolution-finished").empty());

    ExpectInOrder({"Run folder set to " + DataFile("run0"), "Started evolution.", "Starting evaluation of generation 0.", "Starting evaluation of generation 1.",
                   "Paused evolution.", "Resumed evolution.",
                   wxString::Format("Resuming evaluation from individual %d", resumeAt),
                   "Starting evaluation of generation 2.", "Evolution finished.",
                   "Created new population of 6 individuals.", "Stopped evolution."});
    EXPECT_FALSE(LogText().Contains("Starting evaluation of generation 3.")) << LogText();
    EXPECT_FALSE(wxDirExists(DataFile("run1")));
    // Later output goes into the data directory chosen meanwhile.
    EXPECT_EQ(later, mController->GetModelSettings()->GetOutputDirectory());

    // Populations 000 to 003: a size and generation line, then six genomes.
    for (int g = 0; g <= 3; ++g)
    {
        SCOPED_TRACE(testing::Message() << "population " << g);
        const std::vector<wxString> lines = Lines(TempDir::Read(RunFile(wxString::Format("%03d.pop", g))));
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[0], wxString::Format("6 %d", g));
        for (size_t i = 1; i < lines.size(); ++i)
            ExpectGenomeLine(lines[i], length);
    }
    EXPECT_FALSE(wxFileExists(RunFile("004.pop")));

    // One best individual and one generation log per evaluated generation;
    // the paused generation's log has two blocks that together list every
    // individual once, in order.
    for (int g = 0; g <= 2; ++g)
    {
        SCOPED_TRACE(testing::Message() << "generation " << g);
        const std::vector<wxString> best = Lines(TempDir::Read(RunFile(wxString::Format("best%03d.ind", g))));
        ASSERT_EQ(best.size(), 1u);
        ExpectGenomeLine(best[0], length);

        const std::vector<wxString> log = Lines(TempDir::Read(RunFile(wxString::Format("generation%d.log", g))));
        int blocks = 0;
        std::vector<int> individuals;
        for (const wxString& line : log)
        {
            if (line.StartsWith("%Log started at"))
                ++blocks;
            else if (line == "numIndividual\tEpochCycles#2\tEpochFitness#2\tFitness")
                continue;
            else if (!line.StartsWith("%Log ended at"))
            {
                // The dummy experiment scores 0: "i c c 0.000 0.000 0.000".
                long index = -1;
                ASSERT_TRUE(line.BeforeFirst(' ').ToLong(&index)) << line;
                individuals.push_back((int)index);
                EXPECT_TRUE(line.EndsWith(" 0.000 0.000 0.000")) << line;
            }
        }
        EXPECT_EQ(blocks, g == 1 ? 2 : 1);
        EXPECT_EQ(individuals, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    }
    EXPECT_FALSE(wxFileExists(RunFile("best003.ind")));
    EXPECT_FALSE(wxFileExists(RunFile("generation3.log")));

    // The run log: one block for the whole run, one line per generation.
    const std::vector<wxString> run = Lines(TempDir::Read(RunFile("evorun.log")));
    ASSERT_EQ(run.size(), 6u);
    EXPECT_TRUE(run[0].StartsWith("%Log started at "));
    EXPECT_EQ(run[1], "Gen\tAvg\tMax\t%EndTime");
    for (int g = 0; g <= 2; ++g)
        EXPECT_TRUE(run[2 + g].StartsWith(wxString::Format("%d\t0.000\t0.000\t\t%%\t", g))) << run[2 + g];
    EXPECT_TRUE(run[5].StartsWith("%Log ended at "));
}

TEST_F(EvolutionGuiTest, ARunWithoutAFolderOfItsOwnDoesNotStart)
{
    SelectDummyRobotAndExperiment();
    ShortRunSettings(3, 6);
    // The data directory is a plain file: no run folder can be made in it.
    ASSERT_TRUE(wxRmdir(mData));
    ASSERT_TRUE(TempDir::Write(mData, "in the way"));
    Choose(ID_MENU_EVOLUTION_RUN);
    EXPECT_TRUE(LogText().Contains("Couldn't create a folder for the run: couldn't create the folder \"" +
                                   DataFile("run0") + "\".\n"))
        << LogText();
    EXPECT_FALSE(LogText().Contains("Started evolution.")) << LogText();
    EXPECT_FALSE(Model()->IsRunning());
    EXPECT_EQ(mController->GetMenuMode(), MENU_MODE_NORMAL);
}

TEST_F(EvolutionGuiTest, TwoRunsGoIntoTwoFoldersAndTheFirstStaysAsItWas)
{
    SelectDummyRobotAndExperiment();
    Model()->SetEvoMode(SIMULATION);
    ShortRunSettings(2, 4);
    // Something of the user's is in the way of the first name.
    ASSERT_TRUE(TempDir::Write(DataFile("run0"), "a file of the user's"));
    std::map<std::string, std::string> first;
    for (int run = 0; run < 2; ++run)
    {
        const wxString folder = DataFile(wxString::Format("run%d", run + 1));
        Choose(ID_MENU_EVOLUTION_RUN);
        ASSERT_TRUE(LogText().Contains("Run folder set to " + folder + "\n")) << LogText();
        ASSERT_TRUE(WaitForPosted("Stopped evolution.", 60000)) << LogText();
        ASSERT_TRUE(PumpEventsUntil([&] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 5000));
        EXPECT_EQ(batchtest::RunFiles(2), batchtest::Listing(folder));
        if (run == 0)
            for (const std::string& name : batchtest::Listing(folder))
                first[name] = TempDir::Read(folder + "/" + name);
        // The page names the folder and keeps the run's results.
        const EvoModel::RunSummary summary = Model()->GetRunSummary();
        EXPECT_EQ(folder, summary.directory);
        EXPECT_TRUE(summary.evaluated);
        EXPECT_EQ(1, summary.lastGeneration);
        EXPECT_TRUE(wxFileExists(summary.bestFile)) << summary.bestFile;
    }
    EXPECT_EQ("a file of the user's", TempDir::Read(DataFile("run0")));
    for (const auto& file : first)
        EXPECT_EQ(file.second, TempDir::Read(DataFile("run1/" + file.first))) << file.first;
    // Nothing of a run lands in the data directory itself.
    EXPECT_EQ((std::set<std::string>{"run0", "run1", "run2"}), batchtest::Listing(mData));
}

TEST_F(EvolutionGuiTest, ResumeRunContinuesAStoppedRunFromItsFolder)
{
    SelectDummyRobotAndExperiment();
    Model()->SetEvoMode(SIMULATION);
    const unsigned short generations = 60;
    ShortRunSettings(generations, 4);
    Choose(ID_MENU_EVOLUTION_RUN);
    ASSERT_TRUE(batchtest::WaitForFile(RunFile("002.pop"), 60000)) << LogText();
    Choose(ID_MENU_EVOLUTION_STOP);
    ASSERT_TRUE(WaitForPosted("Stopped evolution.", 60000)) << LogText();
    ASSERT_TRUE(PumpEventsUntil([&] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 5000));
    ASSERT_FALSE(wxFileExists(RunFile(wxString::Format("%03d.pop", (int)generations)))) << "not stopped early";

    // A folder without a run is refused and nothing starts.
    ASSERT_TRUE(wxMkdir(DataFile("empty")));
    mPrompt.Answer(ScriptedPrompt::DIRECTORY, DataFile("empty"));
    Choose(ID_MENU_EVOLUTION_RESUME_RUN);
    EXPECT_TRUE(LogText().Contains("RunResume - Can't resume the run in \"" + DataFile("empty") + "\"")) << LogText();
    EXPECT_FALSE(Model()->IsRunning());

    mPosted.clear();
    mPrompt.Answer(ScriptedPrompt::DIRECTORY, DataFile("run0"));
    Choose(ID_MENU_EVOLUTION_RESUME_RUN);
    ASSERT_TRUE(WaitForPosted("Stopped evolution.", 60000)) << LogText();
    ASSERT_TRUE(PumpEventsUntil([&] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 5000));
    EXPECT_EQ(batchtest::RunFiles(generations), batchtest::Listing(DataFile("run0")));
    // It went on from where it stopped, not from the start.
    EXPECT_EQ(mPosted.end(), std::find(mPosted.begin(), mPosted.end(), "Starting evaluation of generation 0."));
    EXPECT_NE(mPosted.end(), std::find(mPosted.begin(), mPosted.end(),
                                       wxString::Format("Starting evaluation of generation %d.", generations - 1)));

    // A fresh run of the same settings (the seed draws the same first
    // population) writes the same populations as the resumed one.
    mPosted.clear();
    Choose(ID_MENU_EVOLUTION_RUN);
    ASSERT_TRUE(WaitForPosted("Stopped evolution.", 60000)) << LogText();
    ASSERT_TRUE(PumpEventsUntil([&] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 5000));
    for (unsigned short g = 0; g <= generations; ++g)
    {
        const wxString name = wxString::Format("%03d.pop", (int)g);
        EXPECT_EQ(TempDir::Read(DataFile("run1/" + name)), TempDir::Read(RunFile(name))) << name;
    }
}

TEST_F(EvolutionGuiTest, StopDuringARunEndsItAndReturnsToNormal)
{
    SelectDummyRobotAndExperiment();
    ShortRunSettings(3, 6);
    Choose(ID_MENU_EVOLUTION_RUN);
    ASSERT_TRUE(WaitForLog("Individual 1\n", 30000)) << LogText();

    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_STOP));
    ASSERT_TRUE(WaitForLog("Stopped evolution.\n", 10000)) << LogText();
    ASSERT_TRUE(PumpEventsUntil([&] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 5000));
    EXPECT_FALSE(Model()->IsRunning());
    EXPECT_FALSE(Model()->IsPaused());
    EXPECT_FALSE(LogText().Contains("Evolution finished.")) << LogText();
    EXPECT_FALSE(wxFileExists(RunFile("001.pop")));
    EXPECT_TRUE(wxFileExists(RunFile("000.pop")));
    // A fresh population of the same size for the next run.
    EXPECT_EQ(Model()->GetPopulation()->GetSize(), 6);
    EXPECT_EQ(Model()->GetPopulation()->GetCurGeneration(), 0);

    // Nothing runs any more.
    mController->StatusLine("-- after the stop --");
    Choose(ID_MENU_EVOLUTION_STOP);
    EXPECT_TRUE(LogFrom("-- after the stop --").Contains("Evolution isn't running or paused.\n")) << LogText();
}

TEST_F(EvolutionGuiTest, ManualControlAndTheServerAreRefusedDuringARun)
{
    SelectDummyRobotAndExperiment();
    ShortRunSettings(3, 6);
    Choose(ID_MENU_EVOLUTION_RUN);
    ASSERT_TRUE(WaitForLog("Individual 1\n", 30000)) << LogText();
    // The Control menu is off while the run uses the robot's link ...
    EXPECT_FALSE(PostMenuCommand(mController, ID_MENU_CONTROL_SERVER_START));
    EXPECT_FALSE(PostMenuCommand(mController, ID_MENU_CONTROL_MANUAL_START));
    // ... and a command that arrives all the same is refused.
    for (int id : {ID_MENU_CONTROL_SERVER_START, ID_MENU_CONTROL_MANUAL_START})
        wxQueueEvent(mController, new wxCommandEvent(wxEVT_MENU, id));
    ASSERT_TRUE(HandleQueuedEvents());
    EXPECT_TRUE(LogText().Contains("Evolution is running, can't start server.")) << LogText();
    EXPECT_TRUE(LogText().Contains("Evolution is running, can't start manual control.")) << LogText();
    EXPECT_EQ(nullptr, mController->GetServerModel());
    EXPECT_EQ(nullptr, mController->GetManualModel());
    EXPECT_EQ(MENU_MODE_EVOLUTION, mController->GetMenuMode());
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_STOP));
    ASSERT_TRUE(WaitForLog("Stopped evolution.\n", 10000)) << LogText();
}

TEST_F(EvolutionGuiTest, StopWithNothingRunningLeavesEvolutionMode)
{
    // The window is left in evolution mode by a Run whose worker could not
    // start; Stop says so and gives the user the other menus back.
    mController->SetMenuMode(MENU_MODE_EVOLUTION);
    Choose(ID_MENU_EVOLUTION_STOP);
    EXPECT_TRUE(LogText().Contains("Evolution isn't running or paused.\n")) << LogText();
    EXPECT_EQ(mController->GetMenuMode(), MENU_MODE_NORMAL);
    EXPECT_TRUE(Bar()->IsEnabledTop(MENU_POS_FILE));
    EXPECT_TRUE(Bar()->IsEnabledTop(MENU_POS_OPTIONS));
}

TEST_F(EvolutionGuiTest, StopWhilePausedReturnsToNormalWithAFreshPopulation)
{
    SelectDummyRobotAndExperiment();
    ShortRunSettings(3, 6);
    Choose(ID_MENU_EVOLUTION_RUN);
    ASSERT_TRUE(WaitForLog("Individual 1\n", 30000)) << LogText();
    Choose(ID_MENU_EVOLUTION_PAUSE);
    ASSERT_TRUE(Model()->IsPaused());
    ASSERT_TRUE(PumpEventsUntil([&] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 5000));
    const Genome* before = Model()->GetPopulation()->GetIndividual(0)->GetGenome();
    const std::vector<unsigned char> genes(before->GetDna(), before->GetDna() + before->GetLength());

    Choose(ID_MENU_EVOLUTION_STOP);
    ASSERT_TRUE(WaitForLog("Stopped evolution.\n", 5000)) << LogText();
    ASSERT_TRUE(PumpEventsUntil([&] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 5000));
    EXPECT_FALSE(Model()->IsPaused());
    EXPECT_FALSE(Model()->IsRunning());
    const Genome* after = Model()->GetPopulation()->GetIndividual(0)->GetGenome();
    EXPECT_EQ(Model()->GetPopulation()->GetCurIndividual(), 0);
    EXPECT_NE(std::vector<unsigned char>(after->GetDna(), after->GetDna() + after->GetLength()), genes);

    // The next Run is a new evolution, not a resumption.
    Choose(ID_MENU_EVOLUTION_RUN);
    ASSERT_TRUE(LogFrom("Stopped evolution.").Contains("Started evolution.\n")) << LogText();
    Choose(ID_MENU_EVOLUTION_STOP);
    ASSERT_TRUE(PumpEventsUntil([&] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 10000));
    EXPECT_FALSE(LogText().Contains("Resuming evaluation")) << LogText();
}

TEST_F(EvolutionGuiTest, NothingChangesUnderAPausedRunUnlessTheUserEndsIt)
{
    SelectDummyRobotAndExperiment();
    ShortRunSettings(3, 6);
    Choose(ID_MENU_EVOLUTION_RUN);
    ASSERT_TRUE(WaitForLog("Individual 1\n", 30000)) << LogText();
    Choose(ID_MENU_EVOLUTION_PAUSE);
    ASSERT_TRUE(PumpEventsUntil([&] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 5000));
    ASSERT_TRUE(Model()->IsPaused());
    Population* paused = Model()->GetPopulation();
    const int robot = ItemWithLabel(ID_MENU_OPTIONS_ROBOT, "Dummy [no communication]");
    const int network = ID_MENU_OPTIONS_NN_PERCEPTRON;

    // No: the change is cancelled and the ticks stay on what is in place.
    for (int item : {ID_MENU_OPTIONS_NN_SIGMOID, ID_MENU_OPTIONS_ENCODING, ID_MENU_FILE_NEW_POP})
    {
        SCOPED_TRACE(item);
        mPrompt.Answer(ScriptedPrompt::MESSAGE, wxNO);
        Choose(item);
        EXPECT_TRUE(mPrompt.lastMessage.StartsWith("An evolution run is paused. End it to change the "))
            << mPrompt.lastMessage;
        EXPECT_TRUE(Model()->IsPaused());
        EXPECT_EQ(paused, Model()->GetPopulation());
        EXPECT_TRUE(Bar()->IsChecked(network));
        EXPECT_TRUE(Bar()->IsChecked(robot));
    }
    EXPECT_EQ(NN_PERCEPTRON, Model()->GetNNFactory()->GetType());

    // Yes: the paused run ends with its files whole, then the change is made.
    mPrompt.Answer(ScriptedPrompt::MESSAGE, wxYES).Answer(ScriptedPrompt::NUMBER, 5);
    Choose(ID_MENU_FILE_NEW_POP);
    ASSERT_TRUE(WaitForLog("Stopped evolution.\n", 10000)) << LogText();
    ASSERT_TRUE(PumpEventsUntil([&] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 5000));
    EXPECT_FALSE(Model()->IsPaused());
    EXPECT_EQ(5, Model()->GetPopulation()->GetSize());
    std::unique_ptr<Population> saved(Population::LoadFromDisk(RunFile("000.pop"), GenomeLength()));
    EXPECT_NE(nullptr, saved);
    EXPECT_TRUE(TempDir::Read(RunFile("evorun.log")).find("%Log ended at") != std::string::npos);
}

TEST_F(EvolutionGuiTest, RunRightAfterPauseKeepsTheResumedRun)
{
    // Pause and Run queued together: the paused worker's end notice arrives
    // after the resumed run has started and must not end it.
    SelectDummyRobotAndExperiment();
    ShortRunSettings(3, 6);
    Choose(ID_MENU_EVOLUTION_RUN);
    ASSERT_TRUE(WaitForLog("Individual 1\n", 30000)) << LogText();
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_PAUSE));
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_RUN));
    ASSERT_TRUE(HandleQueuedEvents());
    ASSERT_TRUE(LogText().Contains("Resumed evolution.\n")) << LogText();
    PumpEventsFor(300);
    EXPECT_TRUE(Model()->IsRunning());
    EXPECT_EQ(mController->GetMenuMode(), MENU_MODE_EVOLUTION);
    EXPECT_FALSE(LogText().Contains("Stopped evolution.")) << LogText();

    // Its own end still cleans up.
    Choose(ID_MENU_EVOLUTION_STOP);
    ASSERT_TRUE(WaitForLog("Stopped evolution.\n", 10000)) << LogText();
    ASSERT_TRUE(PumpEventsUntil([&] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 5000));
}

TEST_F(EvolutionGuiTest, NewPopulationAsksForASizeFromOneTo500)
{
    const int defaultSize = EvoModel::DEFAULT_POPULATION_SIZE;
    Population* initial = Model()->GetPopulation();
    ASSERT_EQ(initial->GetSize(), defaultSize);

    // Cancelled, and values the dialog refuses: nothing changes.
    for (long answer : {-1L, 0L, 501L})
    {
        mPrompt.Answer(ScriptedPrompt::NUMBER, answer);
        Choose(ID_MENU_FILE_NEW_POP);
        EXPECT_EQ(Model()->GetPopulation(), initial) << answer;
    }
    EXPECT_EQ(mPrompt.Asked().back(), "number: New population...: Please specify the size for the new population.");
    EXPECT_EQ(mPrompt.lastNumberLabel, "Number of individuals:");
    EXPECT_EQ(mPrompt.lastNumberValue, defaultSize);
    EXPECT_EQ(mPrompt.lastNumberMin, 1);
    EXPECT_EQ(mPrompt.lastNumberMax, 500);
    EXPECT_FALSE(LogText().Contains("Created new population")) << LogText();

    for (long size : {1L, 500L, 7L})
    {
        mPrompt.Answer(ScriptedPrompt::NUMBER, size);
        Choose(ID_MENU_FILE_NEW_POP);
        Population* population = Model()->GetPopulation();
        EXPECT_EQ(population->GetSize(), size);
        EXPECT_EQ(population->GetCurGeneration(), 0);
        EXPECT_TRUE(LogText().Contains(wxString::Format("Created new population of %ld individuals.\n", size)));
    }
    // The dialog starts from the current size.
    EXPECT_EQ(mPrompt.lastNumberValue, 500);
}

TEST_F(EvolutionGuiTest, LoadPopulationRefusesBadFilesAndKeepsThePopulation)
{
    const unsigned short length = GenomeLength();
    const wxString good = mTemp.File("good.pop");
    {
        Population population(3, 7, true, length);
        ASSERT_EQ(population.SaveToDisk(good), 0);
    }
    const std::string goodText = TempDir::Read(good);
    const std::vector<wxString> goodLines = Lines(goodText);
    ASSERT_EQ(goodLines.size(), 4u);

    const wxString wrongLength = mTemp.File("wrong-length.pop");
    {
        Population population(3, 7, true, (unsigned short)(length + 1));
        ASSERT_EQ(population.SaveToDisk(wrongLength), 0);
    }
    struct Case
    {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"no-generation.pop", "3\n" + std::string(goodText.substr(goodText.find('\n') + 1))},
        {"no-size.pop", "\n"},
        {"missing-individual.pop", std::string((goodLines[0] + "\n" + goodLines[1] + "\n" + goodLines[2] + "\n").utf8_str())},
        {"missing-bits.pop", std::string((goodLines[0] + "\n" + goodLines[1] + "\n" + goodLines[2] + "\n" +
                                          goodLines[3].Left(goodLines[3].length() / 2) + "\n")
                                             .utf8_str())},
        {"garbage.pop", "#!garbage \x01\x02 ,,, 12abc\nzzz\n"},
    };
    std::vector<wxString> paths = {wrongLength};
    for (const Case& c : cases)
    {
        paths.push_back(mTemp.File(c.name));
        ASSERT_TRUE(TempDir::Write(paths.back(), c.content));
    }
    paths.push_back(mTemp.File("does-not-exist.pop"));

    Population* initial = Model()->GetPopulation();
    for (const wxString& path : paths)
    {
        SCOPED_TRACE(path.utf8_str());
        mPrompt.Answer(ScriptedPrompt::FILE, path);
        Choose(ID_MENU_FILE_LOAD_POP);
        EXPECT_TRUE(LogText().Contains("Couldn't load population from \"" + path + "\". Error code: 1\n"))
            << LogText();
        EXPECT_EQ(Model()->GetPopulation(), initial);
    }
    EXPECT_EQ(mPrompt.lastFileDir, mData);
    EXPECT_EQ(mPrompt.lastWildcard, "*.pop");
    EXPECT_EQ(mPrompt.Asked().back(), "file: Load population...: ");

    // A cancelled dialog does nothing; a good file replaces the population.
    mPrompt.Answer(ScriptedPrompt::FILE, wxString());
    Choose(ID_MENU_FILE_LOAD_POP);
    EXPECT_EQ(Model()->GetPopulation(), initial);
    mPrompt.Answer(ScriptedPrompt::FILE, good);
    Choose(ID_MENU_FILE_LOAD_POP);
    EXPECT_TRUE(LogText().Contains("Loaded population from \"" + good + "\".\n")) << LogText();
    EXPECT_EQ(Model()->GetPopulation()->GetSize(), 3);
    EXPECT_EQ(Model()->GetPopulation()->GetCurGeneration(), 7);
}

TEST_F(EvolutionGuiTest, TestIndividualRunsUntilStoppedAndWritesTheActivityLog)
{
    SelectDummyRobotAndExperiment();
    Model()->SetLifetime(1);
    Model()->SetCycleTime(100);
    const wxString bad = mTemp.File("bad.ind");
    ASSERT_TRUE(TempDir::Write(bad, "3 1 0 1 \n"));
    mPrompt.Answer(ScriptedPrompt::FILE, bad);
    Choose(ID_MENU_EVOLUTION_TEST_IND);
    EXPECT_TRUE(LogText().Contains("Couldn't load individual from \"" + bad + "\".\n")) << LogText();
    EXPECT_EQ(mController->GetMenuMode(), MENU_MODE_NORMAL);
    EXPECT_FALSE(Model()->IsRunning());

    const wxString good = mTemp.File("good.ind");
    {
        Individual individual(new Genome(GenomeLength(), 0, 0));
        ASSERT_EQ(individual.SaveToDisk(good), 0);
    }
    mPrompt.Answer(ScriptedPrompt::FILE, good);
    Choose(ID_MENU_EVOLUTION_TEST_IND);
    EXPECT_EQ(mPrompt.lastFileDir, mData);
    EXPECT_EQ(mPrompt.lastWildcard, "*.ind");
    EXPECT_EQ(mPrompt.Asked().back(), "file: Load individual...: ");
    ASSERT_TRUE(LogText().Contains("Loaded individual from \"" + good + "\".\n")) << LogText();
    EXPECT_EQ(mController->GetMenuMode(), MENU_MODE_EVOLUTION);
    EXPECT_TRUE(Model()->IsRunning());
    // A test is not a run that could be resumed.
    Choose(ID_MENU_EVOLUTION_PAUSE);
    EXPECT_TRUE(LogText().Contains("Couldn't pause evolution. (Resume with 'Start')\n")) << LogText();
    EXPECT_TRUE(Model()->IsRunning());

    // Every completed test leaves the network's activity in its own file (the
    // perceptron records none, so the files stay empty).
    ASSERT_TRUE(WaitForLog("Test 3\n", 20000)) << LogText();
    // Each test writes into a folder of its own.
    EXPECT_TRUE(LogText().Contains("Test folder set to " + DataFile("test0") + "\n")) << LogText();
    EXPECT_TRUE(wxFileExists(DataFile("test0/neural01.log")));
    EXPECT_TRUE(wxFileExists(DataFile("test0/neural02.log")));
    Choose(ID_MENU_EVOLUTION_STOP);
    ASSERT_TRUE(WaitForLog("Stopped evolution.\n", 10000)) << LogText();
    ASSERT_TRUE(PumpEventsUntil([&] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 5000));
    // The test interrupted by the stop does not count.
    long completed = 0;
    ASSERT_TRUE(LogFrom("Completed ").Mid(10).BeforeFirst(' ').ToLong(&completed)) << LogText();
    EXPECT_GE(completed, 2);
    ExpectInOrder({"Starting individual test.", "Test 1", "Test 2", wxString::Format("Test %ld", completed + 1), wxString::Format("Completed %ld tests.", completed),
                   "Average fitness: 0.000, worst fitness: 0.000, best fitness: 0.000", "Stopped evolution."});
}

TEST_F(EvolutionGuiTest, TestPopulationRunsUntilStopped)
{
    SelectDummyRobotAndExperiment();
    Model()->SetLifetime(1);
    Model()->SetCycleTime(100);
    const wxString path = mTemp.File("test.pop");
    {
        Population population(3, 7, true, GenomeLength());
        ASSERT_EQ(population.SaveToDisk(path), 0);
    }
    mPrompt.Answer(ScriptedPrompt::FILE, mTemp.File("missing.pop"));
    Choose(ID_MENU_EVOLUTION_TEST_POP);
    EXPECT_TRUE(LogText().Contains("Error while testing population from \"" + mTemp.File("missing.pop") +
                                   "\". Error code: 1\n"))
        << LogText();
    EXPECT_FALSE(Model()->IsRunning());
    EXPECT_EQ(mController->GetMenuMode(), MENU_MODE_NORMAL);

    mPrompt.Answer(ScriptedPrompt::FILE, path);
    Choose(ID_MENU_EVOLUTION_TEST_POP);
    EXPECT_EQ(mPrompt.lastFileDir, "");
    EXPECT_EQ(mPrompt.lastWildcard, "*.pop");
    ASSERT_TRUE(Model()->IsRunning());
    // The test uses the robot and the experiment: they cannot be replaced meanwhile.
    EXPECT_EQ(mController->GetMenuMode(), MENU_MODE_EVOLUTION);
    ASSERT_TRUE(WaitForLog("Individual 0\n", 10000)) << LogText();
    // A second test cannot start while one runs.
    Choose(ID_MENU_EVOLUTION_TEST_IND);
    EXPECT_TRUE(LogText().Contains("Error while starting test. Error code: -1\n")) << LogText();

    Choose(ID_MENU_EVOLUTION_STOP);
    ASSERT_TRUE(WaitForLog("Stopped evolution.\n", 10000)) << LogText();
    ASSERT_TRUE(PumpEventsUntil([&] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 5000));
    ExpectInOrder({"EvoModel - Loaded generation 7 (3 individuals) for testing.", "Starting population test.",
                   "Individual 0", "Stopped evolution."});
    EXPECT_EQ(Model()->GetTestPopulation(), nullptr);
}

TEST_F(EvolutionGuiTest, AFastRunLeavesTheWindowResponsive)
{
    SelectDummyRobotAndExperiment();
    Model()->SetEvoMode(SIMULATION);
    Model()->SetLifetime(1);
    Model()->SetCycleTime(100);
    Model()->SetNumGenerations(60000);
    EvoView* view = mController->GetEvoView();
    ASSERT_NE(view, nullptr);

    // Watches the view's queue from another thread for the whole run.
    std::atomic<bool> sampling{true};
    std::atomic<int> maxPending{0};
    std::atomic<long> samples{0};
    std::thread sampler([&] {
        while (sampling)
        {
            const int pending = PendingEvents::Count(view, ID_UPDATE_VIEW);
            if (pending > maxPending)
                maxPending = pending;
            ++samples;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    int repaints = 0;
    view->Bind(wxEVT_MENU, [&](wxCommandEvent& e) {
        ++repaints;
        e.Skip();
    }, ID_UPDATE_VIEW);

    Choose(ID_MENU_EVOLUTION_RUN);
    ASSERT_TRUE(WaitForPosted("Starting evaluation of generation 2.", 60000));

    // For several seconds of the run (the log filling all the while), a
    // command posted to the window and the window system's own events (a
    // timer) are handled promptly, and the view keeps being repainted.
    bool handled = false;
    bool runningWhenHandled = false;
    mController->Bind(
        wxEVT_MENU,
        [&](wxCommandEvent&) {
            handled = true;
            runningWhenHandled = Model()->IsRunning();
        },
        kProbeCommand);
    bool fired = false;
    bool runningWhenFired = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        fired = true;
        runningWhenFired = Model()->IsRunning();
    });
    long slowest = 0;
    int rounds = 0;
    for (wxStopWatch running; running.Time() < 6000; ++rounds)
    {
        SCOPED_TRACE(testing::Message() << "after " << running.Time() << " ms of the run");
        handled = fired = false;
        const int repaintsBefore = repaints;
        wxStopWatch latency;
        wxQueueEvent(mController, new wxCommandEvent(wxEVT_MENU, kProbeCommand));
        timer.StartOnce(20);
        ASSERT_TRUE(PumpEventsUntil([&] { return handled && fired; }, 20000));
        slowest = std::max(slowest, latency.Time());
        EXPECT_TRUE(runningWhenHandled);
        EXPECT_TRUE(runningWhenFired);
        PumpEventsFor(300);
        EXPECT_GT(repaints, repaintsBefore);
    }
    // A window starved by the run answers only when the run lets go, if at
    // all; a loaded machine running the sanitized suite in parallel has
    // delayed a healthy one by up to 2 s, hence the bound.
    EXPECT_LT(slowest, 3000) << "the window answered only after " << slowest << " ms";
    // The status bar tells how far the run is.
    const wxString progress = mController->GetStatusBar()->GetStatusText(0);
    EXPECT_TRUE(progress.StartsWith("Generation ") && progress.Contains(" of 60000, time left ")) << progress;
    EXPECT_GE(rounds, 5);
    EXPECT_TRUE(Model()->IsRunning());

    // The log keeps only the latest lines, however many the run writes.
    EXPECT_LE(LogControl()->GetNumberOfLines(), Controller::MAX_LOG_LINES + 1);

    // Stopping does not wait behind a backlog of lines.
    wxStopWatch stopping;
    Choose(ID_MENU_EVOLUTION_STOP);
    ASSERT_TRUE(WaitForPosted("Stopped evolution.", 10000));
    ASSERT_TRUE(PumpEventsUntil([&] { return mController->GetMenuMode() == MENU_MODE_NORMAL; }, 5000));
    EXPECT_LT(stopping.Time(), 5000);
    sampling = false;
    sampler.join();
    EXPECT_GT(samples.load(), 100);
    EXPECT_GT(repaints, 0);
    EXPECT_LE(maxPending.load(), 1);
    EXPECT_NE(std::find(mPosted.begin(), mPosted.end(), "Starting evaluation of generation 3."), mPosted.end());
}

TEST_F(EvolutionGuiTest, ShowViewOffAndOnDuringARun)
{
    SelectDummyRobotAndExperiment();
    Model()->SetEvoMode(SIMULATION);
    Model()->SetLifetime(1);
    Model()->SetCycleTime(100);
    Model()->SetNumGenerations(60000);
    Choose(ID_MENU_EVOLUTION_RUN);
    ASSERT_TRUE(WaitForPosted("Starting evaluation of generation 1.", 60000));

    for (int round = 0; round < 3; ++round)
    {
        Choose(ID_MENU_OBSERVE_VIEW);
        EXPECT_FALSE(Bar()->IsChecked(ID_MENU_OBSERVE_VIEW));
        EXPECT_EQ(mController->GetEvoView(), nullptr);
        EXPECT_EQ(Model()->GetView(), nullptr);
        EXPECT_EQ(wxWindow::FindWindowByName("EvoView Window", mController), nullptr);
        EXPECT_TRUE(LogText().Contains("Disabled view.\n"));
        PumpEventsFor(100);

        Choose(ID_MENU_OBSERVE_VIEW);
        EvoView* view = mController->GetEvoView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Model()->GetView(), view);
        EXPECT_TRUE(LogText().Contains("Enabled view.\n"));
        PumpEventsFor(100);
        // The new view fills the area above the log.
        EXPECT_EQ(view->GetRect().GetWidth(), mController->GetClientSize().GetWidth());
        EXPECT_EQ(view->GetRect().GetBottom() + 1,
                  wxWindow::FindWindowById(ID_LOG_WINDOW, mController)->GetRect().GetTop());
    }
    EXPECT_TRUE(Model()->IsRunning());
    Choose(ID_MENU_EVOLUTION_STOP);
    ASSERT_TRUE(WaitForPosted("Stopped evolution.", 10000));
}

TEST_F(EvolutionGuiTest, ClosingDuringARunStopsTheWorkerFirst)
{
    SelectDummyRobotAndExperiment();
    Model()->SetEvoMode(SIMULATION);
    Model()->SetLifetime(1);
    Model()->SetCycleTime(100);
    Model()->SetNumGenerations(60000);
    Choose(ID_MENU_EVOLUTION_RUN);
    ASSERT_TRUE(WaitForPosted("Starting evaluation of generation 1.", 60000));
    // The window's close button (File > Exit is closed during a run), and
    // Yes to the question whether to stop the run.
    EXPECT_FALSE(PostMenuCommand(mController, ID_MENU_FILE_EXIT));
    mPrompt.Answer(ScriptedPrompt::MESSAGE, wxYES);
    mController->Close(false);
    EXPECT_TRUE(WaitForDestruction(mController, 10000));
    // The worker's end notice, handled after the model has gone, finds nothing to do.
    PumpEventsFor(200);
}

TEST_F(EvolutionGuiTest, LoggingItemsAskForAFileAndUntickWhenCancelled)
{
    ModelSettings* settings = mController->GetModelSettings();
    const struct
    {
        int id;
        const char* title;
        const char* file;
        const char* line;
        bool (ModelSettings::*observing)() const;
    } cases[] = {
        {ID_MENU_OBSERVE_SENSOR, "Log robot data to...", "robot.log", "Logging robot data to ",
         &ModelSettings::GetObserveRobot},
        {ID_MENU_OBSERVE_EXPERIMENT, "Log experiment data to...", "experiment.log", "Logging experiment data to ",
         &ModelSettings::GetObserveExperiment},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        mPrompt.Answer(ScriptedPrompt::FILE, wxString());
        Choose(c.id);
        EXPECT_FALSE(Bar()->IsChecked(c.id));
        EXPECT_FALSE((settings->*c.observing)());
        EXPECT_EQ(mPrompt.Asked().back(), wxString("file: ") + c.title + ": ");
        EXPECT_EQ(mPrompt.lastFileDir, mData);
        EXPECT_EQ(mPrompt.lastFileName, c.file);
        EXPECT_EQ(mPrompt.lastWildcard, "*.log");
        EXPECT_EQ(mPrompt.lastFileFlags, PROMPT_FILE_SAVE | PROMPT_FILE_OVERWRITE);

        const wxString path = mTemp.File(c.file);
        mPrompt.Answer(ScriptedPrompt::FILE, path);
        Choose(c.id);
        EXPECT_TRUE(Bar()->IsChecked(c.id));
        EXPECT_TRUE((settings->*c.observing)());
        EXPECT_TRUE(LogText().Contains(c.line + path + "\n")) << LogText();
        EXPECT_TRUE(wxFileExists(path));

        Choose(c.id);
        EXPECT_FALSE(Bar()->IsChecked(c.id));
        EXPECT_FALSE((settings->*c.observing)());
        EXPECT_TRUE(TempDir::Read(path).find("%Log ended at") != std::string::npos);
    }
}



TEST_F(EvolutionGuiTest, ABurstOfDetailLinesIsFoldedAndTheLogStaysBounded)
{
    // More detail lines at once than the log shows between two updates, and
    // more than it keeps, with a summary line among them: the summary is
    // shown, the latest detail lines in order, the others counted or dropped
    // from the front.
    const int total = Controller::MAX_LOG_LINES + 5000;
    std::thread worker([total] {
        for (int i = 0; i < total; ++i)
        {
            StatusLine(wxString::Format("Individual %d", i));
            if (i == total / 2)
                StatusLine("Average fitness: 0.500, max fitness: 0.900.");
        }
    });
    worker.join();
    ASSERT_TRUE(HandleQueuedEvents());
    ASSERT_TRUE(WaitForLog(wxString::Format("Individual %d\n", total - 1), 20000));

    const std::vector<wxString> lines = Lines(std::string(LogText().utf8_str()));
    EXPECT_LE((int)lines.size(), Controller::MAX_LOG_LINES);
    int previous = -1;
    int shown = 0;
    int summaries = 0;
    for (const wxString& line : lines)
    {
        int index = -1, skipped = -1;
        if (sscanf(line.utf8_str(), "Individual %d", &index) == 1)
        {
            EXPECT_GT(index, previous) << line;
            previous = index;
            ++shown;
        }
        else if (line.StartsWith("Average fitness: "))
            ++summaries;
        else
        {
            ASSERT_EQ(sscanf(line.utf8_str(), "(%d status lines not shown)", &skipped), 1) << line;
            EXPECT_GT(skipped, 0);
        }
    }
    EXPECT_EQ(1, summaries);
    EXPECT_EQ(previous, total - 1);
    EXPECT_GE(shown + summaries, Controller::MAX_LOG_BATCH_LINES);
    EXPECT_EQ(lines.back(), wxString::Format("Individual %d", total - 1));
}

TEST_F(EvolutionGuiTest, AFastRunShowsEverySummaryAndTheLogFollowsItsEnd)
{
    SelectDummyRobotAndExperiment();
    Model()->SetEvoMode(SIMULATION);
    // 40 generations of 30 individuals: about 10,000 lines, half of what the
    // log keeps, so that no summary is trimmed away with the oldest lines
    // when the window keeps up and folds nothing.
    const int generations = 40;
    ShortRunSettings(generations, 30);
    wxTextCtrl* log = LogControl();
    // The end of the log is in view: its last position lies in the control.
    const auto endVisible = [log] {
        const wxPoint end = log->PositionToCoords(log->GetLastPosition());
        return end != wxDefaultPosition && end.y >= 0 && end.y < log->GetClientSize().GetHeight();
    };

    Choose(ID_MENU_EVOLUTION_RUN);
    ASSERT_TRUE(WaitForPosted("Stopped evolution.", 120000)) << LogText();
    ASSERT_TRUE(HandleQueuedEvents());
    PumpEventsFor(300);
    const wxString text = LogText();
    EXPECT_LT(wxSplit(text, '\n').size(), (size_t)Controller::MAX_LOG_LINES);
    // Every summary line is there, though the detail lines came too fast.
    for (int g = 0; g < generations; ++g)
        EXPECT_TRUE(text.Contains(wxString::Format("Starting evaluation of generation %d.\n", g))) << g;
    int summaries = 0;
    for (const wxString& line : wxSplit(text, '\n'))
        summaries += line.StartsWith("Average fitness: ") ? 1 : 0;
    EXPECT_EQ(generations, summaries) << text;
    EXPECT_TRUE(text.Contains("Evolution finished.\n")) << text;
    EXPECT_TRUE(endVisible()) << "the log does not show its last line";

    // Scrolled up by the user, the log stays where it is.
    log->ShowPosition(0);
    PumpEventsFor(200);
    ASSERT_FALSE(endVisible());
    std::thread worker([] {
        for (int i = 0; i < 50; ++i)
            StatusLine(wxString::Format("later %d", i));
    });
    worker.join();
    ASSERT_TRUE(HandleQueuedEvents());
    PumpEventsFor(200);
    EXPECT_FALSE(endVisible());

    // Without the detailed log, the individuals' lines stay out.
    Choose(ID_MENU_OBSERVE_DETAILED_LOG);
    EXPECT_FALSE(Bar()->IsChecked(ID_MENU_OBSERVE_DETAILED_LOG));
    std::thread quiet([] {
        StatusLine("Individual 7");
        StatusLine("- Fitness: 0.250");
        StatusLine("Average fitness: 0.250, max fitness: 0.250.");
    });
    quiet.join();
    ASSERT_TRUE(HandleQueuedEvents());
    const wxString after = LogFrom("later 49");
    EXPECT_FALSE(after.Contains("Individual 7")) << after;
    EXPECT_FALSE(after.Contains("- Fitness: 0.250")) << after;
    EXPECT_TRUE(after.Contains("Average fitness: 0.250, max fitness: 0.250.\n")) << after;
}
