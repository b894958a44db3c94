// moravel-batch --resume: a run interrupted by Ctrl-C or killed outright
// keeps every finished generation's log lines and, continued from its
// folder, ends with the files of the run that was never stopped; folders
// that hold no run are refused with a clear message.
#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <set>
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

// The sigmoid XOR example with its data file named absolutely, and enough
// epochs per individual that a generation lasts long enough to be
// interrupted in its middle.
std::string XorSettings(int generations)
{
    std::string text = TempDir::Read(wxString(MORAVEL_SOURCE_DIR) + "/data/examples/sigmoid-xor.iconf");
    std::string source = MORAVEL_SOURCE_DIR;
    std::string escaped;
    for (char c : source)
        escaped += c == '/' ? std::string("&#47;") : std::string(1, c);
    text = std::regex_replace(text, std::regex("fileName=\""), "fileName=\"" + escaped + "&#47;");
    text = std::regex_replace(text, std::regex("num_generations=\"[0-9]+\""),
                              "num_generations=\"" + std::to_string(generations) + "\"");
    return std::regex_replace(text, std::regex("num_epochs=\"[0-9]+\""), "num_epochs=\"100\"");
}

bool Contains(const std::string& name, const std::string& part)
{
    return name.find(part) != std::string::npos;
}

// The run log's records by generation, without their time of day. A
// generation evaluated twice (stopped after its evaluation, before its
// population was saved) must have given the same record both times.
std::map<int, std::string> RunLogRecords(const wxString& path)
{
    std::map<int, std::string> records;
    for (const std::string& line : SplitLines(TempDir::Read(path)))
    {
        if (line.empty() || line[0] == '%' || line.rfind("Gen\t", 0) == 0)
            continue;
        const std::string record = line.substr(0, line.find('%'));
        const int generation = std::stoi(record);
        if (records.count(generation))
        {
            EXPECT_EQ(records[generation], record) << path;
        }
        records[generation] = record;
    }
    return records;
}

// The records of a generation log's last block: a generation evaluated
// again after an interruption appends a complete block to the partial one.
std::vector<std::string> LastBlock(const wxString& path)
{
    std::vector<std::string> block;
    for (const std::string& line : SplitLines(TempDir::Read(path)))
    {
        if (line.rfind("%Log started", 0) == 0)
            block.clear();
        else if (!line.empty() && line[0] != '%')
            block.push_back(line);
    }
    return block;
}

class ResumeTest : public ::testing::Test
{
protected:
    std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& args)
    {
        std::vector<std::string> all{MORAVEL_BATCH_EXE};
        all.insert(all.end(), args.begin(), args.end());
        ++mRuns;
        return std::make_unique<ChildProcess>(all, mDir.Path(), Out(mRuns), mOut.File("stderr.txt"));
    }
    int Run(const std::vector<std::string>& args)
    {
        std::unique_ptr<ChildProcess> child = Start(args);
        return child->Started() ? child->Wait(240000) : -1;
    }
    wxString Out(int run) const { return mOut.File(wxString::Format("stdout%d.txt", run)); }
    std::string Output() const { return TempDir::Read(Out(mRuns)); }
    std::string Dump() const { return Output() + TempDir::Read(mOut.File("stderr.txt")); }

    // The run `reference` was never stopped; `resumed` was stopped and
    // continued. Both hold the same files, dates aside.
    void ExpectSameRun(const wxString& reference, const wxString& resumed)
    {
        std::set<std::string> names;
        for (const std::string& name : Listing(resumed))
            if (!Contains(name, ".part-"))
                names.insert(name);
        EXPECT_EQ(Listing(reference), names);
        for (const std::string& name : Listing(reference))
        {
            const wxString a = reference + "/" + name.c_str();
            const wxString b = resumed + "/" + name.c_str();
            if (Contains(name, ".pop") || Contains(name, ".ind") || name == "settings.iconf" ||
                name == "evorun.state")
            {
                EXPECT_EQ(TempDir::Read(a), TempDir::Read(b)) << name;
            }
            else if (Contains(name, "generation"))
            {
                EXPECT_EQ(LastBlock(a), LastBlock(b)) << name;
            }
        }
        EXPECT_EQ(RunLogRecords(reference + "/evorun.log"), RunLogRecords(resumed + "/evorun.log"));
    }

    TempDir mDir;
    TempDir mOut;
    int mRuns = 0;
};

TEST_F(ResumeTest, ARunStoppedByCtrlCOrKilledEndsAsIfItHadNeverStopped)
{
    ASSERT_TRUE(TempDir::Write(mDir.File("xor.iconf"), XorSettings(8)));
    ASSERT_EQ(HeadlessRunner::EXIT_ALL_DONE, Run({"-q", "xor.iconf", "--output", "reference"})) << Dump();
    ASSERT_EQ(BatchRunFiles(8), Listing(mDir.File("reference")));

    struct Case
    {
        const char* what;
        int signal;
        // The population file whose appearance starts the interruption.
        const char* after;
        int status;
    };
    const Case cases[] = {
        {"Ctrl-C", SIGINT, "003.pop", HeadlessRunner::EXIT_INTERRUPTED},
        {"killed", SIGKILL, "005.pop", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string folder = std::string("stopped-") + std::to_string(c.signal);
        std::unique_ptr<ChildProcess> child = Start({"-q", "xor.iconf", "--output", folder});
        ASSERT_TRUE(child->Started());
        ASSERT_TRUE(WaitForFile(mDir.File(folder + "/" + c.after), 120000)) << Dump();
        child->Signal(c.signal);
        EXPECT_EQ(c.status, child->Wait(120000)) << Dump();
        // Stopped before its end.
        ASSERT_FALSE(wxFileExists(mDir.File(folder + "/008.pop"))) << Dump();
        // The lines of a generation are held in memory while it is
        // evaluated: every generation finished before the stop has all of
        // them in its log (the reference's, same seed), and in the run log.
        const int finished = std::stoi(c.after);
        const std::map<int, std::string> runLog = RunLogRecords(mDir.File(folder + "/evorun.log"));
        for (int g = 0; g < finished; ++g)
        {
            const wxString log = wxString::Format("/generation%d.log", g);
            EXPECT_EQ(LastBlock(mDir.File("reference") + log), LastBlock(mDir.File(folder) + log)) << g;
            EXPECT_TRUE(Contains(TempDir::Read(mDir.File(folder) + log), "%Log ended")) << g;
            EXPECT_EQ(1u, runLog.count(g)) << g;
        }

        EXPECT_EQ(HeadlessRunner::EXIT_ALL_DONE, Run({"-q", "--resume", folder + "/"})) << Dump();
        EXPECT_TRUE(Contains(Output(), "moravel-batch: " + folder + "/settings.iconf -> " + folder + ": finished"))
            << Dump();
        ExpectSameRun(mDir.File("reference"), mDir.File(folder));
        // The run log has a block of its own for the continued part.
        const std::vector<std::string> log = SplitLines(TempDir::Read(mDir.File(folder + "/evorun.log")));
        EXPECT_EQ(2, std::count_if(log.begin(), log.end(),
                                   [](const std::string& line) { return line.rfind("%Log started", 0) == 0; }));
    }

    // A finished run has nothing left to do.
    EXPECT_EQ(HeadlessRunner::EXIT_ALL_DONE, Run({"--resume", "reference"})) << Dump();
    EXPECT_TRUE(Contains(Output(), "RunResume - The run in \"reference\" has already evaluated its 8 generations."))
        << Dump();
    EXPECT_EQ(BatchRunFiles(8), Listing(mDir.File("reference")));
}

TEST_F(ResumeTest, AFolderWithoutARunIsRefusedWithItsReason)
{
    ASSERT_TRUE(TempDir::Write(mDir.File("xor.iconf"), XorSettings(2)));
    ASSERT_TRUE(wxMkdir(mDir.File("empty")));
    ASSERT_TRUE(wxMkdir(mDir.File("foreign")));
    ASSERT_TRUE(TempDir::Write(mDir.File("foreign/settings.iconf"), XorSettings(2)));
    ASSERT_TRUE(TempDir::Write(mDir.File("foreign/evorun.state"), "%something else\n0 1\n"));
    // A run whose population files are gone.
    ASSERT_EQ(HeadlessRunner::EXIT_ALL_DONE, Run({"-q", "xor.iconf", "--output", "nopop"})) << Dump();
    for (const char* name : {"000.pop", "001.pop", "002.pop"})
        ASSERT_TRUE(wxRemoveFile(mDir.File(wxString("nopop/") + name)));

    const std::pair<const char*, const char*> cases[] = {
        {"missing", "there is no such folder"},
        {"empty", "it holds no settings file \"settings.iconf\""},
        {"foreign", "its run state file \"evorun.state\" it is not a run state file"},
        {"nopop", "it holds no population file of a generation its run state records"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        const std::set<std::string> before = Listing(mDir.File(c.first));
        // Quiet: a refusal is an error line, shown all the same.
        EXPECT_EQ(HeadlessRunner::EXIT_BAD_INPUT, Run({"-q", "--resume", c.first})) << Dump();
        EXPECT_TRUE(Contains(Output(), std::string("RunResume - Can't resume the run in \"") + c.first + "\": " +
                                           c.second))
            << Dump();
        EXPECT_TRUE(Contains(Output(), std::string(": not resumed"))) << Dump();
        EXPECT_EQ(before, Listing(mDir.File(c.first)));
    }
    EXPECT_EQ(HeadlessRunner::EXIT_BAD_INPUT, Run({"--resume", "empty", "xor.iconf"})) << Dump();
}

} // namespace
