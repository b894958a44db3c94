// The perceptron's output computation and weight layout.
#include <cmath>
#include <initializer_list>

#include <gtest/gtest.h>

#include "nn/perceptron/perceptron.h"

namespace
{

// Copies the values in order into a new[] array meant for SetWeights(); the tests don't delete it
// afterwards.
float* Weights(std::initializer_list<float> values)
{
    float* weights = new float[values.size()];
    size_t i = 0;
    for (float v : values)
        weights[i++] = v;
    return weights;
}

TEST(PerceptronTest, ZeroInputsAndZeroBiasGiveExactlyOneHalf)
{
    Perceptron p(3, 2);
    // Three inputs times two outputs take six weights, and the two biases follow. Zero inputs
    // cancel the weights, so each sum is 0 and the sigmoid gives 1 / (1 + 1), which a float holds
    // exactly.
    p.SetWeights(Weights({1.0f, -2.0f, 0.5f, 2.5f, 2.5f, -2.5f, 0.0f, 0.0f}));
    float input[3] = {0.0f, 0.0f, 0.0f};
    p.SetInput(input);
    p.Compute();
    EXPECT_EQ(0.5f, p.GetOutputValue(0));
    EXPECT_EQ(0.5f, p.GetOutputValue(1));
}

TEST(PerceptronTest, InputWeightsComeFirstThenAllBiases)
{
    // Output 0: 1.0 * 2.5 + 0.5 * -2.5 + bias 2.5 = 3.75.
    // Output 1: 1.0 * -5/6 + 0.5 * 5/6 + bias -2.5 = -2.91666...
    Perceptron p(2, 2);
    // The input weights are grouped by output: the first two belong to output 0, the next two to
    // output 1.
    p.SetWeights(Weights({2.5f, -2.5f, -5.0f / 6.0f, 5.0f / 6.0f, 2.5f, -2.5f}));
    float input[2] = {1.0f, 0.5f};
    p.SetInput(input);
    p.Compute();
    EXPECT_NEAR(0.9770226300899744, p.GetOutputValue(0), 1e-6);
    EXPECT_NEAR(0.05133579311531625, p.GetOutputValue(1), 1e-6);
    EXPECT_EQ(p.GetOutputValue(1), p.GetOutputValues()[1]);
}

TEST(PerceptronTest, KeepsTheInputArrayItWasGiven)
{
    Perceptron p(1, 1);
    p.SetWeights(Weights({1.0f, 0.0f}));
    float input[1] = {0.0f};
    p.SetInput(input);
    p.Compute();
    EXPECT_EQ(0.5f, p.GetOutputValue(0));
    // Not copied: a change of the caller's array reaches the next cycle.
    input[0] = 2.0f;
    p.Compute();
    EXPECT_FLOAT_EQ((float)(1.0 / (1.0 + std::exp(-2.0))), p.GetOutputValue(0));
}

TEST(PerceptronTest, WithoutInputArrayTheInputsCountAsZero)
{
    Perceptron p(4, 2);
    // Weights of 1 would let any input other than zero show in the sums. Only the biases remain: 0
    // gives 0.5 and -1 gives 1 / (1 + e), about 0.269.
    p.SetWeights(Weights({1, 1, 1, 1, 1, 1, 1, 1, 0.0f, -1.0f}));
    p.Compute();
    EXPECT_EQ(0.5f, p.GetOutputValue(0));
    EXPECT_FLOAT_EQ((float)(1.0 / (1.0 + std::exp(1.0))), p.GetOutputValue(1));
}

TEST(PerceptronTest, WithoutWeightsTheOutputsStayAtZero)
{
    Perceptron p(2, 2);
    float input[2] = {1.0f, 1.0f};
    p.SetInput(input);
    p.Compute();
    // Zero and not 0.5: without weights no sigmoid is applied to an empty sum.
    EXPECT_EQ(0.0f, p.GetOutputValue(0));
    EXPECT_EQ(0.0f, p.GetOutputValue(1));
    EXPECT_EQ(nullptr, p.GetWeights());
}

TEST(PerceptronTest, HasNoNeuronSlots)
{
    Perceptron p(8, 2);
    // Inputs and outputs have counts of their own and don't add to GetSize().
    EXPECT_EQ(0, p.GetSize());
    EXPECT_EQ(2, p.GetNumOutput());
    EXPECT_EQ(8, p.GetInputSize());
}

} // namespace
