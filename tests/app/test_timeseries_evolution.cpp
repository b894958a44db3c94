// A short headless evolution of perceptrons on the shipped majority data set,
// through the real driver: it must reach the best possible fitness, 1.000.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/filefn.h>

#include "app/evomodel.h"
#include "app/menuids.h"
#include "app/modelsettings.h"
#include "app/register.h"
#include "exp/timeseriesexperiment.h"
#include "ga/population.h"
#include "robot/dummy.h"
#include "support/capturestatus.h"
#include "support/tempdir.h"
#include "utils/randomtools.h"

namespace
{
// Receives the driver's end-of-job notice in place of the window. Events
// are taken as the worker queues them, so nothing has to be pumped.
class EndListener : public wxEvtHandler
{
public:
    void QueueEvent(wxEvent* event) override
    {
        if (event->GetId() == ID_EVOLUTION_STOPPED)
            mStopped = true;
        delete event;
    }
    std::atomic<bool> mStopped{false};
};

const unsigned short GENERATIONS = 20;
const unsigned short POPULATION = 60;

// The best fitness of every generation of one run with `seed`, from the
// driver's "Average fitness: ..., max fitness: ...." lines.
std::vector<float> RunMajority(unsigned seed, const TempDir& dir, std::string& log)
{
    CaptureStatus status;
    EndListener listener;
    ModelSettings settings(&listener, dir.Path());
    settings.SetRobot(new Dummy);
    TimeSeriesExperiment* experiment = new TimeSeriesExperiment;
    settings.SetExperiment(experiment);
    EXPECT_EQ(0, experiment->LoadFromDisk(wxString(MORAVEL_SOURCE_DIR) + "/data/timeseries/majority3.dat", true));

    EvoModel evo(&settings);
    // What choosing the data file sets: one walk through the 17 items.
    evo.SetEvoMode(SIMULATION);
    evo.SetCycleTime(1000);
    evo.SetLifetime(experiment->GetSetLength());
    evo.SetNumEpochs(1);
    evo.SetNumGenerations(GENERATIONS);
    evo.SetSeed(seed);
    RandomTools::Init(seed);
    evo.NewPopulation(POPULATION);

    std::vector<float> best;
    if (evo.Start() != 0)
    {
        ADD_FAILURE() << "the run did not start";
        return best;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!listener.mStopped && std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(listener.mStopped) << "the run did not end in time";
    evo.CleanUp();

    for (const wxString& line : status.Lines())
    {
        float average = 0.0f, max = 0.0f;
        if (std::sscanf(line.utf8_str(), "Average fitness: %f, max fitness: %f.", &average, &max) == 2)
            best.push_back(max);
        if (line.StartsWith("Fatal error"))
            ADD_FAILURE() << line.utf8_str();
    }
    log = status.Dump();
    return best;
}
} // namespace

TEST(TimeSeriesEvolution, APerceptronLearnsTheMajorityOfThreeInputs)
{
    Register::RegisterAll();
    const unsigned seeds[] = {1, 2, 3, 4, 5};
    int solved = 0;
    for (unsigned seed : seeds)
    {
        TempDir dir;
        std::string log;
        std::vector<float> best = RunMajority(seed, dir, log);
        ASSERT_EQ(GENERATIONS, best.size()) << "seed " << seed << "\n" << log;
        // No individual can score above 1; a perfect one scores exactly 1.
        float top = 0.0f;
        for (float b : best)
        {
            EXPECT_LE(b, 1.0f) << "seed " << seed;
            top = std::max(top, b);
        }
        if (top >= 1.0f)
            ++solved;
        // The run wrote its files into the output directory.
        EXPECT_TRUE(wxFileExists(dir.File("evorun.log"))) << "seed " << seed;
        EXPECT_TRUE(wxFileExists(dir.File(wxString::Format("best%03d.ind", GENERATIONS - 1)))) << "seed " << seed;
    }
    EXPECT_GE(solved, 4) << "runs that reached fitness 1.000 within " << GENERATIONS << " generations";
}
