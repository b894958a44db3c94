// Evolutions with the Khepera's extension board and no hardware: the
// moravel-arena program plays the board on a loopback port in lockstep mode,
// and the driver evolves through the real simulator link (Webots), starting
// from the shipped example settings with a smaller population and fewer,
// shorter generations. Vision navigation in the striped arena, the same task
// with the network running on the board, and "Infrared Braitenberg".
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "app/evomodel.h"
#include "app/modelsettings.h"
#include "app/register.h"
#include "app/settingsfile.h"
#include "arenarun.h"
#include "comm/webots.h"
#include "exp/kheperaexperiment.h"
#include "exp/kheperavisionexperiment.h"
#include "exp/kheperavisionpicexperiment.h"
#include "support/capturestatus.h"
#include "support/evolutionrun.h"
#include "support/tempdir.h"
#include "utils/randomtools.h"

namespace
{
wxString Example(const char* name)
{
    return wxString(MORAVEL_SOURCE_DIR "/data/examples/") + name;
}

class BoardEvolutionTest : public ::testing::Test
{
protected:
    BoardEvolutionTest() { Register::RegisterAll(); }

    // Starts the arena's board with `arenaArgs`, loads the shipped settings
    // `example` and points its simulator link at the board's port.
    void SetUpRun(const char* example, const std::vector<std::string>& arenaArgs)
    {
        std::vector<std::string> args = {"--mode", "lockstep", "--board-port", "0"};
        args.insert(args.end(), arenaArgs.begin(), arenaArgs.end());
        arena.reset(new ArenaProcess(MORAVEL_ARENA_EXE, args));
        const unsigned short port = arena->WaitForBoardPort();
        ASSERT_NE(0, port) << "moravel-arena did not start";
        settings.reset(new ModelSettings(&listener, dir.Path()));
        evo.reset(new EvoModel(settings.get()));
        ASSERT_EQ(SETTINGS_OK, SettingsFile::Load(Example(example), settings.get(), evo.get())) << status.Dump();
        Webots* webots = dynamic_cast<Webots*>(settings->GetCommLink());
        ASSERT_TRUE(webots);
        webots->SetPort(port);
    }

    // A population of `size` drawn from the run's seed, `generations` of
    // `epochs` epochs of `lifetime` seconds each, into `folder`.
    void Shorten(unsigned short size, unsigned short generations, unsigned short epochs, unsigned lifetime,
                 const wxString& folder)
    {
        evo->SetNumGenerations(generations);
        evo->SetNumEpochs(epochs);
        evo->SetLifetime(lifetime);
        RandomTools::Init(evo->GetSeed());
        evo->NewPopulation(size);
        output = dir.File(folder);
        ASSERT_TRUE(wxMkdir(output));
        settings->SetOutputDirectory(output);
    }

    // Runs to the end; the best fitness of every generation. Errors fail the test.
    std::vector<float> Run()
    {
        listener.mStopped = false;
        std::vector<float> best = RunEvolutionToEnd(*evo, listener, status, "Individual - Error");
        EXPECT_TRUE(status.Has("Evolution finished.")) << status.Dump();
        for (const wxString& line : status.Lines())
            EXPECT_FALSE(line.Contains(" Error code: ")) << line.utf8_str();
        return best;
    }

    wxString Out(const wxString& name) const { return output + "/" + name; }

    CaptureStatus status;
    TempDir dir;
    wxString output;
    std::unique_ptr<ArenaProcess> arena;
    EvolutionEndListener listener;
    std::unique_ptr<ModelSettings> settings;
    std::unique_ptr<EvoModel> evo;
};

} // namespace

// Vision navigation in the striped arena: every generation's files, and
// every epoch scored as the mean of the forward-motion fitness of the wheel
// speeds the board reported.
TEST_F(BoardEvolutionTest, VisionNavigationEvolvesOverTheSimulatorLinkScoringTheMeasuredForwardMotion)
{
    SetUpRun("vision-navigation.iconf", {"--world", "striped", "--seed", "2"});
    if (HasFatalFailure())
        return;
    const unsigned short size = 8, generations = 3;
    Shorten(size, generations, 1, 8, "vision");
    ASSERT_TRUE(dynamic_cast<KheperaVisionExperiment*>(settings->GetExperiment()));
    settings->SetObserveRobot(true, dir.File("robot.log"));
    const std::vector<float> best = Run();
    settings->SetObserveRobot(false, wxString());
    ASSERT_EQ(generations, best.size());

    std::vector<std::vector<std::vector<double>>> logs;
    std::vector<double> fitness;
    for (int g = 0; g < generations; ++g)
    {
        logs.push_back(Records(Out(wxString::Format("generation%d.log", g))));
        ASSERT_EQ(size, logs.back().size()) << g;
        EXPECT_TRUE(wxFileExists(Out(wxString::Format("best%03d.ind", g)))) << g;
        for (const std::vector<double>& row : logs.back())
            fitness.push_back(row[3]);
    }
    EXPECT_TRUE(wxFileExists(Out(wxString::Format("%03d.pop", generations))));
    const double scale = KheperaCameraExperiment::DEFAULT_MOTOR_SCALE;
    ExpectEpochFitnessFromTheSpeeds(Records(dir.File("robot.log")), logs, size, 1,
                                    KheperaVisionExperiment::REFLEX_CYCLES, 80, [scale](double l, double r) {
                                        return l < 0 || r < 0 ? 0.0 : (l + r) / scale / 2;
                                    });
    EXPECT_GT(*std::max_element(fitness.begin(), fitness.end()), 0.1) << "some drive forward";
    EXPECT_NE(*std::min_element(fitness.begin(), fitness.end()), *std::max_element(fitness.begin(), fitness.end()));
}

// The board runs each uploaded genome itself; the same population evaluated
// with the program's emulation of the network over the same board, in
// simulation mode, scores every individual alike: the board's network, its
// wheel commands and its fitness are those of the emulation.
TEST_F(BoardEvolutionTest, TheBoardRunningEachGenomeScoresAsTheProgramsEmulationOfIt)
{
    SetUpRun("vision-navigation-embedded.iconf", {"--world", "striped", "--seed", "3", "--step", "50"});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(dynamic_cast<KheperaVisionPicExperiment*>(settings->GetExperiment()));
    ASSERT_EQ(EMBEDDED_NN, evo->GetEvoMode());
    const unsigned short size = 5;
    evo->SetCycleTime(50);
    Shorten(size, 1, 1, 1, "embedded");
    Run();
    const std::vector<std::vector<double>> onBoard = Records(Out("generation0.log"));
    EXPECT_TRUE(status.Contains("StartEmbeddedEpoch (numCycles=20, cycleTime=50ms")) << status.Dump();

    status.Clear();
    evo->SetEvoMode(SIMULATION);
    Shorten(size, 1, 1, 1, "emulated");
    Run();
    const std::vector<std::vector<double>> emulated = Records(Out("generation0.log"));
    EXPECT_FALSE(status.Contains("StartEmbeddedEpoch")) << status.Dump();

    ASSERT_EQ(size, onBoard.size());
    ASSERT_EQ(size, emulated.size());
    std::vector<double> fitness;
    for (unsigned k = 0; k < size; ++k)
    {
        // "k cycles fitness fitness": the board reports the cycles it ran.
        ASSERT_EQ(4u, onBoard[k].size());
        EXPECT_EQ(20, onBoard[k][1]) << k;
        EXPECT_EQ(emulated[k][1], onBoard[k][1]) << k;
        EXPECT_NEAR(emulated[k][3], onBoard[k][3], 0.0015) << k;
        fitness.push_back(onBoard[k][3]);
    }
    EXPECT_NE(*std::min_element(fitness.begin(), fitness.end()), *std::max_element(fitness.begin(), fitness.end()))
        << "the individuals should not all score alike";
}

// "Infrared Braitenberg" with the board's distances and speeds: every epoch
// scored from the speeds the board measured.
TEST_F(BoardEvolutionTest, ObstacleAvoidanceEvolvesOverTheSimulatorLink)
{
    SetUpRun("obstacle-avoidance-webots.iconf", {"--seed", "4"});
    if (HasFatalFailure())
        return;
    const unsigned short size = 6, generations = 2;
    Shorten(size, generations, 2, 5, "braitenberg");
    ASSERT_TRUE(dynamic_cast<KheperaExperiment*>(settings->GetExperiment()));
    settings->SetObserveRobot(true, dir.File("robot.log"));
    const std::vector<float> best = Run();
    settings->SetObserveRobot(false, wxString());
    ASSERT_EQ(generations, best.size());
    std::vector<std::vector<std::vector<double>>> logs;
    for (int g = 0; g < generations; ++g)
    {
        logs.push_back(Records(Out(wxString::Format("generation%d.log", g))));
        ASSERT_EQ(size, logs.back().size()) << g;
    }
    ExpectEpochFitnessFromTheSpeeds(Records(dir.File("robot.log")), logs, size, 2,
                                    KheperaExperiment::REFLEX_CYCLES, 50, [](double l, double r) {
                                        return ObstacleAvoidanceCycleFitness(l, r,
                                                                             KheperaExperiment::DEFAULT_MOTOR_SCALE);
                                    });
}
