#ifndef MORAVEL_TESTS_EXP_EXPNETWORK_H
#define MORAVEL_TESTS_EXP_EXPNETWORK_H

#include <cmath>
#include <vector>

#include "nn/neuralnetwork.h"
#include "nn/perceptron/perceptron.h"

// A real 8-input, 4-output perceptron with fixed weights: biases 2, -2, -1, 1
// and a weight of 1 from input 0 to output 0, so that output 0 shows which
// input the network was given.
inline Perceptron* MakeTestPerceptron()
{
    const int inputs = 8, outputs = 4;
    float* weights = new float[outputs * (inputs + 1)]();
    weights[0 * inputs + 0] = 1.0f;
    const float bias[outputs] = {2.0f, -2.0f, -1.0f, 1.0f};
    for (int i = 0; i < outputs; ++i)
        weights[outputs * inputs + i] = bias[i];
    Perceptron* network = new Perceptron(inputs, outputs);
    network->SetWeights(weights);
    return network;
}

// A network whose outputs the test sets; it keeps a copy of its last input.
class FixedOutputNetwork : public NeuralNetwork
{
public:
    FixedOutputNetwork(unsigned char numInput, std::vector<float> outputs)
        : NeuralNetwork(0, (unsigned char)outputs.size()), mNumInput(numInput)
    {
        mOutput = outputs;
    }
    void AllocActivityStorage(unsigned short) override {}
    void SetInput(float* input) override { lastInput.assign(input, input + mNumInput); }
    void Compute() override {}
    using NeuralNetwork::SaveActivity;
    void SaveActivity(FileWriter*) override {}
    void PaintArchitecture(wxDC&, wxPoint&, wxSize&) override {}
    void PaintActivity(wxDC&, wxPoint&, wxSize&) override {}
    std::vector<float> lastInput;

private:
    unsigned char mNumInput;
};

inline float Sigmoid(float x)
{
    return (float)(1.0 / (1.0 + std::exp(-(double)x)));
}

#endif
