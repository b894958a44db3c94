#ifndef MORAVEL_NN_PERCEPTRON_PERCEPTRON_H
#define MORAVEL_NN_PERCEPTRON_PERCEPTRON_H

#include <memory>

#include "nn/neuralnetwork.h"

// One layer of sigmoid output units, each connected to every input and to a
// bias weight. The weight from input j to output i is at i * inputSize + j;
// the bias weight of output i at outputSize * inputSize + i.
class Perceptron : public NeuralNetwork
{
public:
    Perceptron(unsigned char inputSize, unsigned char outputSize);
    ~Perceptron() override;

    void AllocActivityStorage(unsigned short numCycles) override;
    // Keeps the pointer (the array is not copied). Without an input array
    // the inputs count as 0.
    void SetInput(float* input) override;
    // Without weights the outputs stay as they are.
    void Compute() override;
    using NeuralNetwork::SaveActivity;
    void SaveActivity(FileWriter* file) override;
    // The title only; the origin and size are then moved past it.
    void PaintArchitecture(wxDC& dc, wxPoint& point, wxSize& size) override;
    void PaintActivity(wxDC& dc, wxPoint& point, wxSize& size) override;

    // Takes ownership of `weights`: outputSize * (inputSize + 1) floats
    // allocated with new[].
    void SetWeights(float* weights);
    // Null until SetWeights.
    const float* GetWeights() const;
    unsigned char GetInputSize() const;

protected:
    unsigned char mInputSize;
    float* mInput; // not owned
    std::unique_ptr<float[]> mWeights;
};

#endif
