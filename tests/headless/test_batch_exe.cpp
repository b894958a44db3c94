// The moravel-batch executable, run as a child process without a display.
#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "ga/population.h"
#include "headless/headlessrunner.h"
#include "support/batchhelpers.h"
#include "support/tempdir.h"

using namespace batchtest;

namespace
{

// Runs moravel-batch as a child process and judges it from outside, by its exit status, its
// captured output and the files it leaves. A test writes settings and batch files into mDir,
// starts the program there, then reads the results back through the output helpers and directory
// listings. Run waits for the child to end, while Start hands it back running, for the tests that
// send it a signal. The two capture files keep the same names for each start, so a run's output
// has to be checked before the next one begins.
class BatchExeTest : public ::testing::Test
{
protected:
    // A fatal assertion leaves only the function it stands in: when the write fails the test is
    // marked failed but goes on after this call.
    void Write(const wxString& name, const std::string& text) { ASSERT_TRUE(TempDir::Write(mDir.File(name), text)); }

    // Starts moravel-batch with `args` in the test directory.
    std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& args)
    {
        // The program's own path goes first, as argument 0, so the tests pass only what a user
        // would type after the command.
        std::vector<std::string> all{MORAVEL_BATCH_EXE};
        all.insert(all.end(), args.begin(), args.end());
        return std::make_unique<ChildProcess>(all, mDir.Path(), mOut.File("stdout.txt"), mOut.File("stderr.txt"));
    }
    // Runs it to its end; the exit status.
    int Run(const std::vector<std::string>& args, int timeoutMs = 120000)
    {
        std::unique_ptr<ChildProcess> child = Start(args);
        // -1 stands for a child that never started, so the caller's comparison with an expected
        // exit status fails instead of waiting for no process.
        return child->Started() ? child->Wait(timeoutMs) : -1;
    }

    std::vector<std::string> Stdout() const { return SplitLines(TempDir::Read(mOut.File("stdout.txt"))); }
    std::string Stderr() const { return TempDir::Read(mOut.File("stderr.txt")); }
    // Compares whole lines, so extra text before or after the expected words fails too. Lines that
    // end in something variable, such as an elapsed time or an error code, go through
    // StdoutContains instead.
    bool StdoutHas(const std::string& line) const
    {
        const std::vector<std::string> lines = Stdout();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool StdoutContains(const std::string& part) const
    {
        return TempDir::Read(mOut.File("stdout.txt")).find(part) != std::string::npos;
    }
    // Joins both streams, so it serves as the failure message and lets CommandLine find a text
    // without knowing which stream it went to.
    std::string Dump() const { return TempDir::Read(mOut.File("stdout.txt")) + Stderr(); }

    TempDir mDir;
    // Kept apart from mDir because the tests compare complete listings of mDir; capture files in
    // there would show up as extra entries.
    TempDir mOut;
};

TEST_F(BatchExeTest, RunsABatchExactlyAsTheRunnerInTheProgramDoes)
{
    // The same batch, run once in this process and once by the executable.
    TempDir inProcess;
    // Both directories get the same files under the same relative names, so the names that end up
    // in the logs can be compared directly.
    for (const TempDir* dir : {&inProcess, &mDir})
    {
        ASSERT_TRUE(TempDir::Write(dir->File("a.iconf"), DummySettings(2)));
        ASSERT_TRUE(TempDir::Write(dir->File("b.iconf"), DummySettings(1)));
        ASSERT_TRUE(TempDir::Write(dir->File("runs.ibatch"), "a.iconf\nb.iconf\nmissing.iconf\na.iconf\n"));
    }
    int inProcessStatus = -1;
    {
        // The batch is named by a relative path, so the runner has to work inside this directory,
        // as the child works inside mDir. The block ends this before the child is started.
        CurrentDirectory cwd(inProcess.Path());
        std::FILE* out = std::fopen(inProcess.File("console.txt").utf8_str(), "w");
        {
            // The inner block destroys the runner before fclose closes the stream it was given.
            HeadlessRunner runner(out);
            inProcessStatus = runner.RunBatch("runs.ibatch", 0);
        }
        std::fclose(out);
    }
    // This console file lies inside the compared directory, while the child's output goes to mOut.
    // Left in place, it would make the two listings differ.
    wxRemoveFile(inProcess.File("console.txt"));

    const int status = Run({"--pause", "0", "runs.ibatch"});
    EXPECT_EQ(inProcessStatus, status) << Dump();
    // The missing line counts as an experiment that did not start.
    EXPECT_EQ(HeadlessRunner::EXIT_FAILED, status) << Dump();

    // a.iconf stands in the batch twice and so gets directories 0 and 1, b.iconf gets one, and the
    // missing file gets none. The extra parentheses keep the macro from splitting the braced list
    // at its commas.
    EXPECT_EQ((std::set<std::string>{"a.iconf", "a.iconf0", "a.iconf1", "b.iconf", "b.iconf0", "runs.ibatch",
                                     "runs.ibatch.log", "batch.svg"}),
              Listing(mDir.Path()));
    EXPECT_EQ(Listing(inProcess.Path()), Listing(mDir.Path()));
    for (const char* run : {"a.iconf0", "a.iconf1", "b.iconf0"})
        EXPECT_EQ(Listing(inProcess.File(run)), Listing(mDir.File(run))) << run;
    EXPECT_EQ(BatchRunFiles(2), Listing(mDir.File("a.iconf1")));
    EXPECT_EQ(LogWithoutDates(inProcess.File("runs.ibatch.log")), LogWithoutDates(mDir.File("runs.ibatch.log")));
    // A generation log holds a line for each of the 60 individuals.
    EXPECT_GT(SplitLines(TempDir::Read(mDir.File("a.iconf0/generation1.log"))).size(), 60u);

    // Status lines with their codes, the progress and the summary.
    EXPECT_TRUE(StdoutHas("The file \"missing.iconf\" doesn't seem to exist ")) << Dump();
    EXPECT_TRUE(StdoutHas("BatchMode finished : No more experiment to launch.")) << Dump();
    // Generations are numbered from 0, so number 1 is the second of two. The text stops before the
    // elapsed time, which differs from run to run.
    EXPECT_TRUE(StdoutContains("Generation 1 done (2/2): average 0.000, best 0.000, elapsed ")) << Dump();
    EXPECT_TRUE(StdoutHas("moravel-batch: a.iconf -> a.iconf1: finished")) << Dump();
    EXPECT_TRUE(StdoutHas("moravel-batch: missing.iconf: not run, the file does not exist")) << Dump();
}

TEST_F(BatchExeTest, ANulInABatchLineIsRefusedAtOnce)
{
    // The name up to the NUL is an existing settings file; the free-name
    // search used to take every "x.iconf\0junkN" for taken and spin for ever.
    Write("x.iconf", DummySettings(1));
    // The length is given because a plain literal would end at the NUL: 7 characters of name, the
    // NUL, 4 of junk and the newline make 13.
    Write("nul.ibatch", std::string("x.iconf\0junk\n", 13));
    const auto start = std::chrono::steady_clock::now();
    // A correct program is done in well under a second; the bound only
    // keeps a hang from stalling the suite.
    const int status = Run({"--pause", "0", "nul.ibatch"}, 10000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Only noted in the test report; the limit that counts is the 10 seconds given to Run.
    RecordProperty("seconds", std::to_string(seconds));
    EXPECT_EQ(HeadlessRunner::EXIT_FAILED, status) << Dump();
    // Positions count from 1: the name fills 1 to 7, so the NUL is at 8. It is printed as a
    // backslash and a zero.
    EXPECT_TRUE(StdoutHas("BatchMode - Line 1 of \"nul.ibatch\" holds a control character at position 8, skipped: "
                          "\"x.iconf\\0junk\""))
        << Dump();
    EXPECT_TRUE(StdoutHas("moravel-batch: x.iconf\\0junk: not run, the line holds a control character")) << Dump();
    // There is no x.iconf0, so the refused line made no run directory, but the batch still wrote
    // its log.
    EXPECT_EQ((std::set<std::string>{"nul.ibatch", "nul.ibatch.log", "x.iconf"}), Listing(mDir.Path()));
}

TEST_F(BatchExeTest, InterruptStopsTheRunningEvolutionCleanly)
{
    // So many generations that the run cannot reach its end before the signal arrives.
    Write("long.iconf", DummySettings(60000));
    // The second line shows that the signal ends the whole batch and not just the run in progress.
    Write("next.iconf", DummySettings(1));
    Write("stop.ibatch", "long.iconf\nnext.iconf\n");
    std::unique_ptr<ChildProcess> child = Start({"--pause", "0", "stop.ibatch"});
    ASSERT_TRUE(child->Started());
    // Waiting for the third generation's log makes sure the signal hits a run in full swing, with
    // several population files on disk to inspect afterwards.
    ASSERT_TRUE(WaitForFile(mDir.File("long.iconf0/generation2.log"), 60000)) << Dump();
    child->Signal(SIGINT);
    EXPECT_EQ(HeadlessRunner::EXIT_INTERRUPTED, child->Wait(60000)) << Dump();

    EXPECT_TRUE(StdoutContains("moravel-batch: stop requested")) << Dump();
    EXPECT_FALSE(wxDirExists(mDir.File("next.iconf0")));
    const std::vector<std::string> log = LogWithoutDates(mDir.File("stop.ibatch.log"));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("<date>BatchMode finished : Stopped by user", log.back());

    // Every population file written is whole, and the run log is closed.
    const wxString run = mDir.File("long.iconf0");
    int populations = 0;
    for (const std::string& name : Listing(run))
        if (name.size() == 7 && name.substr(3) == ".pop")
        {
            std::unique_ptr<Population> population(Population::LoadFromDisk(run + "/" + name, DUMMY_GENOME_LENGTH));
            EXPECT_NE(nullptr, population) << name;
            ++populations;
        }
    // Guards the loop above, which would pass without checking anything if no name matched.
    EXPECT_GE(populations, 3);
    EXPECT_TRUE(TempDir::Read(run + "/evorun.log").find("%Log ended at") != std::string::npos);
    EXPECT_EQ("", Stderr());
}

TEST_F(BatchExeTest, InterruptDuringThePauseStartsNoRun)
{
    Write("next.iconf", DummySettings(1));
    Write("wait.ibatch", "next.iconf\n");
    std::unique_ptr<ChildProcess> child = Start({"--pause", "60", "wait.ibatch"});
    ASSERT_TRUE(child->Started());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // This line in the output shows that the child is up and has read the settings. If it never
    // comes, the loop gives up after 30 seconds and the checks below decide.
    while (!StdoutContains("Loaded settings from next.iconf") && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto signalled = std::chrono::steady_clock::now();
    child->Signal(SIGINT);
    EXPECT_EQ(HeadlessRunner::EXIT_INTERRUPTED, child->Wait(30000)) << Dump();
    // Well before the pause would have ended.
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(20));
    // The initial population is the sign of a started run; whether the run directory itself exists
    // is left open here.
    EXPECT_FALSE(wxFileExists(mDir.File("next.iconf0/000.pop")));
    const std::vector<std::string> log = LogWithoutDates(mDir.File("wait.ibatch.log"));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("<date>BatchMode finished : Stopped by user", log.back());
    EXPECT_TRUE(StdoutHas("moravel-batch: next.iconf: not run, the batch was stopped")) << Dump();
}

TEST_F(BatchExeTest, RunsOneSettingsFileIntoANewOrAGivenDirectory)
{
    Write("one.iconf", DummySettings(3));
    EXPECT_EQ(HeadlessRunner::EXIT_ALL_DONE, Run({"one.iconf"})) << Dump();
    EXPECT_EQ(BatchRunFiles(3), Listing(mDir.File("one.iconf0")));
    // A single settings file is not a batch, so no batch log may appear beside it.
    EXPECT_FALSE(wxFileExists(mDir.File("one.iconf.log")));
    const std::vector<std::string> lines = Stdout();
    EXPECT_EQ(3, std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                  return line.rfind("Generation ", 0) == 0 && line.find(" done (") != std::string::npos;
              }))
        << Dump();
    EXPECT_TRUE(StdoutHas("moravel-batch: one.iconf -> one.iconf0: finished")) << Dump();

    // Quiet leaves the plain status lines out and keeps progress and summary.
    EXPECT_EQ(HeadlessRunner::EXIT_ALL_DONE, Run({"-q", "one.iconf", "--output", "out/deeper"})) << Dump();
    // Neither out nor deeper exists beforehand, so the program has to make both levels.
    EXPECT_EQ(BatchRunFiles(3), Listing(mDir.File("out/deeper")));
    EXPECT_FALSE(StdoutContains("Starting evaluation of generation")) << Dump();
    EXPECT_TRUE(StdoutContains("Generation 2 done (3/3)")) << Dump();
    EXPECT_TRUE(StdoutHas("moravel-batch: one.iconf -> out/deeper: finished")) << Dump();
}

TEST_F(BatchExeTest, FatalErrorsAndQuestionsShowInTheOutputAndTheExitStatus)
{
    // The initial population cannot be saved where a directory has its name.
    Write("one.iconf", DummySettings(2));
    ASSERT_TRUE(wxMkdir(mDir.File("blocked")));
    // A directory in the file's place makes the write fail for every user, even one whom file
    // permissions would not hold back.
    ASSERT_TRUE(wxMkdir(mDir.File("blocked/000.pop")));
    EXPECT_EQ(HeadlessRunner::EXIT_FAILED, Run({"one.iconf", "--output", "blocked"})) << Dump();
    EXPECT_TRUE(StdoutContains("Fatal error during saving of initial population. Error code: ")) << Dump();
    EXPECT_TRUE(StdoutHas("moravel-batch: one.iconf -> blocked: ended with a fatal error")) << Dump();

    // A robot whose port does not exist: the retry question gets No.
    Write("mirabel.iconf", " <modelsettings> <commlink-serialport port=\"&#47;nonexistent&#47;moravel-tty\""
                           " baudrate=\"9600\" parity=\"0\" byte_size=\"8\" stop_bits=\"0\"> </commlink-serialport>"
                           " <robot-mirabel sensormask=\"0\"> </robot-mirabel>"
                           " <experiment-mirabel> </experiment-mirabel> </modelsettings>" +
                               DummySettings(2).substr(DummySettings(2).find(" <evomodel")));
    Write("robot.ibatch", "mirabel.iconf\n");
    EXPECT_EQ(HeadlessRunner::EXIT_FAILED, Run({"--pause", "0", "robot.ibatch"})) << Dump();
    EXPECT_TRUE(StdoutHas("Question [Connecting]: Failed to connect to robot. Do you want to re-try? -> No (no one "
                          "to answer)"))
        << Dump();
    EXPECT_TRUE(StdoutContains("Fatal error: couldn't initialize robot. Error code: ")) << Dump();
    EXPECT_TRUE(StdoutHas("moravel-batch: mirabel.iconf -> mirabel.iconf0: ended with a fatal error")) << Dump();
}

// The same name is used in the batch task tests; the unnamed namespace in each file keeps the two
// types apart.
struct CommandLineCase
{
    std::vector<std::string> args;
    int status;
    const char* output; // expected in standard output or error
};

TEST_F(BatchExeTest, CommandLine)
{
    Write("one.iconf", DummySettings(1));
    // An existing file with bad content has to give EXIT_FAILED, unlike the absent files, which
    // count as bad input.
    Write("broken.iconf", "<modelsettings>");
    const CommandLineCase cases[] = {
        {{"--help"}, 0, "Exit status:"},
        {{}, HeadlessRunner::EXIT_BAD_INPUT, "no batch or settings file given"},
        {{"--frobnicate", "one.iconf"}, HeadlessRunner::EXIT_BAD_INPUT, "unknown option --frobnicate"},
        {{"--pause", "soon", "x.ibatch"}, HeadlessRunner::EXIT_BAD_INPUT, "--pause needs a number of seconds"},
        {{"x.ibatch", "--output", "dir"}, HeadlessRunner::EXIT_BAD_INPUT, "--output applies to a settings file only"},
        {{"absent.ibatch"}, HeadlessRunner::EXIT_BAD_INPUT, "Couldn't open file \"absent.ibatch\" for reading."},
        {{"absent.iconf"}, HeadlessRunner::EXIT_BAD_INPUT, "SettingsFile - Couldn't open file \"absent.iconf\""},
        {{"broken.iconf"}, HeadlessRunner::EXIT_FAILED, "the file ends before the robot element"},
    };
    for (const CommandLineCase& c : cases)
    {
        // The case without arguments has no first element to read, so it needs a label of its own.
        const std::string name = c.args.empty() ? std::string("(none)") : c.args[0];
        EXPECT_EQ(c.status, Run(c.args)) << name << "\n" << Dump();
        EXPECT_NE(std::string::npos, Dump().find(c.output)) << name << "\n" << Dump();
    }
    EXPECT_FALSE(wxDirExists(mDir.File("broken.iconf0")));
}

} // namespace
