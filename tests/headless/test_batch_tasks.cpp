// A batch run as separate tasks, one moravel-batch process per line
// (--tasks, --task N, --merge-log), against the same batch run in one go.
#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/filefn.h>

#include "app/batchmode.h"
#include "headless/headlessrunner.h"
#include "support/batchhelpers.h"
#include "support/tempdir.h"

using namespace batchtest;

namespace
{

// Every file of a run directory, with its dates and clock times masked:
// two runs of the same settings differ in nothing else.
std::map<std::string, std::string> RunContents(const wxString& directory)
{
    // Fits dates such as "Thu Jan  2 03:04:05 2025", where a one-digit day is padded with a space;
    // hence the space in the day's first character class. Static, so that the pattern is compiled
    // once and not for each directory.
    static const std::regex date("[A-Z][a-z][a-z] [A-Z][a-z][a-z] [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
    static const std::regex clock("[0-9]{2}:[0-9]{2}:[0-9]{2}");
    std::map<std::string, std::string> contents;
    for (const std::string& name : Listing(directory))
    {
        const std::string text = TempDir::Read(directory + "/" + wxString::FromUTF8(name.c_str()));
        // The full date has to be masked first. Were the clock pattern applied before it, "Thu Jan
        // 2 03:04:05 2025" would become "Thu Jan  2 <time> 2025", which the date pattern no longer
        // fits, and the day would stay in the text.
        contents[name] = std::regex_replace(std::regex_replace(text, date, "<date>"), clock, "<time>");
    }
    // Keyed by file name, so comparing two maps finds a file that is absent on one side as well as
    // one whose text differs.
    return contents;
}

// Unlike a fixture with one working directory, this one takes the directory as an argument,
// because a test may set a batch and its separate tasks side by side. It owns only the captured
// output, and outName keeps apart the output of children that run at the same time.
class BatchTaskTest : public ::testing::Test
{
protected:
    // Runs moravel-batch with `args` in `dir` to its end; the exit status.
    int Run(const TempDir& dir, const std::vector<std::string>& args, const std::string& outName = "stdout.txt")
    {
        std::unique_ptr<ChildProcess> child = Start(dir, args, outName);
        // Two minutes at most; -1 means that the child never started.
        return child->Started() ? child->Wait(120000) : -1;
    }
    std::unique_ptr<ChildProcess> Start(const TempDir& dir, const std::vector<std::string>& args,
                                        const std::string& outName)
    {
        std::vector<std::string> all{MORAVEL_BATCH_EXE};
        all.insert(all.end(), args.begin(), args.end());
        return std::make_unique<ChildProcess>(all, dir.Path(), mOut.File(outName), mOut.File(outName + ".err"));
    }
    std::string Output(const std::string& outName = "stdout.txt") const
    {
        return TempDir::Read(mOut.File(outName)) + TempDir::Read(mOut.File(outName + ".err"));
    }

    // Outside the directories under test, whose listings are compared as a whole.
    TempDir mOut;
};

TEST_F(BatchTaskTest, TasksRunOneByOneGiveTheBatchsDirectoriesFilesAndLog)
{
    TempDir batch;
    TempDir tasks;
    const std::string lines = "a.iconf\nb.iconf\nmissing.iconf\na.iconf\n";
    // The settings are identical in both directories, since the contents of the run files are
    // compared below and not just their names.
    for (const TempDir* dir : {&batch, &tasks})
    {
        ASSERT_TRUE(TempDir::Write(dir->File("a.iconf"), DummySettings(2, 3)));
        ASSERT_TRUE(TempDir::Write(dir->File("b.iconf"), DummySettings(1, 5)));
        ASSERT_TRUE(TempDir::Write(dir->File("runs.ibatch"), lines));
    }
    EXPECT_EQ(HeadlessRunner::EXIT_FAILED, Run(batch, {"--pause", "0", "runs.ibatch"})) << Output();

    EXPECT_EQ(0, Run(tasks, {"--tasks", "runs.ibatch"}, "count.txt"));
    // The whole standard output must be the number and a newline, so that a script can take it as
    // it is. The line with the missing file counts too.
    EXPECT_EQ("4\n", TempDir::Read(mOut.File("count.txt")));
    // Run one after another in line order, so task 0 takes a.iconf0 and task 3 takes a.iconf1,
    // just as the batch hands them out.
    for (int i = 0; i < 4; ++i)
    {
        // The missing file's line fails as it makes the batch fail.
        const int expected = i == 2 ? HeadlessRunner::EXIT_FAILED : HeadlessRunner::EXIT_ALL_DONE;
        EXPECT_EQ(expected, Run(tasks, {"--task", std::to_string(i), "runs.ibatch"})) << i << "\n" << Output();
    }
    // The merge fails as the batch did, and names the task that failed.
    EXPECT_EQ(HeadlessRunner::EXIT_FAILED, Run(tasks, {"--merge-log", "runs.ibatch"})) << Output();
    // Tasks count from 0 and lines from 1, so the third line is task 2.
    EXPECT_NE(std::string::npos,
              Output().find("Task 2 (line 3, \"missing.iconf\") ended with exit status 1."))
        << Output();
    // A task that succeeded must not be reported.
    EXPECT_EQ(std::string::npos, Output().find("Task 0 (")) << Output();

    std::set<std::string> withoutRecords = Listing(tasks.Path());
    // The directory of task records is the one difference allowed. Erasing it returns 1 only if it
    // was there, and what remains must equal the batch's listing.
    EXPECT_EQ(1u, withoutRecords.erase("runs.ibatch.tasks"));
    EXPECT_EQ(Listing(batch.Path()), withoutRecords);
    for (const char* run : {"a.iconf0", "a.iconf1", "b.iconf0"})
        EXPECT_EQ(RunContents(batch.File(run)), RunContents(tasks.File(run))) << run;
    EXPECT_EQ(LogWithoutDates(batch.File("runs.ibatch.log")), LogWithoutDates(tasks.File("runs.ibatch.log")));
}

TEST_F(BatchTaskTest, TasksStartedTogetherNeverShareOrSkipADirectory)
{
    TempDir dir;
    const int count = 6;
    ASSERT_TRUE(TempDir::Write(dir.File("same.iconf"), DummySettings(1)));
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "same.iconf\n";
    // Takes number 1 before any task starts, so the tasks have to step over it.
    ASSERT_TRUE(TempDir::Write(dir.File("runs.ibatch"), lines));
    // Another run's directory is in the way already.
    ASSERT_TRUE(wxMkdir(dir.File("same.iconf1")));

    std::vector<std::unique_ptr<ChildProcess>> children;
    // Every child is started before the first wait; waiting inside this loop would run them one by
    // one and leave nothing to compete for a directory. Each one writes to its own output files.
    for (int i = 0; i < count; ++i)
        children.push_back(Start(dir, {"--quiet", "--task", std::to_string(i), "runs.ibatch"}, "task" + std::to_string(i)));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(0, children[i]->Wait(120000)) << Output("task" + std::to_string(i));

    // Each task names its directory once in its record; together they take
    // the free numbers 0, 2, 3, ... 6.
    std::multiset<std::string> used;
    for (int i = 0; i < count; ++i)
    {
        const std::string record = TempDir::Read(dir.File(wxString::Format("runs.ibatch.tasks/task%d.log", i)));
        const std::string marker = "Output directory set to ";
        const size_t at = record.find(marker);
        // Fatal, because the cut below needs a valid position.
        ASSERT_NE(std::string::npos, at) << record;
        // Cuts from the end of the marker to the end of its line. With a 24-character marker and
        // "same.iconf0", the newline lies 35 past at, and 35 - 24 leaves the 11 characters of the
        // name.
        used.insert(record.substr(at + marker.size(), record.find('\n', at) - at - marker.size()));
    }
    // A multiset keeps duplicates, so two tasks sharing a directory would show as a repeated name
    // and not go unnoticed.
    EXPECT_EQ((std::multiset<std::string>{"same.iconf0", "same.iconf2", "same.iconf3", "same.iconf4", "same.iconf5",
                                          "same.iconf6"}),
              used);
    for (const std::string& run : used)
        EXPECT_EQ(BatchRunFiles(1), Listing(dir.File(wxString::FromUTF8(run.c_str())))) << run;
    // Six tasks and the occupied number 1 use up 0 to 6; a seventh would mean that a task claimed
    // a number and left it.
    EXPECT_FALSE(wxDirExists(dir.File("same.iconf7")));
}

TEST_F(BatchTaskTest, MergeReportsATaskWithoutARecordAndTheTasksErrors)
{
    TempDir dir;
    ASSERT_TRUE(TempDir::Write(dir.File("a.iconf"), DummySettings(1)));
    ASSERT_TRUE(TempDir::Write(dir.File("broken.iconf"), "<modelsettings>"));
    ASSERT_TRUE(TempDir::Write(dir.File("runs.ibatch"), "a.iconf\nbroken.iconf\na.iconf\n"));
    // Only tasks 0 and 1 run here. Task 2 is held back so that the first merge finds no record for
    // it.
    EXPECT_EQ(0, Run(dir, {"--task", "0", "runs.ibatch"})) << Output();
    EXPECT_EQ(HeadlessRunner::EXIT_FAILED, Run(dir, {"--task", "1", "runs.ibatch"})) << Output();

    EXPECT_EQ(HeadlessRunner::EXIT_FAILED, Run(dir, {"--merge-log", "runs.ibatch"})) << Output();
    EXPECT_NE(std::string::npos, Output().find("Task 2 (line 3, \"a.iconf\") left no record")) << Output();
    EXPECT_NE(std::string::npos, Output().find("Merged the records of 2 tasks")) << Output();
    const std::vector<std::string> log = LogWithoutDates(dir.File("runs.ibatch.log"));
    // The experiments are listed first, then the outcome of each task in line order: a directory,
    // a settings error and an absent record.
    EXPECT_TRUE(InOrder(log, {"Log started at <date>", "Added Experiment a.iconf", "Added Experiment broken.iconf",
                              "Added Experiment a.iconf", "<date> -- Output directory set to a.iconf0",
                              "<date>ER Unable to load settings : broken.iconf", "<date>ER No record of task 2 : a.iconf",
                              "<date> -- BatchMode finished : No more experiment to launch."}))
        << TempDir::Read(dir.File("runs.ibatch.log"));

    // The log starts when the first task did, not at the merge.
    const wxDateTime early(2, wxDateTime::Jan, 2025, 3, 4, 5);
    const std::string earlyText(early.Format("%c").utf8_str());
    // The early date goes into record 1 and not record 0, so the log's start has to come from the
    // earliest record, not from the lowest number.
    const wxString recordPath = BatchMode::TaskRecordPath(dir.File("runs.ibatch"), 1);
    const std::string record = TempDir::Read(recordPath);
    ASSERT_NE(std::string::npos, record.find(" -- ")) << record;
    // Replaces what stands before the first " -- ", the date of the first entry, and keeps the
    // rest of the record.
    ASSERT_TRUE(TempDir::Write(recordPath, earlyText + record.substr(record.find(" -- "))));
    // A merge appends to an existing log, and the check below wants the new heading at position 0.
    ASSERT_TRUE(wxRemoveFile(dir.File("runs.ibatch.log")));
    EXPECT_EQ(HeadlessRunner::EXIT_FAILED, Run(dir, {"--merge-log", "runs.ibatch"})) << Output();
    EXPECT_EQ(0u, TempDir::Read(dir.File("runs.ibatch.log")).find("Log started at " + earlyText + "\n"))
        << TempDir::Read(dir.File("runs.ibatch.log"));

    // The task runs later; a second merge appends the whole log again, as a
    // second batch would.
    EXPECT_EQ(0, Run(dir, {"--task", "2", "runs.ibatch"})) << Output();
    // Still a failure: task 2 has its record now, but task 1 keeps its broken settings.
    EXPECT_EQ(HeadlessRunner::EXIT_FAILED, Run(dir, {"--merge-log", "runs.ibatch"})) << Output();
    EXPECT_EQ(std::string::npos, Output().find("left no record")) << Output();
    const std::vector<std::string> twice = LogWithoutDates(dir.File("runs.ibatch.log"));
    // Two lines name a.iconf, and two merges have written to the log since it was removed, which
    // makes 4.
    EXPECT_EQ(4, std::count(twice.begin(), twice.end(), "Added Experiment a.iconf"));
    // Task 2 had no record at the earlier merge, so its directory appears in the later one only.
    EXPECT_EQ(1, std::count(twice.begin(), twice.end(), "<date> -- Output directory set to a.iconf1"));
}

struct CommandLineCase
{
    std::vector<std::string> args;
    int status;
    std::string output;
};

TEST_F(BatchTaskTest, CommandLine)
{
    TempDir dir;
    ASSERT_TRUE(TempDir::Write(dir.File("one.iconf"), DummySettings(1)));
    ASSERT_TRUE(TempDir::Write(dir.File("runs.ibatch"), "one.iconf\n"));
    // The batch has a single line, so task 1 is the first number out of range, and -1 must be
    // refused as a number.
    const CommandLineCase cases[] = {
        {{"--task", "x", "runs.ibatch"}, HeadlessRunner::EXIT_BAD_INPUT, "--task needs a line number from 0"},
        {{"--task", "-1", "runs.ibatch"}, HeadlessRunner::EXIT_BAD_INPUT, "--task needs a line number from 0"},
        {{"--task", "1", "runs.ibatch"}, HeadlessRunner::EXIT_BAD_INPUT, "has 1 lines, there is no task 1"},
        {{"--task", "0", "one.iconf"}, HeadlessRunner::EXIT_BAD_INPUT, "apply to a batch file"},
        {{"--tasks", "--task", "0", "runs.ibatch"}, HeadlessRunner::EXIT_BAD_INPUT, "exclude each other"},
        {{"--tasks", "absent.ibatch"}, HeadlessRunner::EXIT_BAD_INPUT, "couldn't read the batch file"},
        {{"--merge-log", "absent.ibatch"}, HeadlessRunner::EXIT_BAD_INPUT, "Couldn't open file \"absent.ibatch\""},
        {{"--link-port", "", "one.iconf"}, HeadlessRunner::EXIT_BAD_INPUT, "--link-port needs a port"},
        {{"--link-port", "9", "--merge-log", "runs.ibatch"}, HeadlessRunner::EXIT_BAD_INPUT, "applies to runs only"},
    };
    for (const CommandLineCase& c : cases)
    {
        // The message reads args[1], so each case in the table needs at least two arguments.
        EXPECT_EQ(c.status, Run(dir, c.args)) << c.args[0] << " " << c.args[1] << "\n" << Output();
        EXPECT_NE(std::string::npos, Output().find(c.output)) << c.args[0] << " " << c.args[1] << "\n" << Output();
    }
    // None of them ran anything.
    EXPECT_EQ((std::set<std::string>{"one.iconf", "runs.ibatch"}), Listing(dir.Path()));
}

} // namespace
