// The Koala's placeholder experiment.
#include <vector>

#include <gtest/gtest.h>

#include "exp/koalaexperiment.h"
#include "nn/perceptron/perceptron.h"
#include "robot/koala.h"
#include "support/roundtrip.h"
#include "support/scriptedlink.h"

namespace
{
// A real perceptron that also remembers the input vector it was handed.
class WatchedPerceptron : public Perceptron
{
public:
    // Four weights per output plus one bias each give 4 * 5 floats, and the trailing () sets them
    // all to zero.
    WatchedPerceptron() : Perceptron(4, 4) { SetWeights(new float[4 * 5]()); }
    void SetInput(float* input) override
    {
        // Keeps the pointer itself, not a copy, so a later check reads whatever the array holds at
        // that time.
        mGiven = input;
        Perceptron::SetInput(input);
    }
    // Stays null until SetInput is called, which lets the test tell a missing input from a zero
    // one.
    float* mGiven = nullptr;
};
} // namespace

TEST(KoalaExperiment, DoesNothingScoresZeroAndGivesTheNetworkAZeroVector)
{
    ScriptedLink link;
    link.Strict();
    Koala robot;
    robot.SetCommLink(&link);
    KoalaExperiment experiment;
    experiment.SetRobot(&robot);
    EXPECT_EQ(4, experiment.GetNumSensorNeurons());
    EXPECT_EQ(4, experiment.GetNumOutputNeurons());
    EXPECT_EQ("Default", experiment.GetDesc());

    WatchedPerceptron network;
    experiment.SetNeuralNetwork(&network);
    EXPECT_EQ(0, experiment.InitRobot());
    EXPECT_EQ(0, experiment.InitEpoch(0));
    EXPECT_EQ(0, experiment.ProcessNNOutput());
    EXPECT_EQ(0, experiment.SetNNInput());
    // The network is never left reading a missing input.
    ASSERT_NE(nullptr, network.mGiven);
    EXPECT_EQ(std::vector<float>(4, 0.0f), std::vector<float>(network.mGiven, network.mGiven + 4));
    network.Compute();
    // With zero weights and biases the sum is 0 and the sigmoid of 0 is 0.5, so Compute really ran
    // on the input.
    EXPECT_FLOAT_EQ(0.5f, network.GetOutputValue(0));
    EXPECT_EQ(0.0f, experiment.ComputeFitness());
    // Without a network SetNNInput has nowhere to put its vector and must still report success.
    experiment.SetNeuralNetwork(nullptr);
    EXPECT_EQ(0, experiment.SetNNInput());
}

TEST(KoalaExperiment, SavedWithoutAttributes)
{
    KoalaExperiment experiment;
    const std::string text = SaveToText(experiment);
    EXPECT_EQ(" <experiment-koala> </experiment-koala>", text);
    EXPECT_TRUE(LoadFromText(text, experiment));
}
