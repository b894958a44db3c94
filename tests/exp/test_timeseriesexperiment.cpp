// The time-series experiment: its evaluation (outputs scored one item late),
// its fitness, the evolution settings it sets, its settings file, log,
// epoch summary and plot, and the shipped example data sets.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exp/ievolutionsettings.h"
#include "exp/timeseriesexperiment.h"
#include "nn/perceptron/perceptron.h"
#include "robot/dummy.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "support/scriptedprompt.h"
#include "support/tempdir.h"
#include "utils/logger.h"

namespace
{
const char* const NEW_SETTINGS = "New evolution settings has been set according to time series analysis settings";
const char* const NO_DRIVER = "WARNING: The evomodel parameters couldn't be set correctly according to the datas";

// Records what the experiment sets, while it is the current driver.
class RecordingEvolutionSettings : public IEvolutionSettings
{
public:
    RecordingEvolutionSettings() : mPrevious(GetCurrent()) { SetCurrent(this); }
    ~RecordingEvolutionSettings() override { SetCurrent(mPrevious); }
    void SetCycleTime(unsigned int ms) override { mCalls.push_back("cycle time " + std::to_string(ms)); }
    void SetLifetime(unsigned int seconds) override { mCalls.push_back("lifetime " + std::to_string(seconds)); }
    void SetNumEpochs(unsigned short epochs) override { mCalls.push_back("epochs " + std::to_string(epochs)); }
    void SetEvoModeValue(int mode) override { mCalls.push_back("mode " + std::to_string(mode)); }
    void SetNumGenerations(unsigned short n) override { mCalls.push_back("generations " + std::to_string(n)); }
    std::vector<std::string> mCalls;

private:
    IEvolutionSettings* mPrevious;
};

// A perceptron of `inputs` inputs with the given weights (input weights of
// output 0, of output 1, ..., then one bias per output).
std::unique_ptr<Perceptron> MakePerceptron(unsigned char inputs, unsigned char outputs, std::vector<float> weights)
{
    std::unique_ptr<Perceptron> network(new Perceptron(inputs, outputs));
    float* w = new float[weights.size()];
    std::copy(weights.begin(), weights.end(), w);
    network->SetWeights(w);
    return network;
}

// The weight that makes a sigmoid unit give `y`.
float Logit(float y)
{
    return (float)std::log(y / (1.0 - y));
}

class TimeSeriesTest : public ::testing::Test
{
protected:
    TimeSeriesTest() { mExperiment.SetRobot(&mRobot); }

    // Writes a data file and loads it without touching the evolution settings.
    void Load(const std::string& text)
    {
        wxString path = mDir.File("set.dat");
        ASSERT_TRUE(TempDir::Write(path, text));
        ASSERT_EQ(0, mExperiment.LoadFromDisk(path, true)) << mStatus.Dump();
        ASSERT_EQ(0, mExperiment.InitRobot());
    }

    // One control cycle in the order of the evaluation; its fitness.
    float Cycle(Perceptron* network)
    {
        EXPECT_EQ(0, mExperiment.ProcessNNOutput());
        EXPECT_EQ(0, mExperiment.ReadSensors());
        EXPECT_EQ(0, mExperiment.SetNNInput());
        network->Compute();
        return mExperiment.ComputeFitness();
    }

    // The mean fitness of one epoch of set-length cycles with a fresh network,
    // as a simulated evaluation computes it.
    float Epoch(Perceptron* network)
    {
        mExperiment.SetNeuralNetwork(network);
        EXPECT_EQ(0, mExperiment.InitEpoch(0));
        float sum = 0.0f;
        for (unsigned short k = 0; k < mExperiment.GetSetLength(); ++k)
            sum += Cycle(network);
        mExperiment.SetNeuralNetwork(nullptr);
        return sum / mExperiment.GetSetLength();
    }

    CaptureStatus mStatus;
    TempDir mDir;
    Dummy mRobot;
    TimeSeriesExperiment mExperiment;
};
} // namespace

TEST_F(TimeSeriesTest, EachItemRecordsTheOutputComputedForTheItemBefore)
{
    // Output 0 copies input 0 closely enough to tell the items apart.
    Load("1 1\n6\n0.1 0.2 0.3 0.4 0.5 0.6\n0 0 0 0 0 0\n");
    auto network = MakePerceptron(1, 1, {1.0f, 0.0f});
    mExperiment.SetNeuralNetwork(network.get());
    for (int epoch = 0; epoch < 2; ++epoch)
    {
        // Preparation takes one step and goes back to the end of the set.
        EXPECT_EQ(0, mExperiment.InitEpoch(0));
        EXPECT_EQ(5, mExperiment.GetCurIndex());
        // Item 0 of the first epoch gets the new network's output, 0; of the
        // second, the output computed for the last item of the first.
        std::vector<float> previous = {epoch == 0 ? 0.0f : 1.0f / (1.0f + std::exp(-0.6f))};
        for (unsigned short k = 0; k < 6; ++k)
        {
            Cycle(network.get());
            EXPECT_EQ(k, mExperiment.GetCurIndex());
            EXPECT_EQ(previous, mExperiment.GetRecordedOutput(k)) << "epoch " << epoch << " item " << k;
            // The network computed on this item's input.
            EXPECT_FLOAT_EQ(1.0f / (1.0f + std::exp(-(0.1f * (k + 1)))), network->GetOutputValue(0));
            previous = {network->GetOutputValue(0)};
        }
    }
    mExperiment.SetNeuralNetwork(nullptr);
}

// Fitness of the second item of a set, which judges the output computed for
// the first item: with L items w = (L - 5) / 5 and c = ((w - 1) 5 + L) / L.
TEST_F(TimeSeriesTest, FitnessWithOneOutput)
{
    struct Case
    {
        int length;
        float output; // computed for item 0, judged by item 1
        float target; // of item 1
        float expected;
    };
    const Case cases[] = {
        // L = 10: w = 1, c = 1.
        {10, 0.9f, 1.0f, 1.0f},
        {10, 0.9f, 0.0f, 0.0f},
        {10, 0.1f, 0.0f, 1.0f},
        {10, 0.1f, 1.0f, 0.0f},
        {10, 0.5f, 1.0f, 0.0f}, // exactly 0.5 counts as 0
        {10, 0.1f, 0.25f, 0.5f}, // sqrt(0.25), no weighting for a target other than 1
        // L = 20: w = 3, c = 1.5.
        {20, 0.1f, 1.0f, -1.0f},
        {20, 0.9f, 0.0f, 1.0f / 3.0f},
        {20, 0.9f, 1.0f, 1.0f},
        // L = 6: w = 0.2, c = 1/3.
        {6, 0.1f, 1.0f, 0.4f},
        {6, 0.9f, 0.0f, -2.0f},
    };
    for (const Case& c : cases)
    {
        std::string zeros, targets = "0 " + std::to_string(c.target);
        for (int k = 0; k < c.length; ++k)
            zeros += k ? " 0" : "0";
        for (int k = 2; k < c.length; ++k)
            targets += " 0";
        Load("1 1\n" + std::to_string(c.length) + "\n" + zeros + "\n" + targets + "\n");
        auto network = MakePerceptron(1, 1, {0.0f, Logit(c.output)});
        mExperiment.SetNeuralNetwork(network.get());
        mExperiment.InitEpoch(0);
        // Item 0 judges the new network's output 0 against target 0.
        EXPECT_FLOAT_EQ(1.0f, Cycle(network.get())) << "L " << c.length;
        EXPECT_NEAR(c.expected, Cycle(network.get()), 1e-5)
            << "L " << c.length << " output " << c.output << " target " << c.target;
        mExperiment.SetNeuralNetwork(nullptr);
    }
}

// With several outputs the running sum is multiplied by w after each output
// whose target is 1, so the order of the outputs matters.
TEST_F(TimeSeriesTest, FitnessWithTwoOutputsWeightsTheRunningSum)
{
    struct Case
    {
        float y0, y1, t0, t1, expected;
    };
    // L = 20: w = 3, c = 1.5.
    const Case cases[] = {
        {0.9f, 0.1f, 0.0f, 1.0f, -1.0f},      // (1 + 1) * 3 = 6;  1 - (6 / 1.5) / 2
        {0.1f, 0.9f, 1.0f, 0.0f, -1.0f / 3},  // 1 * 3 + 1 = 4;    1 - (4 / 1.5) / 2
        {0.9f, 0.9f, 1.0f, 1.0f, 1.0f},
        {0.9f, 0.9f, 1.0f, 0.0f, 2.0f / 3},   // 0 * 3 + 1 = 1;    1 - (1 / 1.5) / 2
    };
    for (const Case& c : cases)
    {
        std::string zeros = "0", t0 = "0 " + std::to_string(c.t0), t1 = "0 " + std::to_string(c.t1);
        for (int k = 1; k < 20; ++k)
            zeros += " 0";
        for (int k = 2; k < 20; ++k)
        {
            t0 += " 0";
            t1 += " 0";
        }
        Load("1 2\n20\n" + zeros + "\n" + t0 + "\n" + t1 + "\n");
        auto network = MakePerceptron(1, 2, {0.0f, 0.0f, Logit(c.y0), Logit(c.y1)});
        mExperiment.SetNeuralNetwork(network.get());
        mExperiment.InitEpoch(0);
        Cycle(network.get());
        EXPECT_NEAR(c.expected, Cycle(network.get()), 1e-5) << c.y0 << " " << c.y1 << " " << c.t0 << " " << c.t1;
        mExperiment.SetNeuralNetwork(nullptr);
    }
}

TEST_F(TimeSeriesTest, ChoosingADataFileSetsTheEvolutionToOneWalkThroughTheSet)
{
    wxString path = mDir.File("chosen.dat");
    ASSERT_TRUE(TempDir::Write(path, "2 1\n7\n0 0 1 1 0 1 0\n0 1 0 1 1 0 0\n0 1 1 0 1 1 0\n"));
    RecordingEvolutionSettings driver;
    ScriptedPrompt prompt;
    prompt.Answer(ScriptedPrompt::FILE, path);
    mExperiment.Configure();
    EXPECT_EQ(std::vector<wxString>{"file: Load data set: "}, prompt.Asked());
    EXPECT_EQ(path, mExperiment.GetFileName());
    EXPECT_EQ(2, mExperiment.GetNumSensorNeurons());
    EXPECT_EQ(1, mExperiment.GetNumOutputNeurons());
    EXPECT_EQ(7, mExperiment.GetSetLength());
    // 1 epoch of 7 cycles of 1000 ms in simulation mode, 1000 generations.
    EXPECT_EQ((std::vector<std::string>{"cycle time 1000", "lifetime 7", "epochs 1", "mode 1", "generations 1000"}),
              driver.mCalls);
    EXPECT_EQ(std::vector<wxString>{NEW_SETTINGS}, mStatus.Lines());
}

TEST_F(TimeSeriesTest, WithoutADriverTheEvolutionSettingsAreOnlyWarnedAbout)
{
    ASSERT_EQ(nullptr, IEvolutionSettings::GetCurrent());
    wxString path = mDir.File("chosen.dat");
    ASSERT_TRUE(TempDir::Write(path, "1 1\n6\n0 0 1 1 0 1\n0 1 0 1 1 0\n"));
    EXPECT_EQ(0, mExperiment.LoadFromDisk(path, false));
    EXPECT_TRUE(mExperiment.HasDataSet());
    EXPECT_EQ(std::vector<wxString>{NO_DRIVER}, mStatus.Lines());
}

TEST_F(TimeSeriesTest, ABadFileOrACancelledChoiceLeavesTheEvolutionSettingsAlone)
{
    wxString good = mDir.File("good.dat"), bad = mDir.File("bad.dat");
    ASSERT_TRUE(TempDir::Write(good, "1 1\n6\n0 0 1 1 0 1\n0 1 0 1 1 0\n"));
    ASSERT_TRUE(TempDir::Write(bad, "1 1\n6\n0 0 1 1 0 1\n"));
    ASSERT_EQ(0, mExperiment.LoadFromDisk(good, true));
    RecordingEvolutionSettings driver;
    ScriptedPrompt prompt;
    prompt.Answer(ScriptedPrompt::FILE, wxString()).Answer(ScriptedPrompt::FILE, bad);

    // Cancelled: the current data set and its file stay.
    mExperiment.Configure();
    EXPECT_EQ(std::vector<wxString>{"You should give a name for the file"}, mStatus.Lines());
    EXPECT_EQ(good, mExperiment.GetFileName());
    EXPECT_TRUE(mExperiment.HasDataSet());

    mStatus.Clear();
    mExperiment.Configure();
    EXPECT_EQ(std::vector<wxString>{"TimeSeriesExperiment - Couldn't load input data, not enough values available."},
              mStatus.Lines());
    EXPECT_TRUE(driver.mCalls.empty());
}

TEST_F(TimeSeriesTest, SettingsRoundTripReadsTheDataFileAgainWithoutTouchingTheEvolution)
{
    // A file name that needs escaping in the settings file.
    wxString path = mDir.File("a&b \"c\".dat");
    ASSERT_TRUE(TempDir::Write(path, "2 1\n6\n0 0 1 1 0 1\n0 1 0 1 1 0\n0 1 1 0 1 1\n"));
    ASSERT_EQ(0, mExperiment.LoadFromDisk(path, true));
    std::string text = SaveToText(mExperiment);
    EXPECT_EQ(0u, text.find(" <experiment-timeseriesexperiment fileName=\"")) << text;

    RecordingEvolutionSettings driver;
    TimeSeriesExperiment loaded;
    ASSERT_TRUE(LoadFromText(text, loaded)) << text;
    EXPECT_EQ(path, loaded.GetFileName());
    ASSERT_TRUE(loaded.HasDataSet());
    EXPECT_EQ(2, loaded.GetNumSensorNeurons());
    EXPECT_EQ(1, loaded.GetNumOutputNeurons());
    EXPECT_EQ(6, loaded.GetSetLength());
    EXPECT_EQ((std::vector<float>{1, 0}), loaded.GetData().GetInputVector(2));
    EXPECT_TRUE(driver.mCalls.empty());
    EXPECT_FALSE(mStatus.Contains("TimeSeriesExperiment - ")) << mStatus.Dump();
    EXPECT_FALSE(mStatus.Contains(NEW_SETTINGS)) << mStatus.Dump();
}

TEST_F(TimeSeriesTest, SettingsWithoutOrWithAnEmptyFileName)
{
    Load("1 1\n6\n0 0 1 1 0 1\n0 1 0 1 1 0\n");
    // A missing attribute keeps the current data set, with a status line.
    ASSERT_TRUE(LoadFromText(" <experiment-timeseriesexperiment> </experiment-timeseriesexperiment>", mExperiment));
    EXPECT_TRUE(mExperiment.HasDataSet());
    EXPECT_TRUE(mStatus.Contains("fileName")) << mStatus.Dump();

    // A file saved before any data set was chosen leaves none.
    TimeSeriesExperiment empty;
    ASSERT_TRUE(LoadFromText(SaveToText(empty), mExperiment));
    EXPECT_EQ(wxString(), mExperiment.GetFileName());
    EXPECT_FALSE(mExperiment.HasDataSet());
    EXPECT_EQ(0, mExperiment.GetNumSensorNeurons());
    EXPECT_EQ(TimeSeriesExperiment::NO_DATA_SET, mExperiment.InitRobot());
}

TEST_F(TimeSeriesTest, TheLogShowsInputsOutputsAndTargetsOfEveryCycle)
{
    Load("2 1\n6\n0 0.25 1 1 0 1\n0 1 0 1 1 0\n0 1 1 0 1 1\n");
    auto network = MakePerceptron(2, 1, {0.0f, 0.0f, Logit(0.75f)});
    wxString path = mDir.File("experiment.log");
    {
        Logger logger(path, &mExperiment);
        mExperiment.AddObserver(&logger);
        mExperiment.SetNeuralNetwork(network.get());
        mExperiment.InitEpoch(0);
        for (int k = 0; k < 2; ++k)
        {
            Cycle(network.get());
            mExperiment.NotifyObservers();
        }
        mExperiment.SetNeuralNetwork(nullptr);
        mExperiment.DeleteObserver(&logger);
    }
    std::string text = TempDir::Read(path);
    EXPECT_NE(std::string::npos, text.find("\n%EXPERIMENT - Time Series Analysis\n"
                                           "NeuronInput#2 Output#1 Target#1\n"
                                           "0.00 0.00 0.00 0.00 \n"
                                           "0.25 1.00 0.75 1.00 \n%Log ended at "))
        << text;
}

TEST_F(TimeSeriesTest, SaveEpochWritesTheWholeSet)
{
    Load("2 1\n6\n0 0.25 1 1 0 1\n0 1 0 1 1 0\n0 1 1 0 1 1\n");
    auto network = MakePerceptron(2, 1, {0.0f, 0.0f, Logit(0.75f)});
    Epoch(network.get());
    wxString path = mDir.File("epoch.txt");
    ASSERT_TRUE(TempDir::Write(path, "an older file that is replaced"));
    EXPECT_EQ(0, mExperiment.SaveEpoch(path));
    EXPECT_EQ("Input, target output and actual output\n"
              "Input:  0.000 0.250 1.000 1.000 0.000 1.000 \n"
              "Input:  0.000 1.000 0.000 1.000 1.000 0.000 \n"
              "Target: 0.000 1.000 1.000 0.000 1.000 1.000 \n"
              "Actual: 0.000 0.750 0.750 0.750 0.750 0.750 \n"
              "End of log\n\n",
              TempDir::Read(path));

    wxString unwritable = mDir.File("no/such/folder/epoch.txt");
    EXPECT_EQ(1, mExperiment.SaveEpoch(unwritable));
    EXPECT_TRUE(mStatus.Has("TimeSeriesExperiment - Couldn't open file \"" + unwritable + "\" for writing."))
        << mStatus.Dump();
}

TEST_F(TimeSeriesTest, ThePlotAppendsOnePointPerPaintAndStartsAgainAtItemZero)
{
    // 10 items in a plot 200 pixels wide: 20 pixels per point.
    Load("1 1\n10\n0 0 0 0 0 0 0 0 0 0\n0 1 0.5 1 0 1 0 1 0 1\n");
    auto network = MakePerceptron(1, 1, {0.0f, Logit(0.75f)});
    mExperiment.SetNeuralNetwork(network.get());
    mExperiment.InitEpoch(0);
    for (int k = 0; k < 3; ++k)
    {
        Cycle(network.get());
        mExperiment.UpdatePlot(200);
    }
    // Item 0 cleared the curves; the height is 115 - int(|value| * 110).
    EXPECT_EQ((std::vector<wxPoint>{{0, 115}, {20, 33}, {40, 33}}), mExperiment.GetOutputPoints(0));
    EXPECT_EQ((std::vector<wxPoint>{{0, 115}, {20, 5}, {40, 60}}), mExperiment.GetTargetPoints(0));

    // More points than fit the width start the curves again.
    for (int k = 0; k < 5; ++k)
        mExperiment.UpdatePlot(200);
    EXPECT_EQ(8u, mExperiment.GetOutputPoints(0).size());
    mExperiment.UpdatePlot(60); // 6 pixels per point, room for 10
    EXPECT_EQ(9u, mExperiment.GetOutputPoints(0).size());
    mExperiment.UpdatePlot(20); // 2 pixels per point, room for 10
    EXPECT_EQ(10u, mExperiment.GetOutputPoints(0).size());
    mExperiment.UpdatePlot(9); // at least 1 pixel per point, room for 9: full
    EXPECT_EQ(1u, mExperiment.GetOutputPoints(0).size());
    EXPECT_TRUE(mExperiment.GetOutputPoints(1).empty());
    mExperiment.SetNeuralNetwork(nullptr);
}

// The shipped examples: laid out for scoring one item late (item 0 judges a
// new network's output 0, so its target is 0), longer than 5 items, and with
// the best fitness their description gives.
TEST_F(TimeSeriesTest, TheShippedExamples)
{
    const wxString folder = wxString(MORAVEL_SOURCE_DIR) + "/data/timeseries/";
    struct Case
    {
        const char* file;
        unsigned char inputs, outputs;
        unsigned short length;
    };
    const Case cases[] = {
        {"majority3.dat", 3, 1, 17}, {"andor.dat", 2, 2, 13},        {"xor.dat", 2, 1, 13},
        {"parity3.dat", 3, 1, 17},   {"sinedirection.dat", 1, 1, 25},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(0, mExperiment.LoadFromDisk(folder + c.file, true)) << c.file << "\n" << mStatus.Dump();
        EXPECT_EQ(c.inputs, mExperiment.GetNumSensorNeurons()) << c.file;
        EXPECT_EQ(c.outputs, mExperiment.GetNumOutputNeurons()) << c.file;
        EXPECT_EQ(c.length, mExperiment.GetSetLength()) << c.file;
        EXPECT_EQ(std::vector<float>(c.outputs, 0.0f), mExperiment.GetData().GetTarget(0)) << c.file;
    }

    // Perceptrons that solve the linearly separable ones reach 1.
    struct Solution
    {
        const char* file;
        unsigned char inputs, outputs;
        std::vector<float> weights;
        float fitness;
    };
    const Solution solutions[] = {
        {"majority3.dat", 3, 1, {1, 1, 1, -1.5f}, 1.0f},
        {"andor.dat", 2, 2, {1, 1, 1, 1, -1.5f, -0.5f}, 1.0f},
        // OR misses the three (1, 1) items of XOR, each losing 1/c, c = 16/13.
        {"xor.dat", 2, 1, {1, 1, -0.5f}, (13.0f - 3 * 13.0f / 16) / 13},
        // Always 0 misses the eight 1-targets of parity, each losing w/c, w = 2.4, c = 24/17.
        {"parity3.dat", 3, 1, {0, 0, 0, -1}, (17.0f - 8 * 2.4f * 17 / 24) / 17},
    };
    for (const Solution& s : solutions)
    {
        ASSERT_EQ(0, mExperiment.LoadFromDisk(folder + s.file, true)) << s.file;
        auto network = MakePerceptron(s.inputs, s.outputs, s.weights);
        EXPECT_NEAR(s.fitness, Epoch(network.get()), 1e-5) << s.file;
    }
}
