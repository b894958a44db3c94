// Batch mode through the real window: File > Load batch file, the batch
// log, the output directories, Evolution > Stop Batch, and the same batch
// through moravel-batch.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>

#include "app/batchmode.h"
#include "app/evomodel.h"
#include "app/modelsettings.h"
#include "ga/population.h"
#include "support/batchhelpers.h"
#include "support/tempdir.h"
#include "test_batch_guifixture.h"

using namespace batchtest;

namespace
{

// Runs batches in the real window from a temporary directory that is also the working directory. A
// test writes settings and batch files there, picks menu commands, pumps events until a condition
// holds, and then compares the files and logs left behind.
class BatchGuiTest : public BatchWindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, as everything below goes through mController.
        BatchWindowTest::SetUp();
        // The window waits 5 s before each run; the tests do not.
        ASSERT_NE(nullptr, mController->GetBatchMode());
        // The default is checked before the next line replaces it.
        EXPECT_EQ(BatchMode::DEFAULT_PAUSE_MS, mController->GetBatchMode()->GetPauseMs());
        mController->GetBatchMode()->SetPauseMs(20);
        SmallPopulation();
    }

    void Write(const wxString& name, const std::string& text) { ASSERT_TRUE(TempDir::Write(mDir.File(name), text)); }

    // File > Load batch file with `name` (in the test directory, the
    // working directory) and waits until the batch has ended.
    void RunBatch(const wxString& name, int timeoutMs = 120000)
    {
        // The answer has to be scripted before the command is chosen, because the command asks for
        // the file while it is being handled. The bare name resolves through the working
        // directory.
        mPrompt.Answer(ScriptedPrompt::FILE, name);
        Choose(ID_MENU_FILE_LOAD_BATCH);
        EXPECT_EQ("*.ibatch", mPrompt.lastWildcard);
        ASSERT_TRUE(PumpEventsUntil([&] { return BatchEnded(); }, timeoutMs)) << LogText();
        // The batch may be over while status lines are still queued, and the callers read the log
        // next.
        ASSERT_TRUE(HandleQueued());
    }

    bool BatchEnded() const
    {
        // Both have to hold, so that a test does not go on between the end of the batch and the
        // return of the menus to normal.
        return !mController->GetBatchMode()->IsActive() && mController->GetMenuMode() == MENU_MODE_NORMAL;
    }
    bool StopBatchEnabled() const { return mController->GetMenuBar()->IsEnabled(ID_MENU_EVOLUTION_STOP_BATCH); }

    // Lines of the status log.
    std::vector<std::string> LogLines() const { return SplitLines(std::string(LogText().utf8_str())); }

    // Declared before mCwd, which is initialised from it. Members are destroyed in reverse, so the
    // old working directory is restored before the temporary directory object goes. Both exist
    // before SetUp runs, so the window is created with this working directory.
    TempDir mDir;
    WorkingDirectory mCwd{mDir.Path()};
};

TEST_F(BatchGuiTest, ThreeSettingsFilesRunLikeInMoravelBatch)
{
    for (const char* name : {"a.iconf", "b.iconf", "c.iconf"})
        Write(name, DummySettings(2));
    Write("runs.ibatch", "a.iconf\nb.iconf\nc.iconf\n");
    EXPECT_FALSE(StopBatchEnabled());
    RunBatch("runs.ibatch");

    for (const char* name : {"a.iconf0", "b.iconf0", "c.iconf0"})
        EXPECT_EQ(RunFiles(2), Listing(mDir.File(name))) << name;
    EXPECT_FALSE(StopBatchEnabled());
    EXPECT_TRUE(InOrder(LogLines(), {"Reading batchFile : runs.ibatch", "Added Experiment a.iconf",
                                     "Added Experiment b.iconf", "Added Experiment c.iconf", "End of batchFile",
                                     "Output directory set to a.iconf0", "Loaded settings from a.iconf",
                                     "Evolution finished.", "Stopped evolution.", "Output directory set to b.iconf0",
                                     "Loaded settings from b.iconf", "Output directory set to c.iconf0",
                                     "Loaded settings from c.iconf",
                                     "BatchMode finished : No more experiment to launch."}))
        << LogText();
    const std::vector<std::string> lines = LogLines();
    // The ordered list above names the start of no run, so the count makes sure that each of the
    // three settings files started exactly one.
    EXPECT_EQ(3, std::count(lines.begin(), lines.end(), "Started evolution.")) << LogText();
    // Later runs write into the window's own output directory again.
    EXPECT_EQ(mController->GetOutputDirectory(), mController->GetModelSettings()->GetOutputDirectory());

    // The same batch through the executable, in a copy of the directory.
    TempDir other;
    // Only the inputs are copied. In the first directory a.iconf0 already exists, and a repeated
    // run there would go to a.iconf1 and spoil the comparison.
    for (const char* name : {"a.iconf", "b.iconf", "c.iconf", "runs.ibatch"})
        ASSERT_TRUE(TempDir::Write(other.File(name), TempDir::Read(mDir.File(name))));
    // The captured output gets a directory of its own, so that it does not turn up in the listing
    // of the batch directory.
    TempDir out;
    ChildProcess child({MORAVEL_BATCH_EXE, "--pause", "0", "runs.ibatch"}, other.Path(), out.File("stdout.txt"),
                       out.File("stderr.txt"));
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(0, child.Wait(120000)) << TempDir::Read(out.File("stdout.txt"));
    // The same files, and moravel-batch's plots beside them.
    std::set<std::string> listing = Listing(mDir.Path());
    // Added to the expected side, so the plot must exist in the executable's directory and nothing
    // else may differ.
    listing.insert("batch.svg");
    EXPECT_EQ(listing, Listing(other.Path()));
    for (const char* name : {"a.iconf0", "b.iconf0", "c.iconf0"})
    {
        listing = Listing(mDir.File(name));
        listing.insert("fitness.svg");
        EXPECT_EQ(listing, Listing(other.File(name))) << name;
    }
    // The two batches ran at different times, so the logs are compared with their dates taken out.
    EXPECT_EQ(LogWithoutDates(mDir.File("runs.ibatch.log")), LogWithoutDates(other.File("runs.ibatch.log")));
    EXPECT_EQ("<date> -- BatchMode finished : No more experiment to launch.",
              LogWithoutDates(mDir.File("runs.ibatch.log")).back());
}

TEST_F(BatchGuiTest, FileListedTwiceRunsIntoZeroThenOneAndMissingLinesAreSkipped)
{
    Write("a.iconf", DummySettings(1));
    // One missing file stands between two good lines and one at the end, so the batch has to get
    // past the first and still finish after the second.
    Write("twice.ibatch", "a.iconf\nnot here.iconf\na.iconf\ngone.iconf\n");
    RunBatch("twice.ibatch");
    EXPECT_EQ(RunFiles(1), Listing(mDir.File("a.iconf0")));
    EXPECT_EQ(RunFiles(1), Listing(mDir.File("a.iconf1")));
    const std::vector<std::string> lines = LogLines();
    // Whole lines are compared, so the blank at the end counts. The two missing files are reported
    // in different words.
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "The file \"not here.iconf\" doesn't seem to exist "))
        << LogText();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "The file \"gone.iconf\" doesn't exist "))
        << LogText();
    EXPECT_FALSE(wxDirExists(mDir.File("gone.iconf0")));
}

TEST_F(BatchGuiTest, StopBatchDuringTheSecondRunStartsNoThird)
{
    Write("a.iconf", DummySettings(1));
    // Long enough that the run is still going when Stop Batch is chosen.
    Write("b.iconf", DummySettings(60000));
    Write("c.iconf", DummySettings(1));
    Write("stop.ibatch", "a.iconf\nb.iconf\nc.iconf\n");
    mPrompt.Answer(ScriptedPrompt::FILE, "stop.ibatch");
    Choose(ID_MENU_FILE_LOAD_BATCH);
    // This file shows that the second run is really under way; stopping earlier could hit the
    // first run or the pause between the two.
    ASSERT_TRUE(PumpEventsUntil([&] { return wxFileExists(mDir.File("b.iconf0/generation1.log")); }, 60000))
        << LogText();
    EXPECT_TRUE(StopBatchEnabled());
    EXPECT_EQ(MENU_MODE_EVOLUTION, mController->GetMenuMode());

    Choose(ID_MENU_EVOLUTION_STOP_BATCH);
    ASSERT_TRUE(PumpEventsUntil([&] { return BatchEnded(); }, 60000)) << LogText();
    // Ten times the 20 ms pause, so a third run that was still scheduled would have time to create
    // its directory.
    PumpEventsFor(200);

    EXPECT_FALSE(wxDirExists(mDir.File("c.iconf0")));
    EXPECT_FALSE(StopBatchEnabled());
    EXPECT_TRUE(LogText().Contains("BatchMode finished : Stopped by user.\n")) << LogText();
    const std::vector<std::string> log = LogWithoutDates(mDir.File("stop.ibatch.log"));
    ASSERT_FALSE(log.empty());
    // The log file's wording differs from the window's: no dashes after the date and no full stop.
    EXPECT_EQ("<date>BatchMode finished : Stopped by user", log.back());
    EXPECT_EQ(mController->GetOutputDirectory(), mController->GetModelSettings()->GetOutputDirectory());
    // The populations written are whole.
    for (const std::string& name : Listing(mDir.File("b.iconf0")))
        if (name.size() == 7 && name.substr(3) == ".pop")
        {
            // The filter admits names such as 000.pop; its length test comes first because
            // substr(3) throws on a name shorter than three characters. Loading each file shows
            // that the stop did not cut a write short.
            std::unique_ptr<Population> population(
                Population::LoadFromDisk(mDir.File("b.iconf0/" + name), DUMMY_GENOME_LENGTH));
            EXPECT_NE(nullptr, population) << name;
        }
}

TEST_F(BatchGuiTest, PausedRunKeepsTheBatchWaitingUntilItEnds)
{
    Write("a.iconf", DummySettings(60000));
    Write("b.iconf", DummySettings(1));
    Write("pause.ibatch", "a.iconf\nb.iconf\n");
    mPrompt.Answer(ScriptedPrompt::FILE, "pause.ibatch");
    Choose(ID_MENU_FILE_LOAD_BATCH);
    ASSERT_TRUE(PumpEventsUntil([&] { return wxFileExists(mDir.File("a.iconf0/generation1.log")); }, 60000))
        << LogText();

    // A pause does not move the batch on to the next settings file ...
    Choose(ID_MENU_EVOLUTION_PAUSE);
    // Far longer than the 20 ms between experiments, so a batch that took the pause for an end
    // would have started b.iconf by now.
    PumpEventsFor(500);
    ASSERT_TRUE(mController->GetEvoModel()->IsPaused());
    EXPECT_FALSE(wxDirExists(mDir.File("b.iconf0")));
    EXPECT_TRUE(mController->GetBatchMode()->IsActive());
    // Nor can another batch take the paused run over.
    Write("other.ibatch", "b.iconf\n");
    // No file answer is scripted for this command, as the refusal should come before the file
    // question.
    Choose(ID_MENU_FILE_LOAD_BATCH);
    EXPECT_TRUE(LogText().Contains("Evolution is paused: stop it before loading a batch file.\n")) << LogText();
    // The paused a.iconf still counts along with b.iconf, and other.ibatch has added nothing.
    EXPECT_EQ(2u, mController->GetBatchMode()->GetPending().size());

    // ... the run resumes in its own directory, and its end moves it on.
    Choose(ID_MENU_EVOLUTION_RUN);
    EXPECT_TRUE(LogText().Contains("Resumed evolution.")) << LogText();
    // Resuming must not pick a new folder, as a fresh start would with a.iconf1.
    EXPECT_EQ("a.iconf0", mController->GetModelSettings()->GetOutputDirectory());
    // Stop ends just the current run, unlike Stop Batch, so the batch goes on to b.iconf.
    Choose(ID_MENU_EVOLUTION_STOP);
    ASSERT_TRUE(PumpEventsUntil([&] { return BatchEnded(); }, 60000)) << LogText();
    EXPECT_EQ(RunFiles(1), Listing(mDir.File("b.iconf0")));
    EXPECT_EQ("<date> -- BatchMode finished : No more experiment to launch.",
              LogWithoutDates(mDir.File("pause.ibatch.log")).back());
}

TEST_F(BatchGuiTest, ThePauseBeforeAnExperimentLeavesTheWindowAnswering)
{
    Write("a.iconf", DummySettings(1));
    Write("wait.ibatch", "a.iconf\n");
    // Replaces the 20 ms from SetUp, to leave time for acting while the batch is still waiting.
    mController->GetBatchMode()->SetPauseMs(5000);
    mPrompt.Answer(ScriptedPrompt::FILE, "wait.ibatch");
    Choose(ID_MENU_FILE_LOAD_BATCH);
    ASSERT_TRUE(mController->GetBatchMode()->IsWaiting());
    EXPECT_EQ("Batch: experiment 1 of 1, starting in 5 s", mController->GetStatusBar()->GetStatusText(0));

    // A command posted during the pause is handled at once.
    bool handled = false;
    // Kept in a variable because Unbind has to be given the same functor object as Bind.
    auto probe = [&](wxCommandEvent&) { handled = true; };
    mController->Bind(wxEVT_MENU, probe, MARKER_COMMAND + 1);
    wxStopWatch latency;
    // wxQueueEvent takes ownership of the event, so it is not deleted here.
    wxQueueEvent(mController, new wxCommandEvent(wxEVT_MENU, MARKER_COMMAND + 1));
    ASSERT_TRUE(PumpEventsUntil([&] { return handled; }, 5000));
    // A wait that blocked the event loop would hold the command back for up to the full 5 s.
    EXPECT_LT(latency.Time(), 100);
    // The handler refers to local variables, while the window lives on until TearDown, so it has
    // to be removed before the test returns.
    mController->Unbind(wxEVT_MENU, probe, MARKER_COMMAND + 1);
    // The menus stay usable, the loaded settings closed until the run.
    Choose(ID_MENU_OBSERVE_CLEAR_LOG);
    EXPECT_FALSE(PostMenuCommand(mController, ID_MENU_FILE_LOAD_SETTINGS));
    EXPECT_TRUE(mController->GetBatchMode()->IsWaiting());
    // The first population file is the sign of a started run, so its absence shows that the batch
    // is still in the pause.
    EXPECT_FALSE(wxFileExists(mDir.File("a.iconf0/000.pop")));

    // Stop Batch during the pause starts no run.
    Choose(ID_MENU_EVOLUTION_STOP_BATCH);
    ASSERT_TRUE(PumpEventsUntil([&] { return BatchEnded(); }, 10000)) << LogText();
    PumpEventsFor(200);
    EXPECT_FALSE(wxFileExists(mDir.File("a.iconf0/000.pop")));
    EXPECT_EQ("<date>BatchMode finished : Stopped by user", LogWithoutDates(mDir.File("wait.ibatch.log")).back());
    // The text about the coming experiment must not outlive the stopped batch.
    EXPECT_EQ(wxString(), mController->GetStatusBar()->GetStatusText(0));
}

TEST_F(BatchGuiTest, OneSettingsFileGivesOneRunInTheWindowAloneAndInABatch)
{
    // The population the headless runner starts with.
    mPrompt.Answer(ScriptedPrompt::NUMBER, EvoModel::DEFAULT_POPULATION_SIZE);
    // The window has to start from the same population size as moravel-batch, or the files
    // compared at the end could not match.
    Choose(ID_MENU_FILE_NEW_POP);
    // Both arguments differ from those of same.iconf, so anything the first run left behind for
    // the second would show up in the second's files.
    Write("first.iconf", DummySettings(3, 3));
    Write("same.iconf", DummySettings(1, 21));
    Write("two.ibatch", "first.iconf\nsame.iconf\n");

    // The window: Load settings, then Run into the first run folder.
    mPrompt.Answer(ScriptedPrompt::FILE, "same.iconf");
    Choose(ID_MENU_FILE_LOAD_SETTINGS);
    EXPECT_EQ("Moravel 1.0 - same.iconf", mController->GetTitle());
    Choose(ID_MENU_EVOLUTION_RUN);
    ASSERT_TRUE(PumpEventsUntil([&] { return LogText().Contains("Stopped evolution.\n"); }, 60000)) << LogText();
    // A run started outside a batch goes to data/run0 under the working directory, not to a folder
    // named after its settings file.
    const wxString window = mDir.File("data/run0");
    ASSERT_EQ(RunFiles(1), Listing(window));

    // moravel-batch with the file alone, and as the second line of a batch.
    TempDir out;
    // The first call writes to alone, the second to first.iconf0 and same.iconf0, so neither
    // overwrites the results of the other or of the window.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{MORAVEL_BATCH_EXE, "same.iconf", "--output", "alone"},
          std::vector<std::string>{MORAVEL_BATCH_EXE, "--pause", "0", "two.ibatch"}})
    {
        ChildProcess child(args, mDir.Path(), out.File("stdout.txt"), out.File("stderr.txt"));
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(0, child.Wait(120000)) << TempDir::Read(out.File("stdout.txt"));
    }
    for (const char* name : {"000.pop", "001.pop", "best000.ind"})
    {
        SCOPED_TRACE(name);
        const std::string inWindow = TempDir::Read(window + "/" + name);
        // Empty contents on both sides would compare equal, so the window's file must hold
        // something before the comparisons mean anything.
        ASSERT_FALSE(inWindow.empty());
        EXPECT_EQ(inWindow, TempDir::Read(mDir.File(wxString("alone/") + name)));
        // Here same.iconf ran after first.iconf in one process; equal bytes mean that its result
        // does not depend on the run before it.
        EXPECT_EQ(inWindow, TempDir::Read(mDir.File(wxString("same.iconf0/") + name)));
    }
}

} // namespace
