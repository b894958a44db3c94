/*
 * Runs the emulated board as one of the workbench's neural networks, converting between float
 * inputs and outputs and the board's bytes. SetEmbeddedGenomeBuffer supplies the weights; then,
 * for each cycle, SetInput loads the sensors and Compute updates the board, fills mOutput and
 * records the activity. Recording needs AllocActivityStorage first and uses mCurrentCycle, which
 * Compute reads but does not advance.
 */
#include "nn/picsigmoid/picsigmnn.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "utils/filewriter.h"

namespace
{
unsigned char LimitOutputs(unsigned char numOutput)
{
    return numOutput > SNN_NUM_NEURONS ? (unsigned char)SNN_NUM_NEURONS : numOutput;
}
} // namespace

// The limited output count goes to both the base class and mNumInternal, so internal and output
// neurons always add up to 2: one output leaves neuron 0 internal and makes neuron 1 the output.
PicSigmNN::PicSigmNN(unsigned char numOutput)
    : NeuralNetwork(0, LimitOutputs(numOutput)), mNumInput(NUM_INPUTS), mNumNeurons(NUM_NEURONS),
      mNumInternal((unsigned char)(NUM_NEURONS - LimitOutputs(numOutput))), mMaxNumCycles(0)
{
    AllocEmbeddedGenomeBuffer(SNN_GENOME_BUFFER_SIZE);
    mBoard.Init();
}

PicSigmNN::~PicSigmNN() = default;

void PicSigmNN::AllocActivityStorage(unsigned short numCycles)
{
    // mMaxNumCycles is also the row stride in ActivityIndex, so it must change together with the
    // storage; earlier records are cleared.
    mMaxNumCycles = numCycles;
    mActivity.assign((size_t)NUM_UNITS * numCycles, 0.0f);
}

size_t PicSigmNN::ActivityIndex(unsigned unit, unsigned short cycle) const
{
    // Each unit's cycles lie together: with room for 100 cycles, unit 2 in cycle 5 is at 205.
    return (size_t)unit * mMaxNumCycles + cycle;
}

float PicSigmNN::GetActivity(unsigned unit, unsigned short cycle) const
{
    if (unit >= NUM_UNITS || cycle >= mMaxNumCycles)
        return 0.0f;
    return mActivity[ActivityIndex(unit, cycle)];
}

void PicSigmNN::SetInput(float* input)
{
    for (unsigned char s = 0; s < mNumInput; ++s)
        mBoard.SetSensorValue(s, input ? InputToSensorValue(input[s]) : 0);
}

void PicSigmNN::Compute()
{
    const unsigned short cycle = mCurrentCycle;
    const bool record = cycle < mMaxNumCycles;
    if (record)
    {
        for (unsigned char s = 0; s < mNumInput; ++s)
            mActivity[ActivityIndex(mNumNeurons + s, cycle)] = mBoard.GetSensorValue(s) / 255.0f;
        mActivity[ActivityIndex(BIAS_UNIT, cycle)] = -1.0f;
    }
    // The update replaces the activations, so the neurons are recorded after it, as the result of
    // this cycle's sensor values.
    mBoard.Update();
    if (record)
        for (unsigned char n = 0; n < mNumNeurons; ++n)
            mActivity[ActivityIndex(n, cycle)] = mBoard.GetMemPot(n) / 255.0f;
    for (unsigned char k = 0; k < mNumOutput; ++k)
        mOutput[k] = mBoard.GetMemPot((unsigned char)(mNumInternal + k)) / 255.0f;
}

void PicSigmNN::SaveActivity(FileWriter* file)
{
    if (!file)
        return;
    std::string text = "neuron's_number number_of_cycle Neural_activity_of_SpikingNN\n";
    char line[64];
    for (unsigned u = 0; u < BIAS_UNIT; ++u)
    {
        // Cycles past the allocated storage still get a line, with the value 0 that GetActivity
        // returns for them.
        for (unsigned c = 0; c < mCurrentCycle; ++c)
        {
            std::snprintf(line, sizeof line, "%u %u %f\n", u, c, (double)GetActivity(u, (unsigned short)c));
            text += line;
        }
    }
    text += "End of log\n\n";
    file->Write(text.data(), text.size());
}

void PicSigmNN::SetEmbeddedGenomeBuffer(unsigned char* buffer)
{
    if (!buffer)
        return;
    // The copy lets the caller discard its buffer afterwards, and building from the copy keeps the
    // stored genome and the board's weights in step. The caller must supply
    // mEmbeddedGenomeBufferSize bytes.
    std::memcpy(mEmbeddedGenomeBuffer, buffer, mEmbeddedGenomeBufferSize);
    mBoard.BuildNN(mEmbeddedGenomeBuffer);
}

signed char PicSigmNN::GetConn(unsigned char neuron, unsigned char input) const
{
    return mBoard.GetConn(neuron, input);
}
