// Evolution of obstacle avoidance without hardware: the moravel-arena program
// plays a Khepera in lockstep mode behind a pseudo-terminal, and the
// evolution driver evolves perceptrons for the "Infrared Braitenberg"
// experiment through the real Serial Port link, as a user would run it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/filefn.h>

#include "app/evomodel.h"
#include "app/menuids.h"
#include "app/modelsettings.h"
#include "app/register.h"
#include "arenarun.h"
#include "comm/bluetooth.h"
#include "comm/serialport.h"
#include "comm/simulatedarena.h"
#include "exp/kheperaexperiment.h"
#include "ga/genome.h"
#include "ga/individual.h"
#include "ga/population.h"
#include "robot/khepera.h"
#include "support/capturestatus.h"
#include "support/tempdir.h"
#include "utils/randomtools.h"

namespace
{
// The window's part: answers the end notice of a run with CleanUp.
class StopListener : public wxEvtHandler
{
public:
    StopListener() { Bind(wxEVT_MENU, &StopListener::OnStopped, this, ID_EVOLUTION_STOPPED); }
    void OnStopped(wxCommandEvent&)
    {
        ++stopped;
        if (evoModel)
            evoModel->CleanUp();
    }
    EvoModel* evoModel = nullptr;
    int stopped = 0;
};

// How a run reaches the arena's Khepera.
enum RunLink
{
    OVER_PTY,       // the Serial Port link to moravel-arena's terminal
    IN_PROCESS,     // the "Simulated arena" link
    OVER_BLUETOOTH  // the Bluetooth link to moravel-arena --hci
};

// A Khepera behind the arena, reached through the Serial Port link at the
// arena's link path (or another RunLink), with the "Infrared Braitenberg" experiment and the
// perceptron: the program's own defaults with the link set to the arena.
class ArenaEvolutionTest : public ::testing::Test
{
protected:
    // The run over the pseudo-terminal to moravel-arena, or over `runLink`
    // with the same world, seed and step.
    void SetUpRun(unsigned seed, unsigned short populationSize, unsigned short generations, unsigned lifetime,
                  unsigned short epochs, RunLink runLink = OVER_PTY, const wxString& outputName = "run")
    {
        Register::RegisterAll();
        output = dir.File(outputName);
        ASSERT_TRUE(wxMkdir(output));
        settings.reset(new ModelSettings(&listener, output));
        if (runLink == IN_PROCESS)
        {
            SimulatedArena* simulated = new SimulatedArena();
            simulated->SetSeed(seed);
            settings->SetCommLink(simulated);
        }
        else
        {
            link = std::string(dir.File("khepera").utf8_str());
            arena.reset(new ArenaProcess(MORAVEL_ARENA_EXE, {"--mode", "lockstep", "--seed", std::to_string(seed),
                                                              std::string(runLink == OVER_BLUETOOTH ? "--hci" : "--link"),
                                                              link}));
            ASSERT_TRUE(arena->WaitUntilLinked()) << "moravel-arena did not start";
            if (runLink == OVER_BLUETOOTH)
            {
                // The robot's module address that moravel-arena's inquiry reports.
                Bluetooth* bluetooth = new Bluetooth();
                bluetooth->SetCommPort(wxString::FromUTF8(link.c_str()));
                bluetooth->SetRobotAddress("00:2B:00:00:00:01");
                settings->SetCommLink(bluetooth);
            }
            else
            {
                SerialPort* port = dynamic_cast<SerialPort*>(settings->GetCommLink());
                ASSERT_TRUE(port);
                port->SetCommPort(wxString::FromUTF8(link.c_str()));
            }
        }
        ASSERT_TRUE(dynamic_cast<Khepera*>(settings->GetRobot()));
        ASSERT_TRUE(dynamic_cast<KheperaExperiment*>(settings->GetExperiment()));
        evo.reset(new EvoModel(settings.get()));
        listener.evoModel = evo.get();
        evo->SetEvoMode(SIMULATION);
        evo->SetSeed(seed);
        evo->SetNumGenerations(generations);
        evo->SetLifetime(lifetime);
        evo->SetNumEpochs(epochs);
        // A run draws its start population from its seed; the one drawn here
        // is seeded as well, for the tests that edit it and load it as the
        // user's population.
        RandomTools::Init(seed);
        evo->NewPopulation(populationSize);
    }

    void TearDown() override { EndRun(); }

    void EndRun()
    {
        if (evo)
            evo->Stop();
        listener.evoModel = nullptr;
        listener.stopped = 0;
        evo.reset();
        settings.reset();
        arena.reset();
    }

    // Starts the run and handles the posted events until its end notice.
    void RunToEnd(int timeoutSeconds = 120)
    {
        ASSERT_EQ(0, evo->Start());
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
        while (listener.stopped == 0)
        {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "the run did not end\n" << status.Dump();
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    wxString Out(const wxString& name) const { return output + "/" + name; }

    // Lines reporting an error (the form StatusLineErr gives them).
    std::vector<wxString> ErrorLines() const
    {
        std::vector<wxString> errors;
        for (const wxString& line : status.Lines())
            if (line.Contains(" Error code: "))
                errors.push_back(line);
        return errors;
    }

    CaptureStatus status;
    TempDir dir;
    std::string link;
    wxString output;
    std::unique_ptr<ArenaProcess> arena;
    StopListener listener;
    std::unique_ptr<ModelSettings> settings;
    std::unique_ptr<EvoModel> evo;
};

// Genome of a perceptron whose four outputs are equal for every input (all
// weights the same): both wheel commands are 0 and the robot stands.
void MakeStanding(Individual* individual)
{
    Genome* genome = individual->GetGenome();
    for (unsigned short i = 0; i < genome->GetLength(); ++i)
        genome->SetValue(i, 0);
}

// Genome of a perceptron that drives straight ahead whatever it senses:
// outputs 0 and 2 (forward) get the largest weights and biases, outputs 1
// and 3 (backward) the smallest, so each wheel gets at least 16 of the 20
// speed units, and the robot ends up pushing against a wall.
void MakeForward(Individual* individual, unsigned bits)
{
    const unsigned inputs = KheperaExperiment::NUM_INPUTS, outputs = KheperaExperiment::NUM_OUTPUTS;
    Genome* genome = individual->GetGenome();
    for (unsigned k = 0; k < outputs * (inputs + 1); ++k)
    {
        // Weight k: output k / inputs for the input weights, then one bias per output.
        const unsigned output = k < outputs * inputs ? k / inputs : k - outputs * inputs;
        const unsigned char bit = output % 2 == 0 ? 1 : 0;
        for (unsigned b = 0; b < bits; ++b)
            genome->SetValue((unsigned short)(k * bits + b), bit);
    }
}
} // namespace

TEST_F(ArenaEvolutionTest, EvolvesThroughTheSerialLinkWritingEveryGenerationAndScoringMeasuredWheelSpeeds)
{
    const unsigned short size = 6, generations = 2, epochs = 2;
    const unsigned lifetime = 10; // s: 100 cycles of 100 ms
    const int cycles = 100, reflexCycles = KheperaExperiment::REFLEX_CYCLES;
    SetUpRun(3, size, generations, lifetime, epochs);
    if (HasFatalFailure())
        return;
    Population* population = evo->GetPopulation();
    MakeStanding(population->GetIndividual(0));
    MakeForward(population->GetIndividual(1), 6);
    // Given to the run as a user gives a population: from a file, so that
    // the run keeps it instead of drawing its own from the seed.
    ASSERT_EQ(0, population->SaveToDisk(dir.File("start.pop")));
    ASSERT_EQ(0, evo->LoadPopulation(dir.File("start.pop")));
    settings->SetObserveRobot(true, dir.File("robot.log"));

    RunToEnd();
    settings->SetObserveRobot(false, wxString());
    ASSERT_TRUE(status.Has("Evolution finished.")) << status.Dump();
    EXPECT_TRUE(ErrorLines().empty()) << status.Dump();

    // Every generation's files.
    for (int g = 0; g <= generations; ++g)
    {
        const std::vector<std::string> pop = batchtest::SplitLines(TempDir::Read(Out(wxString::Format("%03d.pop", g))));
        ASSERT_EQ(size + 1u, pop.size()) << g;
        EXPECT_EQ(std::to_string(size) + " " + std::to_string(g), pop[0]);
    }
    const std::vector<GenerationResult> runLog = RunLog(Out("evorun.log"));
    ASSERT_EQ(generations, runLog.size());
    std::vector<std::vector<std::vector<double>>> generationLogs;
    for (int g = 0; g < generations; ++g)
    {
        EXPECT_EQ(g, runLog[g].generation);
        EXPECT_EQ(1u, batchtest::SplitLines(TempDir::Read(Out(wxString::Format("best%03d.ind", g)))).size()) << g;
        // "k cycles0 cycles1 fitness0 fitness1 fitness" per individual.
        const std::vector<std::vector<double>> rows = Records(Out(wxString::Format("generation%d.log", g)));
        ASSERT_EQ(size, rows.size()) << g;
        double best = 0;
        for (unsigned k = 0; k < rows.size(); ++k)
        {
            ASSERT_EQ(6u, rows[k].size());
            EXPECT_EQ(k, rows[k][0]);
            EXPECT_EQ(cycles, rows[k][1]);
            EXPECT_EQ(cycles, rows[k][2]);
            for (int f = 3; f < 6; ++f)
            {
                EXPECT_GE(rows[k][f], 0.0);
                EXPECT_LE(rows[k][f], 1.0);
            }
            best = std::max(best, rows[k][5]);
        }
        EXPECT_NEAR(best, runLog[g].best, 0.0015);
        generationLogs.push_back(rows);
    }
    EXPECT_FALSE(wxFileExists(Out(wxString::Format("best%03d.ind", generations))));

    // The standing robot scores 0.5 in every cycle: no speed, fully straight.
    EXPECT_EQ((std::vector<double>{0, 100, 100, 0.5, 0.5, 0.5}), generationLogs[0][0]);

    // The robot log holds the wheel speeds the robot measured, one record per
    // reflex cycle and per network cycle. Each epoch's fitness is the mean of
    // the score of its network cycles' measured speeds.
    const std::vector<std::vector<double>> speeds = Records(dir.File("robot.log"));
    const size_t perEpoch = reflexCycles + cycles;
    ASSERT_EQ((size_t)generations * size * epochs * perEpoch, speeds.size());
    std::vector<double> epochFitness;
    ExpectEpochFitnessFromTheSpeeds(
        speeds, generationLogs, size, epochs, reflexCycles, cycles,
        [](double l, double r) {
            return ObstacleAvoidanceCycleFitness(l, r, KheperaExperiment::DEFAULT_MOTOR_SCALE);
        },
        &epochFitness);
    EXPECT_NE(*std::min_element(epochFitness.begin(), epochFitness.end()),
              *std::max_element(epochFitness.begin(), epochFitness.end()));

    // The robot that always commands at least 16 units forward was measured
    // both driving at that speed and standing against a wall: the speeds are
    // the wheels' real travel, not the commands.
    int driving = 0, blocked = 0;
    const size_t forwardStart = (size_t)1 * epochs * perEpoch;
    for (size_t i = forwardStart; i < forwardStart + epochs * perEpoch; ++i)
    {
        if (i % perEpoch < (size_t)reflexCycles)
            continue;
        driving += speeds[i][0] >= 16 && speeds[i][1] >= 16;
        blocked += speeds[i][0] == 0 && speeds[i][1] == 0;
    }
    EXPECT_GT(driving, 0);
    EXPECT_GT(blocked, 0);
    EXPECT_LT(generationLogs[0][1][5], 0.9) << "driving at 16 units or more would score 0.92 or more";
}

class ArenaEvolutionSeeds : public ArenaEvolutionTest, public ::testing::WithParamInterface<unsigned>
{
};

// A short run (a population of 10, 6 generations of one 10 s epoch) already
// shows the evolution at work: the best individual of the last generation
// avoids the walls clearly better than the best of the random start. (Runs
// in lockstep repeat exactly for one seed. With the start population drawn
// from the run's seed, ten of the seeds 1 to 12 gain 0.02 or more in such a
// run; seeds 1 and 7 gain less in six generations.)
TEST_P(ArenaEvolutionSeeds, TheBestFitnessRisesFromTheFirstToTheLastGeneration)
{
    SetUpRun(GetParam(), 10, 6, 10, 1);
    if (HasFatalFailure())
        return;
    RunToEnd();
    ASSERT_TRUE(status.Has("Evolution finished.")) << status.Dump();
    EXPECT_TRUE(ErrorLines().empty()) << status.Dump();
    const std::vector<GenerationResult> runLog = RunLog(Out("evorun.log"));
    ASSERT_EQ(6u, runLog.size());
    std::string trace;
    for (const GenerationResult& row : runLog)
        trace += std::to_string(row.best) + " ";
    EXPECT_GT(runLog.back().best, runLog.front().best + 0.02) << "best per generation: " << trace;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ArenaEvolutionSeeds, ::testing::Values(2u, 3u, 4u));


// The in-process link plays the same firmware on the same world, and the
// Bluetooth link carries the same protocol through the arena's simulated
// module: a run through either scores every epoch of every individual
// exactly as the same run over the pseudo-terminal does.
TEST_F(ArenaEvolutionTest, TheInProcessArenaAndTheBluetoothLinkScoreEveryEpochAsThePseudoTerminalDoes)
{
    const unsigned seed = 4;
    const RunLink links[] = {OVER_PTY, IN_PROCESS, OVER_BLUETOOTH};
    const char* const names[] = {"pty", "inprocess", "bluetooth"};
    std::vector<std::vector<std::vector<double>>> logs[3];
    for (int l = 0; l < 3; ++l)
    {
        SetUpRun(seed, 6, 2, 5, 2, links[l], names[l]);
        if (HasFatalFailure())
            return;
        RunToEnd();
        ASSERT_TRUE(status.Has("Evolution finished.")) << names[l] << "\n" << status.Dump();
        EXPECT_TRUE(ErrorLines().empty()) << names[l] << "\n" << status.Dump();
        for (int g = 0; g < 2; ++g)
            logs[l].push_back(Records(Out(wxString::Format("generation%d.log", g))));
        EndRun();
        status.Clear();
    }
    std::set<double> distinct;
    for (int l = 1; l < 3; ++l)
    {
        ASSERT_EQ(2u, logs[l].size()) << names[l];
        for (int g = 0; g < 2; ++g)
        {
            ASSERT_EQ(6u, logs[l][g].size()) << names[l];
            // "k cycles0 cycles1 fitness0 fitness1 fitness", as written.
            EXPECT_EQ(logs[0][g], logs[l][g]) << names[l] << ", generation " << g;
            for (const std::vector<double>& row : logs[l][g])
                distinct.insert(row[3]);
        }
    }
    EXPECT_GT(distinct.size(), 3u) << "the individuals should not all score alike";
}
