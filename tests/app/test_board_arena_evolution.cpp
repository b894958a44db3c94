// The three extension-board experiments evolve without hardware: the shipped
// settings files, run against moravel-arena playing the Khepera with its
// board behind the Webots link's loopback socket, in the worlds made for
// them (a wandering obstacle robot and a bright goal zone; banded and plain
// objects on rewarded and punished floor; banded walls for optic flow).
// Everything the experiments read comes from the arena's sensors.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/filefn.h>
#include <wx/socket.h>

#include "app/evomodel.h"
#include "app/modelsettings.h"
#include "app/register.h"
#include "app/settingsfile.h"
#include "comm/webots.h"
#include "exp/kheperaegomotionexperiment.h"
#include "exp/kheperaobstacleavoidexperiment.h"
#include "exp/kheperavisionhebbexperiment.h"
#include "robot/khepera.h"
#include "robot/khepera/tervixkhep.h"
#include "support/arenaprocess.h"
#include "support/capturestatus.h"
#include "support/evolutionrun.h"
#include "support/tempdir.h"
#include "utils/randomtools.h"

namespace
{
struct BoardRun
{
    const char* settings; // in data/examples
    const char* world;    // in data/arenas
    unsigned seed;
    unsigned short population;
    unsigned short generations;
    unsigned short epochs;
    unsigned lifetime; // s, of 100 ms cycles
    float minimumGain; // of the average fitness, last generation over the first
    float bestGain;    // of the best fitness, the same (0: not asked, see below)
    bool bothFloors;   // some epoch ends on rewarded floor, some on punished floor
};

// The epoch fitness figures of every individual of a generation log
// ("k cycles... fitness... mean" lines: the middle half after the number).
std::vector<float> EpochFitness(const wxString& path, unsigned short epochs)
{
    std::vector<float> values;
    std::istringstream in(TempDir::Read(path));
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::vector<float> row;
        float v;
        while (fields >> v)
            row.push_back(v);
        if (row.size() == 2u + 2u * epochs)
            values.insert(values.end(), row.begin() + 1 + epochs, row.end() - 1);
    }
    return values;
}

// (average, best) of every "GEN\tAVG\tMAX\t..." line of a run log.
std::vector<std::pair<float, float>> RunLog(const wxString& path)
{
    std::vector<std::pair<float, float>> rows;
    std::istringstream in(TempDir::Read(path));
    std::string line;
    while (std::getline(in, line))
    {
        int generation;
        float average, best;
        if (std::sscanf(line.c_str(), "%d\t%f\t%f", &generation, &average, &best) == 3)
            rows.emplace_back(average, best);
    }
    return rows;
}

std::ostream& operator<<(std::ostream& out, const BoardRun& run)
{
    return out << run.settings;
}

wxString Example(const char* name)
{
    return wxString(MORAVEL_SOURCE_DIR "/data/examples/") + name;
}

class BoardArenaEvolution : public ::testing::TestWithParam<BoardRun>
{
protected:
    static void SetUpTestSuite() { wxSocketBase::Initialize(); }
    BoardArenaEvolution() { Register::RegisterAll(); }

    CaptureStatus status;
    TempDir dir;
    EvolutionEndListener listener;
};
} // namespace

// The shipped file is what the program saves for what it loads, and names
// the board Khepera with its line camera behind the Webots link.
TEST_P(BoardArenaEvolution, TheShippedSettingsAreWhatTheProgramSaves)
{
    ModelSettings settings(&listener, dir.Path());
    EvoModel evo(&settings);
    ASSERT_EQ(SETTINGS_OK, SettingsFile::Load(Example(GetParam().settings), &settings, &evo)) << status.Dump();
    EXPECT_FALSE(status.Contains("keep")) << "every setting is in the file:\n" << status.Dump();
    EXPECT_TRUE(dynamic_cast<Webots*>(settings.GetCommLink()));
    Khepera* khepera = dynamic_cast<Khepera*>(settings.GetRobot());
    ASSERT_TRUE(khepera);
    ASSERT_EQ(KHEPERA_TERVIX, khepera->GetKheperaType());
    EXPECT_EQ(KTervix_TSL3301, static_cast<TervixKhep*>(khepera->GetImpl())->GetVisionMode());
    EXPECT_EQ(SIMULATION, evo.GetEvoMode());

    const wxString saved = dir.File("saved.iconf");
    ASSERT_TRUE(SettingsFile::Save(saved, &settings, &evo));
    EXPECT_EQ(TempDir::Read(Example(GetParam().settings)), TempDir::Read(saved));
}

// A short evolution from the shipped file (a smaller population, fewer
// generations) in lockstep: the average fitness of the last generation lies
// clearly above that of the random start. The margins are a fifth to two
// thirds of the rise these runs give; a population that does not learn keeps
// about the average it started with. The best fitness must rise too, except
// in the object distinction: there a lucky random controller drives straight
// to a rewarded strip and scores near the most an epoch allows (0.94 here).
TEST_P(BoardArenaEvolution, EvolvesInTheArena)
{
    const BoardRun& run = GetParam();
    ArenaProcess arena(MORAVEL_ARENA_EXE, {"--world", run.world, "--mode", "lockstep", "--seed",
                                           std::to_string(run.seed), "--board-port", "0"});
    const unsigned short port = arena.WaitForBoardPort();
    ASSERT_NE(0, port) << "moravel-arena did not start: " << arena.Printed();

    const wxString output = dir.File("run");
    ASSERT_TRUE(wxMkdir(output));
    ModelSettings settings(&listener, output);
    EvoModel evo(&settings);
    ASSERT_EQ(SETTINGS_OK, SettingsFile::Load(Example(run.settings), &settings, &evo)) << status.Dump();
    Webots* webots = dynamic_cast<Webots*>(settings.GetCommLink());
    ASSERT_TRUE(webots);
    webots->SetPort(port);
    evo.SetSeed(run.seed);
    evo.SetNumGenerations(run.generations);
    evo.SetLifetime(run.lifetime);
    evo.SetNumEpochs(run.epochs);
    RandomTools::Init(run.seed);
    evo.NewPopulation(run.population);

    const std::vector<float> best = RunEvolutionToEnd(evo, listener, status, "ktervix - Couldn't");
    ASSERT_TRUE(status.Has("Evolution finished.")) << status.Dump();
    EXPECT_FALSE(status.Contains("Incorrect packet header")) << status.Dump();
    ASSERT_EQ(run.generations, best.size()) << status.Dump();
    const std::vector<std::pair<float, float>> log = RunLog(output + "/evorun.log");
    ASSERT_EQ(run.generations, log.size());
    if (run.bothFloors)
    {
        std::vector<float> epochs;
        for (unsigned g = 0; g < run.generations; ++g)
        {
            const std::vector<float> one = EpochFitness(output + wxString::Format("/generation%u.log", g), run.epochs);
            EXPECT_EQ(static_cast<size_t>(run.epochs) * run.population, one.size()) << g;
            epochs.insert(epochs.end(), one.begin(), one.end());
        }
        ASSERT_FALSE(epochs.empty());
        EXPECT_LT(*std::min_element(epochs.begin(), epochs.end()), -0.5f) << "never on the punished floor";
        EXPECT_GT(*std::max_element(epochs.begin(), epochs.end()), 0.5f) << "never on the rewarded floor";
    }
    std::string trace;
    for (const std::pair<float, float>& row : log)
        trace += std::to_string(row.first) + "/" + std::to_string(row.second) + " ";
    EXPECT_GT(log.back().first, log.front().first + run.minimumGain) << "average/best per generation: " << trace;
    if (run.bestGain > 0.0f)
    {
        EXPECT_GT(log.back().second, log.front().second + run.bestGain) << "average/best per generation: " << trace;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Experiments, BoardArenaEvolution,
    ::testing::Values(BoardRun{"moving-obstacle.iconf", "moving-obstacle", 1, 20, 6, 1, 15, 0.1f, 0.05f, false},
                      BoardRun{"object-distinction.iconf", "object-distinction", 1, 30, 6, 2, 20, 0.15f, 0.0f, true},
                      BoardRun{"egomotion.iconf", "optic-flow", 1, 20, 10, 1, 15, 0.008f, 0.003f, false}),
    [](const ::testing::TestParamInfo<BoardRun>& info) {
        std::string name = info.param.world;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });
