/*
 * Computes each output in one pass as the weighted sum of the inputs plus a bias, put through the
 * logistic function. SetWeights and SetInput have to come before Compute for the inputs to count.
 * No activity is recorded, and the only drawing is a title.
 */
#include "nn/perceptron/perceptron.h"
#include "utils/filewriter.h"

#include <cmath>

#include <wx/dc.h>
#include <wx/font.h>

// The base gets no neuron slots, since the units exist only as weights; GetNeuron therefore
// returns null for every index.
Perceptron::Perceptron(unsigned char inputSize, unsigned char outputSize)
    : NeuralNetwork(0, outputSize), mInputSize(inputSize), mInput(nullptr)
{
}

Perceptron::~Perceptron() = default;

void Perceptron::AllocActivityStorage(unsigned short)
{
}

void Perceptron::SetInput(float* input)
{
    mInput = input;
}

void Perceptron::Compute()
{
    if (!mWeights)
        return;
    const float* weights = mWeights.get();
    const unsigned inputs = mInputSize;
    for (unsigned i = 0; i < mNumOutput; ++i)
    {
        float s = 0.0f;
        if (mInput)
            for (unsigned j = 0; j < inputs; ++j)
                s = s + mInput[j] * weights[i * inputs + j];
        // The biases follow all input weights: with 2 inputs and 3 outputs the weights fill 0 to 5
        // and the biases 6 to 8.
        s = s + weights[mNumOutput * inputs + i];
        mOutput[i] = (float)(1.0 / (1.0 + std::exp(-(double)s)));
    }
}

void Perceptron::SaveActivity(FileWriter*)
{
}

void Perceptron::PaintArchitecture(wxDC& dc, wxPoint& point, wxSize& size)
{
    wxFont previous = dc.GetFont();
    // The context may have no valid font, so the normal one stands in as the base for the bold
    // title.
    wxFont title = previous.IsOk() ? previous : *wxNORMAL_FONT;
    title.MakeBold();
    dc.SetFont(title);
    dc.DrawText("Perceptron", point.x + 10, point.y + 15);
    if (previous.IsOk())
        dc.SetFont(previous);
    point.x += 10;
    point.y += 50;
    size.SetWidth(size.GetWidth() - 20);
    size.SetHeight(size.GetHeight() - 35);
}

void Perceptron::PaintActivity(wxDC&, wxPoint&, wxSize&)
{
}

void Perceptron::SetWeights(float* weights)
{
    mWeights.reset(weights);
}

const float* Perceptron::GetWeights() const
{
    return mWeights.get();
}

unsigned char Perceptron::GetInputSize() const
{
    return mInputSize;
}
