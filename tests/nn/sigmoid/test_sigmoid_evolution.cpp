// Short headless evolutions through the real driver on the sigmoid XOR
// example: a network with hidden units must reach the best possible fitness,
// 1.000, for at least 4 of 5 seeds; a perceptron, which cannot compute XOR,
// must not.
#include <algorithm>
#include <chrono>
#include <cstdio>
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
#include "exp/timeseriesexperiment.h"
#include "nn/sigmoid/sigmoidnnfactory.h"
#include "robot/dummy.h"
#include "support/capturestatus.h"
#include "support/evolutionrun.h"
#include "support/tempdir.h"

namespace
{
// As in data/examples/sigmoid-xor.iconf.
const unsigned short GENERATIONS = 100;
const unsigned short POPULATION = 60;

struct RunResult
{
    bool available = true;  // the driver could install the network kind
    std::vector<float> best; // best fitness of every generation
    std::string log;
};

// One run on the sigmoid XOR example with `type`; the sigmoid network has
// two hidden neurons in a feed-forward hidden layer, 4 strength genes per
// synapse and strengths in [-12, 12).
RunResult RunXor(NeuralNetworkType type, unsigned seed, const TempDir& dir)
{
    RunResult result;
    CaptureStatus status;
    EvolutionEndListener listener;
    ModelSettings settings(&listener, dir.Path());
    settings.SetRobot(new Dummy);
    TimeSeriesExperiment* experiment = new TimeSeriesExperiment;
    settings.SetExperiment(experiment);
    EXPECT_EQ(0, experiment->LoadFromDisk(wxString(MORAVEL_SOURCE_DIR) + "/data/timeseries/xor-lag2.dat", true));

    EvoModel evo(&settings);
    evo.SetNNFactoryByType(type, true);
    if (!evo.GetNNFactory() || evo.GetNNFactory()->GetType() != type)
    {
        result.available = false;
        return result;
    }
    if (SigmoidNNFactory* sigmoid = dynamic_cast<SigmoidNNFactory*>(evo.GetNNFactory()))
    {
        sigmoid->SetNumInternal(2);
        sigmoid->SetFullyConnected(false);
        sigmoid->SetRecurrent(false);
        sigmoid->SetRecurrentOnlyOutput(false);
        sigmoid->SetSynapseBits(1, 4);
        sigmoid->SetStrengthRange(12);
    }
    // One walk through the 14 items.
    PrepareTimeSeriesRun(evo, experiment->GetSetLength(), GENERATIONS, POPULATION, seed);

    result.best = RunEvolutionToEnd(evo, listener, status, "SigmoidNNFactory - Error");
    result.log = status.Dump();
    return result;
}

float Top(const std::vector<float>& best)
{
    return best.empty() ? 0.0f : *std::max_element(best.begin(), best.end());
}
} // namespace

TEST(SigmoidEvolution, HiddenUnitsLearnXor)
{
    Register::RegisterAll();
    int solved = 0;
    for (unsigned seed = 1; seed <= 5; ++seed)
    {
        TempDir dir;
        RunResult run = RunXor(NN_SIGMOID, seed, dir);
        ASSERT_TRUE(run.available) << "the evolution driver must create sigmoid network factories";
        ASSERT_EQ(GENERATIONS, run.best.size()) << "seed " << seed << "\n" << run.log;
        for (float b : run.best)
            EXPECT_LE(b, 1.0f) << "seed " << seed;
        if (Top(run.best) >= 1.0f)
            ++solved;
        EXPECT_TRUE(wxFileExists(dir.File(wxString::Format("best%03d.ind", GENERATIONS - 1)))) << "seed " << seed;
    }
    EXPECT_GE(solved, 4) << "runs that reached fitness 1.000 within " << GENERATIONS << " generations";
}

// The control: the example really needs hidden units.
TEST(SigmoidEvolution, APerceptronDoesNotLearnXor)
{
    Register::RegisterAll();
    TempDir dir;
    RunResult run = RunXor(NN_PERCEPTRON, 1, dir);
    ASSERT_TRUE(run.available);
    ASSERT_EQ(GENERATIONS, run.best.size()) << run.log;
    EXPECT_LT(Top(run.best), 1.0f);
}
