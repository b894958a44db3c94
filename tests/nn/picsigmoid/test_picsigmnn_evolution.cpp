// Short headless evolutions of the embedded sigmoid network through the
// real driver: on a time series with six inputs whose target is input 0 AND
// NOT input 1 (inputs 2 ... 5 are distractors), the network must reach the
// best possible fitness, 1.000. The network has no bias of its own worth
// the name (a weight of at most 7 against inputs up to 255) and its output
// is above 0.5 for a zero sum, so a solution has to use its internal neuron.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filefn.h>

#include "app/evomodel.h"
#include "app/modelsettings.h"
#include "app/register.h"
#include "exp/timeseriesexperiment.h"
#include "nn/neuralnetworkfactory.h"
#include "robot/dummy.h"
#include "support/capturestatus.h"
#include "support/evolutionrun.h"
#include "support/tempdir.h"

namespace
{
const unsigned short GENERATIONS = 60;
const unsigned short POPULATION = 60;

// Item k's target is the answer for item k - 1's inputs (scoring is one item
// late); item 0's target is 0.
const char* const kAndNotData = "6 1\n"
                                "24\n"
                                "0 1 0 1 0 0 1 0 1 1 0 0 1 1 0 0 1 1 0 1 1 0 0 1\n"
                                "0 0 0 1 1 0 1 1 1 1 1 1 0 0 1 0 0 0 0 1 1 1 0 0\n"
                                "0 0 1 1 1 1 1 0 0 1 0 1 0 1 1 0 0 1 1 1 1 1 0 0\n"
                                "1 1 0 0 1 1 1 1 1 0 1 1 0 0 1 0 0 1 0 0 1 1 1 0\n"
                                "0 1 1 1 0 1 1 1 1 1 0 0 0 0 0 0 0 0 1 0 1 1 0 0\n"
                                "1 1 1 0 0 1 1 1 1 1 0 1 1 0 0 0 0 1 0 0 1 0 0 0\n"
                                "0 0 1 0 0 0 0 0 0 0 0 0 0 1 1 0 0 1 1 0 0 0 0 0\n";

std::vector<float> RunAndNot(unsigned seed, const TempDir& dir)
{
    CaptureStatus status;
    EvolutionEndListener listener;
    ModelSettings settings(&listener, dir.Path());
    settings.SetRobot(new Dummy);
    TimeSeriesExperiment* experiment = new TimeSeriesExperiment;
    settings.SetExperiment(experiment);
    const wxString data = dir.File("andnot6.dat");
    {
        wxFFile file(data, "w");
        EXPECT_TRUE(file.IsOpened() && file.Write(kAndNotData));
    }
    EXPECT_EQ(0, experiment->LoadFromDisk(data, true));

    EvoModel evo(&settings);
    evo.SetNNFactoryByType(NN_PIC_SIGM, true);
    EXPECT_EQ(NN_PIC_SIGM, evo.GetNNFactory()->GetType());
    PrepareTimeSeriesRun(evo, experiment->GetSetLength(), GENERATIONS, POPULATION, seed);
    std::vector<float> best = RunEvolutionToEnd(evo, listener, status, "PicSigmNNFactory - ");
    EXPECT_FALSE(status.Contains("PicSigmNNFactory - ")) << status.Dump();
    return best;
}
} // namespace

TEST(PicSigmNNEvolution, LearnsAndNotAmongDistractors)
{
    Register::RegisterAll();
    int solved = 0;
    for (unsigned seed = 1; seed <= 5; ++seed)
    {
        TempDir dir;
        const std::vector<float> best = RunAndNot(seed, dir);
        ASSERT_EQ(GENERATIONS, best.size()) << "seed " << seed;
        const float top = *std::max_element(best.begin(), best.end());
        EXPECT_LE(top, 1.0f) << "seed " << seed;
        if (top >= 1.0f)
            ++solved;
        EXPECT_TRUE(wxFileExists(dir.File(wxString::Format("best%03d.ind", GENERATIONS - 1)))) << "seed " << seed;
    }
    EXPECT_GE(solved, 4) << "runs that reached fitness 1.000 within " << GENERATIONS << " generations";
}
