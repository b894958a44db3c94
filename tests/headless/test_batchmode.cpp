// Batch mode run by the headless runner in this process: the batch list,
// the batch log, the output directories and the stop.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "app/batchmode.h"
#include "ga/population.h"
#include "headless/headlessrunner.h"
#include "headless/runprogress.h"
#include "support/batchhelpers.h"
#include "support/tempdir.h"

using namespace batchtest;

namespace
{

// Runs batches in a fresh directory that is the working directory, so that
// the relative paths of the batch files work as a user writes them.
class BatchTest : public ::testing::Test
{
protected:
    // mDir is declared before mCwd, so the directory exists before it becomes the working
    // directory, and mCwd is destroyed first. Keep the two members in that order.
    BatchTest() : mCwd(mDir.Path()) {}

    // A failed ASSERT returns from this helper and not from the test: the failure is recorded and
    // the test body carries on without the file.
    void Write(const wxString& name, const std::string& text) { ASSERT_TRUE(TempDir::Write(mDir.File(name), text)); }

    // Runs `batch` with a short pause; the runner's console output is kept
    // in mOutput, line by line.
    int Run(const wxString& batch, unsigned long pauseMs = 20)
    {
        const wxString outPath = mDir.File("console.txt");
        // The console file lies in the test directory, so a listing of that directory contains it.
        // Mode "w" empties it, which leaves mOutput with the lines of the latest run when a test
        // calls Run twice.
        std::FILE* out = std::fopen(outPath.utf8_str(), "w");
        int status = -1;
        {
            // The inner scope destroys the runner before the stream it was given is closed, so
            // anything it still writes while ending has an open file.
            HeadlessRunner runner(out);
            mRunner.store(&runner);
            status = runner.RunBatch(batch, pauseMs);
            // Cleared while the runner still exists, so that a thread loading the pointer after
            // this point gets null instead of the address of a destroyed object.
            mRunner.store(nullptr);
        }
        // Closing flushes the stream; reading the file back before this could miss the last lines.
        std::fclose(out);
        mOutput = SplitLines(TempDir::Read(outPath));
        return status;
    }

    // Compares whole lines, so a expected text has to match to its last character, trailing spaces
    // included. Use InOrder where the sequence matters.
    bool OutputHas(const std::string& line) const
    {
        return std::find(mOutput.begin(), mOutput.end(), line) != mOutput.end();
    }
    // Streamed into the assertions as the failure message, which puts the console output of the
    // run next to the expectation that failed.
    std::string Dump() const
    {
        std::string all;
        for (const std::string& line : mOutput)
            all += line + "\n";
        return all;
    }

    TempDir mDir;
    CurrentDirectory mCwd;
    std::vector<std::string> mOutput;
    // Set while Run runs, for a thread that asks it to stop.
    std::atomic<HeadlessRunner*> mRunner{nullptr};
};

TEST_F(BatchTest, ThreeSettingsFilesRunThreeEvolutionsIntoDirectoriesEndingInZero)
{
    for (const char* name : {"a.iconf", "b.iconf", "c.iconf"})
        Write(name, DummySettings(2));
    Write("runs.ibatch", "a.iconf\nb.iconf\nc.iconf\n");

    // The steady clock is not moved by changes to the system time. Three pauses of 300 ms give the
    // lower bound of 0.9 s; the time of the runs comes on top and has no upper bound here.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HeadlessRunner::EXIT_ALL_DONE, Run("runs.ibatch", 300)) << Dump();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The pause comes before each of the three runs.
    EXPECT_GE(seconds, 0.9);

    for (const char* name : {"a.iconf", "b.iconf", "c.iconf"})
    {
        EXPECT_EQ(BatchRunFiles(2), Listing(mDir.File(wxString(name) + "0"))) << name;
        // Numbers are counted per settings file: b and c start at 0 although a.iconf0 already
        // exists.
        EXPECT_FALSE(wxDirExists(mDir.File(wxString(name) + "1"))) << name;
    }

    // The whole log is compared, so an extra, missing or reordered line fails the test. The output
    // directory is set before the settings are loaded, and all experiments are added before the
    // first one starts.
    const std::vector<std::string> expectedLog = {
        "Log started at <date>",
        "Added Experiment a.iconf",
        "Added Experiment b.iconf",
        "Added Experiment c.iconf",
        "<date> -- Output directory set to a.iconf0",
        "<date> -- Loading Settings : a.iconf",
        "<date> -- Running evolution for a.iconf",
        "<date> -- Output directory set to b.iconf0",
        "<date> -- Loading Settings : b.iconf",
        "<date> -- Running evolution for b.iconf",
        "<date> -- Output directory set to c.iconf0",
        "<date> -- Loading Settings : c.iconf",
        "<date> -- Running evolution for c.iconf",
        "<date> -- BatchMode finished : No more experiment to launch.",
    };
    EXPECT_EQ(expectedLog, LogWithoutDates(mDir.File("runs.ibatch.log")));

    // A selection of the console lines in their expected order. Others come between them, such as
    // the progress lines counted below.
    EXPECT_TRUE(InOrder(mOutput, {"Reading batchFile : runs.ibatch", "Added Experiment a.iconf",
                                  "Added Experiment b.iconf", "Added Experiment c.iconf", "End of batchFile",
                                  "Output directory set to a.iconf0", "Loaded settings from a.iconf",
                                  "Started evolution.", "Evolution finished.", "Stopped evolution.",
                                  "Output directory set to b.iconf0", "Output directory set to c.iconf0",
                                  "BatchMode finished : No more experiment to launch.",
                                  "moravel-batch: a.iconf -> a.iconf0: finished",
                                  "moravel-batch: c.iconf -> c.iconf0: finished"}))
        << Dump();
    // One progress line per generation of every run.
    const size_t progress = std::count_if(mOutput.begin(), mOutput.end(), [](const std::string& line) {
        // Searching backwards from position 0 can match at the start of the line and nowhere else,
        // which makes this a prefix test.
        return line.rfind("Generation ", 0) == 0 && line.find(" done (") != std::string::npos;
    });
    // Three runs of two generations give 3 * 2 = 6 lines.
    EXPECT_EQ(6u, progress) << Dump();
}

// The number is picked when an experiment starts, not when the list is read: otherwise both
// entries would find 0 free and share a directory.
TEST_F(BatchTest, SettingsFileListedTwiceRunsIntoZeroThenOne)
{
    Write("a.iconf", DummySettings(1));
    Write("twice.ibatch", "a.iconf\na.iconf\n");
    EXPECT_EQ(HeadlessRunner::EXIT_ALL_DONE, Run("twice.ibatch")) << Dump();
    EXPECT_EQ(BatchRunFiles(1), Listing(mDir.File("a.iconf0")));
    EXPECT_EQ(BatchRunFiles(1), Listing(mDir.File("a.iconf1")));
    EXPECT_FALSE(wxDirExists(mDir.File("a.iconf2")));

    // A later batch continues with the next free numbers and appends to its log.
    EXPECT_EQ(HeadlessRunner::EXIT_ALL_DONE, Run("twice.ibatch")) << Dump();
    EXPECT_TRUE(wxDirExists(mDir.File("a.iconf2")));
    EXPECT_TRUE(wxDirExists(mDir.File("a.iconf3")));
    const std::vector<std::string> log = LogWithoutDates(mDir.File("twice.ibatch.log"));
    EXPECT_EQ(2, std::count(log.begin(), log.end(), "Log started at <date>"));
    // The last experiment ends the log with four lines: directory set, settings loading, evolution
    // running, batch finished. The fourth from the end therefore names the directory of the second
    // entry, which is 3 after 0, 1 and 2 were taken.
    EXPECT_EQ("<date> -- Output directory set to a.iconf3", log[log.size() - 4]);
}

TEST(BatchOutputDirectory, IsTheFirstFreeNumber)
{
    TempDir dir;
    const wxString settings = dir.File("x.iconf");
    wxString error;
    // The call returns a name and leaves the directory to its caller; had it made the directory,
    // the wxMkdir that follows would fail.
    EXPECT_EQ(settings + "0", BatchMode::NextOutputDirectory(settings, error));
    ASSERT_TRUE(wxMkdir(settings + "0"));
    EXPECT_EQ(settings + "1", BatchMode::NextOutputDirectory(settings, error));
    // A plain file takes the name as well.
    ASSERT_TRUE(TempDir::Write(settings + "1", "in the way"));
    // Taken are now 0 (directory), 1 (file) and 3 (directory). The expected answer 2 shows that
    // the search counts up from zero and fills gaps, rather than going on after the highest
    // number.
    ASSERT_TRUE(wxMkdir(settings + "3"));
    EXPECT_EQ(settings + "2", BatchMode::NextOutputDirectory(settings, error));
}

TEST(BatchOutputDirectory, ANameThatCanNeverBeFreeEndsTheSearch)
{
    // A NUL byte cuts the name short for the file system: every candidate
    // would name the existing file, and an unbounded search never ends.
    TempDir dir;
    ASSERT_TRUE(TempDir::Write(dir.File("x.iconf"), "settings"));
    wxString withNul = dir.File("x.iconf");
    // The NUL is appended as a character because a C string literal would end at it and drop the
    // rest of the name.
    withNul.append(1, wxUniChar(0));
    withNul += "junk";
    wxString error;
    // Failure is an empty name, with the reason in error.
    EXPECT_EQ(wxString(), BatchMode::NextOutputDirectory(withNul, error));
    EXPECT_TRUE(error.Contains("control character")) << error;
}

TEST_F(BatchTest, ABatchLineDoesNotDependOnTheLineBeforeIt)
{
    // b alone, and b after a (another seed, more generations): b's
    // files are the same, dates aside.
    Write("a.iconf", DummySettings(3, 11));
    // Different seeds and generation counts make a setting left over from a visible in b's files.
    Write("b.iconf", DummySettings(2, 5));
    Write("alone.ibatch", "b.iconf\n");
    Write("after.ibatch", "a.iconf\nb.iconf\n");
    ASSERT_EQ(0, Run("alone.ibatch")) << Dump();
    ASSERT_EQ(0, Run("after.ibatch")) << Dump();
    // The first batch took b.iconf0, so b's run after a is in b.iconf1.
    ASSERT_EQ(BatchRunFiles(2), Listing(mDir.File("b.iconf1")));
    // Two generations leave three populations, the initial one and one after each generation, but
    // two best individuals.
    for (const char* name : {"000.pop", "001.pop", "002.pop", "best000.ind", "best001.ind"})
    {
        SCOPED_TRACE(name);
        const std::string alone = TempDir::Read(mDir.File(wxString("b.iconf0/") + name));
        // Two empty texts would compare equal below and prove nothing, so the first must have
        // content.
        ASSERT_FALSE(alone.empty());
        EXPECT_EQ(alone, TempDir::Read(mDir.File(wxString("b.iconf1/") + name)));
    }
    EXPECT_EQ(LogWithoutDates(mDir.File("b.iconf0/generation1.log")),
              LogWithoutDates(mDir.File("b.iconf1/generation1.log")));
    // And a's own run is another one.
    EXPECT_NE(TempDir::Read(mDir.File("a.iconf0/000.pop")), TempDir::Read(mDir.File("b.iconf0/000.pop")));
}

TEST_F(BatchTest, MissingLinesAreReportedAndSkipped)
{
    Write("a.iconf", DummySettings(1));
    Write("b.iconf", DummySettings(1));
    Write("gaps.ibatch", "a.iconf\nlost.iconf\nb.iconf\nalso lost.iconf\n");
    // Missing experiments did not start: the batch did not do all it lists.
    EXPECT_EQ(HeadlessRunner::EXIT_FAILED, Run("gaps.ibatch")) << Dump();

    // The missing entry in the middle and the one at the end are reported in different words. Both
    // messages end in a space, which the whole-line comparison needs.
    EXPECT_TRUE(OutputHas("The file \"lost.iconf\" doesn't seem to exist ")) << Dump();
    EXPECT_TRUE(OutputHas("The file \"also lost.iconf\" doesn't exist ")) << Dump();
    EXPECT_TRUE(wxDirExists(mDir.File("a.iconf0")));
    EXPECT_TRUE(wxDirExists(mDir.File("b.iconf0")));
    EXPECT_FALSE(wxDirExists(mDir.File("lost.iconf0")));
    EXPECT_TRUE(OutputHas("moravel-batch: lost.iconf: not run, the file does not exist")) << Dump();

    const std::vector<std::string> log = LogWithoutDates(mDir.File("gaps.ibatch.log"));
    const std::vector<std::string> added = {log[1], log[2]};
    EXPECT_EQ((std::vector<std::string>{"Added Experiment a.iconf", "Added Experiment b.iconf"}), added);
    // Index 0 is the start line and 1 and 2 are the added experiments. A run starting at index 3
    // shows that the missing entries put nothing into the log before it.
    EXPECT_EQ("<date> -- Output directory set to a.iconf0", log[3]);
}

TEST_F(BatchTest, LinesWithControlCharactersAreRefusedNamingTheLine)
{
    // x.iconf exists: a check of the name up to its NUL would find it.
    Write("x.iconf", DummySettings(1));
    // The explicit length keeps the NUL and what follows it: 7 characters of x.iconf, the NUL and
    // 4 of junk make 12.
    const std::string nul("x.iconf\0junk", 12);
    Write("odd.ibatch", nul + "\nx.iconf\tb\nx.iconf\n\x1b[2Jx.iconf\n");
    EXPECT_EQ(HeadlessRunner::EXIT_FAILED, Run("odd.ibatch")) << Dump();

    // Positions count from 1: x.iconf fills 1 to 7, so the NUL is at 8, while the escape character
    // of the fourth entry is at 1. The message shows control characters in escaped form, so they
    // do not reach the console raw.
    EXPECT_TRUE(OutputHas("BatchMode - Line 1 of \"odd.ibatch\" holds a control character at position 8, skipped: "
                          "\"x.iconf\\0junk\""))
        << Dump();
    EXPECT_TRUE(OutputHas("BatchMode - Line 2 of \"odd.ibatch\" holds a control character at position 8, skipped: "
                          "\"x.iconf\\tb\""))
        << Dump();
    EXPECT_TRUE(OutputHas("BatchMode - Line 4 of \"odd.ibatch\" holds a control character at position 1, skipped: "
                          "\"\\x1B[2Jx.iconf\""))
        << Dump();
    EXPECT_TRUE(OutputHas("moravel-batch: x.iconf\\0junk: not run, the line holds a control character")) << Dump();
    // The clean line runs; nothing else made a directory.
    EXPECT_EQ((std::set<std::string>{"console.txt", "odd.ibatch", "odd.ibatch.log", "batch.svg", "x.iconf",
                                     "x.iconf0"}),
              Listing(mDir.Path()));
    const std::vector<std::string> log = LogWithoutDates(mDir.File("odd.ibatch.log"));
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ("Added Experiment x.iconf", log[1]);
    EXPECT_EQ(1, std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find("Added") == 0; }));
}

TEST_F(BatchTest, StopDuringTheSecondRunStartsNoThird)
{
    Write("a.iconf", DummySettings(1));
    // So many generations keep the second run busy until the stop request arrives; a short run
    // could end first and let the third start.
    Write("b.iconf", DummySettings(60000));
    Write("c.iconf", DummySettings(1));
    Write("stop.ibatch", "a.iconf\nb.iconf\nc.iconf\n");

    // Stops once the second run has finished a generation.
    bool seen = false;
    std::thread stopper([&] {
        seen = WaitForFile(mDir.File("b.iconf0/generation1.log"), 60000);
        // The runner is created first thing in Run, long before the second
        // run writes its files, and lives until the batch ends.
        if (HeadlessRunner* runner = mRunner.load())
            runner->RequestStop();
    });
    const int status = Run("stop.ibatch");
    // seen is a plain bool written by the other thread. Joining before it is read orders the two
    // accesses, and the thread must also be joined before its captured locals go away.
    stopper.join();
    ASSERT_TRUE(seen);
    EXPECT_EQ(HeadlessRunner::EXIT_INTERRUPTED, status) << Dump();

    EXPECT_FALSE(wxDirExists(mDir.File("c.iconf0")));
    const std::vector<std::string> log = LogWithoutDates(mDir.File("stop.ibatch.log"));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("<date>BatchMode finished : Stopped by user", log.back());
    EXPECT_EQ(log.end(), std::find(log.begin(), log.end(), "<date> -- Output directory set to c.iconf0"));
    EXPECT_TRUE(OutputHas("BatchMode finished : Stopped by user.")) << Dump();
    EXPECT_TRUE(OutputHas("moravel-batch: b.iconf -> b.iconf0: stopped")) << Dump();
    EXPECT_TRUE(OutputHas("moravel-batch: c.iconf: not run, the batch was stopped")) << Dump();

    // The files of the finished generations are complete.
    const wxString run = mDir.File("b.iconf0");
    // Picks names of three characters plus .pop, such as 000.pop. From generation 1000 on the
    // names are longer and are passed over.
    for (const std::string& name : Listing(run))
        if (name.size() == 7 && name.substr(3) == ".pop")
        {
            std::unique_ptr<Population> population(Population::LoadFromDisk(run + "/" + name, DUMMY_GENOME_LENGTH));
            EXPECT_NE(nullptr, population) << name;
        }
    EXPECT_TRUE(wxFileExists(run + "/best000.ind"));
    std::vector<std::string> runLog = SplitLines(TempDir::Read(run + "/evorun.log"));
    // Drops empty lines at the end so that back() is the last line with text. The closing line
    // must be there after a stopped run too.
    while (!runLog.empty() && runLog.back().empty())
        runLog.pop_back();
    ASSERT_GE(runLog.size(), 3u);
    EXPECT_EQ(0u, runLog.back().rfind("%Log ended at", 0)) << TempDir::Read(run + "/evorun.log");
}

TEST_F(BatchTest, SettingsThatCannotBeLoadedAreSkipped)
{
    // The first 80 characters make a file that exists, and so gets past the check for missing
    // files, but fails when its settings are loaded.
    Write("broken.iconf", DummySettings(1).substr(0, 80));
    Write("a.iconf", DummySettings(1));
    Write("mixed.ibatch", "broken.iconf\na.iconf\n");
    EXPECT_EQ(HeadlessRunner::EXIT_FAILED, Run("mixed.ibatch")) << Dump();

    EXPECT_TRUE(OutputHas("BatchMode - Couldn't load settings from \"broken.iconf\", experiment skipped.")) << Dump();
    // Its directory was made for it and is gone again.
    EXPECT_FALSE(wxDirExists(mDir.File("broken.iconf0")));
    EXPECT_EQ(BatchRunFiles(1), Listing(mDir.File("a.iconf0")));
    const std::vector<std::string> log = LogWithoutDates(mDir.File("mixed.ibatch.log"));
    EXPECT_TRUE(InOrder(log, {"<date> -- Loading Settings : broken.iconf",
                              "<date>ER Unable to load settings : broken.iconf",
                              "<date> -- Output directory set to a.iconf0"}));
}

TEST_F(BatchTest, DirectoryThatCannotBeCreatedSkipsTheExperiment)
{
    // One character more than a file name may have.
    const std::string longName = std::string(250, 'n') + ".icnf";
    // The settings name itself has 250 + 5 = 255 characters and can still be written. The 0
    // appended for the output directory makes it 256, so the failure comes at creating the
    // directory.
    Write(longName, DummySettings(1));
    Write("a.iconf", DummySettings(1));
    Write("long.ibatch", longName + "\na.iconf\n");
    EXPECT_EQ(HeadlessRunner::EXIT_FAILED, Run("long.ibatch")) << Dump();

    EXPECT_TRUE(OutputHas("Unable to create directory : " + longName + "0")) << Dump();
    EXPECT_TRUE(wxDirExists(mDir.File("a.iconf0")));
    const std::vector<std::string> log = LogWithoutDates(mDir.File("long.ibatch.log"));
    EXPECT_TRUE(InOrder(log, {"<date>ER Unable to create directory : " + longName + "0",
                              "<date> -- Output directory set to a.iconf0"}));
}

TEST_F(BatchTest, BatchFileThatCannotBeOpenedStartsNothing)
{
    // An unreadable batch file has its own exit status, apart from the one for experiments that
    // failed or were skipped.
    EXPECT_EQ(HeadlessRunner::EXIT_BAD_INPUT, Run("nothing.ibatch")) << Dump();
    EXPECT_TRUE(InOrder(mOutput, {"Reading batchFile : nothing.ibatch",
                                  "Couldn't open file \"nothing.ibatch\" for reading.", "End of batchFile",
                                  "BatchMode finished : No more experiment to launch."}))
        << Dump();
    EXPECT_FALSE(wxFileExists(mDir.File("nothing.ibatch.log")));
}

// The evolution's best fitness of every generation, from its run log.
std::vector<double> BestFitness(const wxString& runLog)
{
    std::vector<double> best;
    for (const std::string& line : SplitLines(TempDir::Read(runLog)))
    {
        unsigned int generation = 0;
        double average = 0.0, max = 0.0;
        // Generation records start with three numbers, of which the third is the best fitness. A
        // line beginning with a percent sign, like the closing one, converts nothing and is passed
        // over.
        if (sscanf(line.c_str(), "%u\t%lf\t%lf", &generation, &average, &max) == 3)
            best.push_back(max);
    }
    return best;
}

TEST_F(BatchTest, ShippedExampleBatchEvolvesToTheBestFitness)
{
    // The example as the run script starts it from the top of the source
    // tree, here in a copy of the files it uses.
    const wxString source = MORAVEL_SOURCE_DIR;
    ASSERT_TRUE(wxFileName::Mkdir(mDir.File("data/examples"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFileName::Mkdir(mDir.File("data/timeseries"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const std::string batch = TempDir::Read(source + "/data/examples/timeseries.ibatch");
    ASSERT_FALSE(batch.empty());
    Write("data/examples/timeseries.ibatch", batch);
    // The entries of the batch are paths relative to the source tree; copying them under the same
    // relative names lets the batch file be used unchanged.
    for (const std::string& line : SplitLines(batch))
        Write(line, TempDir::Read(source + "/" + line));
    for (const char* data : {"andor.dat", "majority3.dat"})
        Write(wxString("data/timeseries/") + data, TempDir::Read(source + "/data/timeseries/" + data));

    ASSERT_EQ(HeadlessRunner::EXIT_ALL_DONE, Run("data/examples/timeseries.ibatch", 0)) << Dump();
    for (const std::string& line : SplitLines(batch))
    {
        const std::vector<double> best = BestFitness(mDir.File(line + "0/evorun.log"));
        // Must stop the test on a mismatch, because front() and back() below need a vector that is
        // not empty.
        ASSERT_EQ(20u, best.size()) << line;
        // The best rises to the best possible fitness within the run.
        EXPECT_LT(best.front(), 1.0) << line;
        EXPECT_DOUBLE_EQ(1.0, best.back()) << line;
    }
}

struct ProgressCase
{
    unsigned int generation, done, total;
    double elapsed;
    const char* line;
};

TEST(RunProgress, EstimatesTheTimeLeftFromTheGenerationsDone)
{
    // Time left is elapsed / done * (total - done): 2.0 / 1 * 19 = 38.0 s, and 30.0 / 5 * 15 = 90
    // s, shown as 0:01:30. In the last case the generation number 10 plays no part: 0.4 / 1 * 1 =
    // 0.4 s.
    const ProgressCase cases[] = {
        {0, 1, 20, 2.0, "Generation 0 done (1/20): average 0.250, best 0.750, elapsed 2.0 s, left 38.0 s"},
        {4, 5, 20, 30.0, "Generation 4 done (5/20): average 0.250, best 0.750, elapsed 30.0 s, left 0:01:30"},
        {19, 20, 20, 3725.0, "Generation 19 done (20/20): average 0.250, best 0.750, elapsed 1:02:05, left 0.0 s"},
        // A run loaded at generation 10 of 12.
        {10, 1, 2, 0.4, "Generation 10 done (1/2): average 0.250, best 0.750, elapsed 0.4 s, left 0.4 s"},
    };
    for (const ProgressCase& c : cases)
        EXPECT_EQ(c.line, RunProgress::FormatLine(c.generation, c.done, c.total, 0.25f, 0.75f, c.elapsed));
}

} // namespace
