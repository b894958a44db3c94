// A run against the simulated arena (moravel-arena over a pseudo-terminal,
// through the real Serial Port link) whose arena dies after a few
// generations: moravel-batch ends the run with a fatal error and a failing
// exit status, the finished generations' files stay whole and loadable, and
// nothing of a later generation is written.
#include <algorithm>
#include <chrono>
#include <thread>
#include <cctype>
#include <cstdio>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "ga/individual.h"
#include "ga/population.h"
#include "headless/headlessrunner.h"
#include "support/batchhelpers.h"
#include "support/tempdir.h"

using namespace batchtest;

namespace
{

// The obstacle-avoidance example on the serial port at `port`, with short
// epochs so that a generation takes a fraction of a second.
std::string ArenaSettings(const std::string& port)
{
    std::string text = TempDir::Read(wxString(MORAVEL_SOURCE_DIR) + "/data/examples/obstacle-avoidance.iconf");
    std::string escaped;
    for (char c : port)
        escaped += c == '/' ? std::string("&#47;") : std::string(1, c);
    text = std::regex_replace(text, std::regex("port=\"[^\"]*\""), "port=\"" + escaped + "\"");
    text = std::regex_replace(text, std::regex("num_generations=\"[0-9]+\""), "num_generations=\"500\"");
    text = std::regex_replace(text, std::regex("num_epochs=\"[0-9]+\""), "num_epochs=\"1\"");
    return std::regex_replace(text, std::regex("life_time=\"[0-9]+\""), "life_time=\"2\"");
}

// The genome length a population file's first genome line gives.
unsigned short GenomeLength(const wxString& populationFile)
{
    const std::vector<std::string> lines = SplitLines(TempDir::Read(populationFile));
    return lines.size() > 1 ? (unsigned short)std::stoi(lines[1]) : 0;
}

TEST(LostLinkTest, AKilledArenaEndsTheRunWithAFatalErrorAndWholeFiles)
{
    for (const int signal : {SIGKILL, SIGTERM})
    {
        SCOPED_TRACE(signal == SIGKILL ? "SIGKILL" : "SIGTERM");
        TempDir dir;
        const std::string link = std::string(dir.File("khepera").utf8_str());
        ChildProcess arena({MORAVEL_ARENA_EXE, "--mode", "lockstep", "--seed", "1", "--link", link}, dir.Path(),
                           dir.File("arena.txt"), dir.File("arena-err.txt"));
        ASSERT_TRUE(arena.Started());
        // The arena says so once its link exists.
        ASSERT_TRUE(WaitForFile(dir.File("arena.txt"), 30000));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (TempDir::Read(dir.File("arena.txt")).find("linked as") == std::string::npos &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_NE(std::string::npos, TempDir::Read(dir.File("arena.txt")).find("linked as"))
            << TempDir::Read(dir.File("arena-err.txt"));
        ASSERT_TRUE(TempDir::Write(dir.File("arena.iconf"), ArenaSettings(link)));

        ChildProcess batch({MORAVEL_BATCH_EXE, "-q", "arena.iconf", "--output", "run"}, dir.Path(),
                           dir.File("stdout.txt"), dir.File("stderr.txt"));
        ASSERT_TRUE(batch.Started());
        const auto dump = [&] { return TempDir::Read(dir.File("stdout.txt")) + TempDir::Read(dir.File("stderr.txt")); };
        ASSERT_TRUE(WaitForFile(dir.File("run/002.pop"), 120000)) << dump();
        arena.Signal(signal);
        EXPECT_EQ(HeadlessRunner::EXIT_FAILED, batch.Wait(120000)) << dump();
        const std::vector<std::string> out = SplitLines(TempDir::Read(dir.File("stdout.txt")));
        const auto has = [&](const std::string& line) { return std::find(out.begin(), out.end(), line) != out.end(); };
        EXPECT_TRUE(has("Fatal error: lost connection to robot. Error code: 14")) << dump();
        EXPECT_TRUE(has("moravel-batch: arena.iconf -> run: ended with a fatal error")) << dump();

        // The generation the arena died in is the last one with a log; every
        // earlier one has its best individual and its successor.
        const wxString run = dir.File("run");
        const unsigned short genomeLength = GenomeLength(run + "/000.pop");
        ASSERT_GT(genomeLength, 0);
        unsigned int last = 0;
        while (wxFileExists(run + wxString::Format("/generation%u.log", last + 1)))
            ++last;
        EXPECT_GE(last, 2u);
        std::set<std::string> expected = BatchRunFiles(last);
        expected.insert("generation" + std::to_string(last) + ".log");
        EXPECT_EQ(expected, Listing(run)) << dump();
        for (unsigned int g = 0; g <= last; ++g)
        {
            std::unique_ptr<Population> population(
                Population::LoadFromDisk(run + wxString::Format("/%03u.pop", g), genomeLength));
            EXPECT_TRUE(population && population->GetCurGeneration() == g) << g;
            if (g == last)
                break;
            std::unique_ptr<Individual> best(
                Individual::LoadFromDisk(run + wxString::Format("/best%03u.ind", g), genomeLength));
            EXPECT_TRUE(best) << g;
        }
        // The run log ends with the last finished generation.
        const std::vector<std::string> log = SplitLines(TempDir::Read(run + "/evorun.log"));
        unsigned int records = 0;
        for (const std::string& line : log)
            records += !line.empty() && std::isdigit((unsigned char)line[0]) ? 1 : 0;
        EXPECT_EQ(last, records);
        // ... and is closed.
        std::string lastLine;
        for (const std::string& line : log)
            if (!line.empty())
                lastLine = line;
        EXPECT_EQ(0u, lastLine.rfind("%Log ended at", 0)) << lastLine;
    }
}

} // namespace
