// The shipped examples of the flying robots, shortened: moravel-arena plays
// the airship's (or the flyer's) board on a pseudo-terminal and moravel-batch
// runs the example's settings against it over the Serial Port link, as the
// README shows. The run's files must be there, and the airship's evolution
// must see a real signal: its best fitness is not 0 throughout.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/batchhelpers.h"
#include "support/tempdir.h"

namespace
{
using batchtest::ChildProcess;

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// A settings file's text with every '/' as the file format writes it.
std::string Escaped(const std::string& path)
{
    std::string out;
    for (char c : path)
        out += c == '/' ? std::string("&#47;") : std::string(1, c);
    return out;
}

struct Generation
{
    int number;
    double avg;
    double max;
};

// The generation lines of evorun.log.
std::vector<Generation> Generations(const wxString& path)
{
    std::vector<Generation> generations;
    for (const std::string& line : batchtest::SplitLines(TempDir::Read(path)))
    {
        Generation g;
        if (std::sscanf(line.c_str(), "%d %lf %lf", &g.number, &g.avg, &g.max) == 3)
            generations.push_back(g);
    }
    return generations;
}

class AirborneExampleTest : public ::testing::Test
{
protected:
    // Runs the example `example` with the arena's `boardOption`, its serial
    // port moved to a link of this test and `generations` generations.
    void Run(const std::string& example, const std::string& boardOption, const std::string& examplePort,
             int generations, const std::string& exampleGenerations)
    {
        const std::string link(mTemp.File("board").utf8_str());
        std::string settings = TempDir::Read(wxString(MORAVEL_SOURCE_DIR "/data/examples/") + example);
        ASSERT_FALSE(settings.empty()) << example;
        settings = Replace(settings, Escaped(examplePort), Escaped(link));
        settings = Replace(settings, "num_generations=\"" + exampleGenerations + "\"",
                           "num_generations=\"" + std::to_string(generations) + "\"");
        ASSERT_NE(std::string::npos, settings.find(Escaped(link)));
        std::ofstream(std::string(mTemp.File("short.iconf").utf8_str())) << settings;

        ChildProcess arena({MORAVEL_ARENA_EXE, boardOption, link, "--mode", "lockstep"}, mTemp.Path(),
                           mTemp.File("arena.out"), mTemp.File("arena.err"));
        ASSERT_TRUE(arena.Started());
        auto linked = [this] {
            return wxFileExists(mTemp.File("arena.out")) &&
                   TempDir::Read(mTemp.File("arena.out")).find("linked as") != std::string::npos;
        };
        for (int i = 0; i < 500 && !linked(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(linked()) << TempDir::Read(mTemp.File("arena.err"));

        ChildProcess batch({MORAVEL_BATCH_EXE, "--quiet", "short.iconf", "--output", "out"}, mTemp.Path(),
                           mTemp.File("batch.out"), mTemp.File("batch.err"));
        ASSERT_TRUE(batch.Started());
        ASSERT_EQ(0, batch.Wait(280000)) << TempDir::Read(mTemp.File("batch.out"))
                                         << TempDir::Read(mTemp.File("batch.err"));
        arena.Signal(SIGTERM);
        EXPECT_EQ(0, arena.Wait(10000)) << TempDir::Read(mTemp.File("arena.err"));
        EXPECT_EQ(batchtest::BatchRunFiles(generations), batchtest::Listing(mTemp.File("out")));
        mGenerations = Generations(mTemp.File("out/evorun.log"));
        ASSERT_EQ((size_t)generations, mGenerations.size()) << TempDir::Read(mTemp.File("out/evorun.log"));
    }

    TempDir mTemp;
    std::vector<Generation> mGenerations;
};
} // namespace

TEST_F(AirborneExampleTest, TheAirshipEvolvesItsEmbeddedNetworkOnTheStandIn)
{
    Run("skyla2-embedded.iconf", "--skyla2-sim", "/tmp/moravel-arena-skyla2", 2, "10");
    bool signal = false;
    for (const Generation& g : mGenerations)
        signal = signal || g.max > 0.0;
    EXPECT_TRUE(signal) << TempDir::Read(mTemp.File("out/evorun.log"));
    // The individuals differ: the board flew each one's own network.
    const std::vector<std::string> lines = batchtest::SplitLines(TempDir::Read(mTemp.File("out/generation0.log")));
    std::set<std::string> fitnesses;
    for (const std::string& line : lines)
        if (!line.empty() && line[0] >= '0' && line[0] <= '9')
            fitnesses.insert(line.substr(line.rfind(' ') + 1));
    EXPECT_GT(fitnesses.size(), 3u) << TempDir::Read(mTemp.File("out/generation0.log"));
    // Every epoch ran its 50 cycles on the board.
    EXPECT_NE(std::string::npos, lines.size() > 2 ? lines[2].find(" 50 ") : std::string::npos) << lines[2];
}

TEST_F(AirborneExampleTest, TheFlyersExperimentRunsAgainstTheStandIn)
{
    Run("glidra.iconf", "--glidra", "/tmp/moravel-arena-glidra", 3, "3");
    for (const Generation& g : mGenerations)
        EXPECT_EQ(0.0, g.max) << "the flyer's experiment scores nothing yet";
}
