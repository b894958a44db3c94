/*
 * Runs the emulated spiking board as one of the workbench's neural networks.
 * SetEmbeddedGenomeBuffer supplies the wiring; then, for each cycle, SetInput loads the sensors
 * and Compute runs the board's updates, turning the output neurons' spike counts into floats.
 * Spikes of neurons and sensors are recorded per update once AllocActivityStorage has made room,
 * under the cycle number mCurrentCycle, which Compute does not advance.
 */
#include "nn/picspiking/picnn.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "utils/filewriter.h"

namespace
{
unsigned char LimitOutputs(unsigned char numOutput)
{
    return numOutput > PNN_NUM_NEURONS ? (unsigned char)PNN_NUM_NEURONS : numOutput;
}
} // namespace

// The outputs are the last neurons: with 2 outputs mNumInternal is 6, so neurons 6 and 7 are read
// as outputs. A request above 8 is cut to 8 and leaves no internal neuron.
PicNN::PicNN(unsigned char numOutput)
    : NeuralNetwork(0, LimitOutputs(numOutput)), mNumInput(NUM_INPUTS), mNumNeurons(NUM_NEURONS),
      mNumInternal((unsigned char)(NUM_NEURONS - LimitOutputs(numOutput))),
      mUpdatesPerCycle(PNN_UPDATES_PER_CYCLE), mMaxNumCycles(0)
{
    AllocEmbeddedGenomeBuffer(PNN_GENOME_BUFFER_SIZE);
    mBoard.Init();
}

PicNN::~PicNN() = default;

void PicNN::AllocActivityStorage(unsigned short numCycles)
{
    // ActivityIndex uses this value as its stride, so it has to match the size of the storage
    // allocated with it.
    mMaxNumCycles = numCycles;
    mActivity.assign((size_t)NUM_UNITS * numCycles * mUpdatesPerCycle, 0);
}

size_t PicNN::ActivityIndex(unsigned unit, unsigned short cycle, unsigned update) const
{
    // Updates vary fastest, then cycles, then units: with room for 100 cycles and 8 updates each,
    // unit 8, cycle 3, update 2 is at (800 + 3) * 8 + 2 = 6426.
    return ((size_t)unit * mMaxNumCycles + cycle) * mUpdatesPerCycle + update;
}

bool PicNN::GetActivity(unsigned unit, unsigned short cycle, unsigned update) const
{
    if (unit >= NUM_UNITS || cycle >= mMaxNumCycles || update >= mUpdatesPerCycle)
        return false;
    return mActivity[ActivityIndex(unit, cycle, update)] != 0;
}

void PicNN::SetInput(float* input)
{
    for (unsigned char s = 0; s < mNumInput; ++s)
        mBoard.SetSensorValue(s, input ? InputToSensorValue(input[s]) : 0);
}

void PicNN::Compute()
{
    const unsigned short cycle = mCurrentCycle;
    const bool record = cycle < mMaxNumCycles;
    // The outputs are taken from the spike counts of this cycle alone, so the counters must
    // restart before the first update.
    for (unsigned char n = 0; n < mNumNeurons; ++n)
        mBoard.ResetSpikeCounter(n);
    for (unsigned char u = 0; u < mUpdatesPerCycle; ++u)
    {
        // The updates are stepped one at a time because the spikes and the firing sensors are read
        // back after each one for the record.
        mBoard.Update(u);
        if (!record)
            continue;
        const unsigned char spikes = mBoard.GetSpikes();
        // Neuron 0 is the mask's highest bit, so it needs a shift by 7 and neuron 7 a shift by 0;
        // the sensors follow the same order from bit 31 down.
        for (unsigned n = 0; n < mNumNeurons; ++n)
            mActivity[ActivityIndex(n, cycle, u)] = (spikes >> (7 - n)) & 1;
        const pnnInput sensors = mBoard.GetSensorInst();
        for (unsigned s = 0; s < mNumInput; ++s)
            mActivity[ActivityIndex(mNumNeurons + s, cycle, u)] = (sensors >> (31 - s)) & 1;
    }
    // The divisor is 8 / 2 = 4: three spikes in a cycle give 0.75 and four give 1.0, so the output
    // is not limited to 1 by this division.
    for (unsigned char k = 0; k < mNumOutput; ++k)
        mOutput[k] = (float)mBoard.GetSpikeCount((unsigned char)(mNumInternal + k)) / (float)(mUpdatesPerCycle / 2);
}

void PicNN::SaveActivity(FileWriter* file)
{
    if (!file)
        return;
    std::string text = "neuron's_number number_of_cycle Neural_activity_of_SpikingNN\n";
    char head[32];
    for (unsigned u = 0; u < NUM_UNITS; ++u)
    {
        // Each line holds one unit and cycle with a 0 or 1 per update. Cycles beyond the allocated
        // storage are written as zeros, because GetActivity returns false for them.
        for (unsigned c = 0; c < mCurrentCycle; ++c)
        {
            std::snprintf(head, sizeof head, "%u %u ", u, c);
            text += head;
            for (unsigned k = 0; k < mUpdatesPerCycle; ++k)
                text += GetActivity(u, (unsigned short)c, k) ? "1 " : "0 ";
            text += "\n";
        }
    }
    text += "End of log\n\n";
    file->Write(text.data(), text.size());
}

void PicNN::SetEmbeddedGenomeBuffer(unsigned char* buffer)
{
    if (!buffer)
        return;
    // The wiring is built from the network's own copy, so the stored genome and the board agree
    // and the caller keeps its buffer. A null buffer leaves both as they were.
    std::memcpy(mEmbeddedGenomeBuffer, buffer, mEmbeddedGenomeBufferSize);
    mBoard.BuildNN(mEmbeddedGenomeBuffer);
}

unsigned char PicNN::GetConn(unsigned char neuron) const
{
    return mBoard.GetConn(neuron);
}

pnnInput PicNN::GetConnS(unsigned char neuron) const
{
    return mBoard.GetConnS(neuron);
}

unsigned char PicNN::GetNeuronSigns() const
{
    return mBoard.GetNeuronSigns();
}
