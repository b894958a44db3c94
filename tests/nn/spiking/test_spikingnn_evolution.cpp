// Short headless evolutions of spiking networks through the real driver on
// the XOR data set: a feed-forward network with four hidden neurons rises
// clearly above the best fitness of its random first generation. Also: the
// time-series experiment drives the spiking bias receptor at the full rate.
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
#include "nn/spiking/spikingnn.h"
#include "nn/spiking/spikingnnfactory.h"
#include "robot/dummy.h"
#include "spikingtesthelpers.h"
#include "support/capturestatus.h"
#include "support/evolutionrun.h"
#include "support/tempdir.h"

namespace
{
const unsigned short GENERATIONS = 60;
const unsigned short POPULATION = 60;

struct RunResult
{
    bool available = true;   // the driver could install the spiking factory
    std::vector<float> best; // best fitness of every generation
    std::string log;
};

// One run on data/timeseries/xor.dat: 4 internal neurons, feed-forward,
// 2 threshold and 2 strength genes besides the sign and existence genes.
RunResult RunXor(unsigned seed, const TempDir& dir)
{
    RunResult result;
    CaptureStatus status;
    EvolutionEndListener listener;
    ModelSettings settings(&listener, dir.Path());
    settings.SetRobot(new Dummy);
    TimeSeriesExperiment* experiment = new TimeSeriesExperiment;
    settings.SetExperiment(experiment);
    EXPECT_EQ(0, experiment->LoadFromDisk(wxString(MORAVEL_SOURCE_DIR) + "/data/timeseries/xor.dat", true));

    EvoModel evo(&settings);
    evo.SetNNFactoryByType(NN_SPIKING, true);
    SpikingNNFactory* factory = dynamic_cast<SpikingNNFactory*>(evo.GetNNFactory());
    if (!factory)
    {
        result.available = false;
        return result;
    }
    factory->SetInternalSize(4);
    factory->SetTopologyType(SPTOPO_FEEDFORWARD);
    factory->SetReceptorType(NTYPE_SPIKING_RATE_RECEPTOR);
    factory->SetOutputACType(NTYPE_SPIKING_RATE_AC);
    factory->GetGenomeLayout()->SetParameterEncodingSize(PARAM_NEURON, 1, 2);  // Threshold
    factory->GetGenomeLayout()->SetParameterEncodingSize(PARAM_SYNAPSE, 1, 2); // Strength
    PrepareTimeSeriesRun(evo, experiment->GetSetLength(), GENERATIONS, POPULATION, seed);

    result.best = RunEvolutionToEnd(evo, listener, status, "SpikingNNFactory - ");
    result.log = status.Dump();
    return result;
}
} // namespace

TEST(SpikingEvolution, XorRisesClearlyAboveTheFirstGeneration)
{
    RestoreSpikingGlobals restore;
    Register::RegisterAll();
    for (unsigned seed = 1; seed <= 3; ++seed)
    {
        TempDir dir;
        RunResult run = RunXor(seed, dir);
        ASSERT_TRUE(run.available) << "the evolution driver must create spiking network factories";
        ASSERT_EQ(GENERATIONS, run.best.size()) << "seed " << seed << "\n" << run.log;
        const float first = run.best.front();
        const float top = *std::max_element(run.best.begin(), run.best.end());
        EXPECT_LE(top, 1.0f) << "seed " << seed;
        EXPECT_GE(top, first + 0.15f) << "seed " << seed << ": from " << first << " to " << top;
        // Every individual got its genome log, named by its lineage: the
        // last generation's are children of the one before.
        EXPECT_TRUE(wxFileExists(dir.File("genome/population_0/genome_0_0.log"))) << "seed " << seed;
        EXPECT_TRUE(wxDirExists(dir.File(wxString::Format("genome/population_%d", GENERATIONS - 2))))
            << "seed " << seed;
        std::printf("seed %u: best fitness %.3f in generation 0, %.3f at most\n", seed, first, top);
    }
}

TEST(SpikingEvolution, TheTimeSeriesExperimentDrivesTheBiasAtTheFullRate)
{
    RestoreSpikingGlobals restore;
    SpikingNN::SetBiasActivity(0.5f);
    TimeSeriesExperiment experiment;
    EXPECT_EQ(1.0f, SpikingNN::GetBiasActivity());
}
