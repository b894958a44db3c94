/*
 * Runs a network of spiking neurons one control cycle at a time and turns their spikes into output
 * values. SetInput loads the receptors, then Compute repeats two passes over the neurons,
 * potentials and learning, before it reads the converters and calls the regulator. Typed pointer
 * lists mirror the neuron slots; SetInput, Compute and GetSpikingNeuron compare them with the
 * slots and rebuild them after a change, while saving casts the slots directly.
 * AllocActivityStorage has to come before the cycles that are to be recorded.
 */
#include "nn/spiking/spikingnn.h"
#include "utils/filewriter.h"


#include "nn/spiking/regulator.h"
#include "nn/spiking/spikingbase.h"
#include "nn/spiking/spikingnntopology.h"
#include "nn/spiking/spikingoutputac.h"
#include "nn/spiking/spikingreceptors.h"

namespace
{
// Fits is asked before the cast, because a count of 256 would wrap to 0 in a byte and 257 to 1.
unsigned char SlotsFor(SpikingNNTopology* topology)
{
    return SpikingNN::Fits(topology) ? (unsigned char)topology->GetNeuronNumber() : (unsigned char)0;
}

unsigned char OutputsFor(SpikingNNTopology* topology)
{
    return SpikingNN::Fits(topology) ? (unsigned char)topology->GetOutputNumber() : (unsigned char)0;
}
} // namespace

SpikingNN::SpikingNN(SpikingNNTopology* topology)
    : NeuralNetwork(SlotsFor(topology), OutputsFor(topology)), mNumAC(0), mNumInternal(0), mNumInput(0),
      mRegulator(nullptr), mNNTopology(topology), mCachedSlots(mSize, nullptr), mSpiking(mSize, nullptr),
      mConverters(mNumOutput, nullptr)
{
    // Size 0 also stands for a null topology, so the return must come before the topology is read
    // below.
    if (mSize == 0)
        return;
    mNumAC = mNumOutput;
    mNumInternal = (unsigned char)topology->GetInternalNumber();
    mNumInput = (unsigned char)topology->GetInputNumber();
    mReceptors.assign(mNumInput, nullptr);
}

SpikingNN::~SpikingNN() = default;

bool SpikingNN::Fits(NeuralNetworkTopology* topology)
{
    if (!topology)
        return false;
    const unsigned size = topology->GetNeuronNumber();
    // Both counts are checked because each is narrowed to a byte when the network is constructed.
    return size > 0 && size <= MAX_SIZE && topology->GetOutputNumber() <= MAX_SIZE;
}

void SpikingNN::AllocActivityStorage(unsigned short numCycles)
{
    // The loop below goes through the typed list, so neurons placed in slots since the last
    // refresh would otherwise get no record.
    RefreshNeuronCache();
    const unsigned short updates = GetUpdatesPerCycle();
    for (SpikingBase* neuron : mSpiking)
        if (neuron)
            neuron->AllocActivityStorage(numCycles, updates);
}

void SpikingNN::SetInput(float* input)
{
    if (!NeuronCacheValid())
        RefreshNeuronCache();
    for (unsigned k = 0; k < mReceptors.size(); ++k)
    {
        SpikingReceptor* receptor = mReceptors[k];
        if (!receptor)
            continue;
        // Receptor 0 is the bias, which shifts the sensors by one: receptor 1 takes input[0],
        // receptor 2 takes input[1].
        if (k == 0)
            receptor->SetExternalCurrent(GetBiasActivity());
        else
            receptor->SetExternalCurrent(input ? input[k - 1] : 0.0f);
    }
}

void SpikingNN::Compute()
{
    if (!NeuronCacheValid())
        RefreshNeuronCache();
    // Both settings are read once, so the updates run and the converters work with the same
    // numbers for the whole cycle.
    const unsigned short updates = GetUpdatesPerCycle();
    const unsigned short window = GetOutputWindowLen();
    const unsigned short cycle = mCurrentCycle;
    SpikingBase* const* neurons = mSpiking.data();
    const size_t count = mSpiking.size();
    for (unsigned short u = 0; u < updates; ++u)
    {
        for (size_t i = 0; i < count; ++i)
            if (neurons[i])
                neurons[i]->ComputeMembranePotential(cycle, u);
        // Learning has its own pass, so it starts only after every neuron has computed this
        // update.
        for (size_t i = 0; i < count; ++i)
            if (neurons[i])
                neurons[i]->PerformLearning();
    }
    for (unsigned k = 0; k < mConverters.size(); ++k)
    {
        SpikingOutputAC* converter = mConverters[k];
        if (converter)
        {
            converter->ComputeOutput(cycle, updates, window);
            mOutput[k] = converter->GetOutput();
        }
        else
        {
            // An output without a converter is set to 0 so that it doesn't keep a value from
            // before.
            mOutput[k] = 0.0f;
        }
    }
    if (mRegulator)
        mRegulator->Regulate(this);
}

void SpikingNN::SaveActivity(FileWriter* file)
{
    if (!file)
        return;
    file->Write(wxString("neuron's_number number_of_cycle Neural_activity_of_SpikingNN\n"));
    const unsigned short updates = GetUpdatesPerCycle();
    for (unsigned i = 0; i < mSize; ++i)
    {
        // The current cycle is passed as a count, so it is itself left out. A slot without a
        // spiking neuron still gets an empty line, which keeps line positions in step with slot
        // numbers.
        if (SpikingBase* neuron = SpikingAt(i))
            neuron->SaveActivity(file, mCurrentCycle, updates, (unsigned short)i);
        else
            file->Write(wxString("\n"));
    }
    file->Write(wxString("End of log\n\n"));
}

void SpikingNN::SetRegulator(Regulator* regulator)
{
    mRegulator = regulator;
}

NeuralNetworkTopology* SpikingNN::GetNNTopology()
{
    return mNNTopology;
}

Regulator* SpikingNN::GetRegulator()
{
    return mRegulator;
}

SpikingBase* SpikingNN::GetSpikingNeuron(unsigned i)
{
    if (i >= mSize)
        return nullptr;
    // Only the requested slot is compared, but a mismatch rebuilds the lists for all slots.
    if (mCachedSlots[i] != mNeurons[i].get())
        RefreshNeuronCache();
    return mSpiking[i];
}

unsigned char SpikingNN::GetNumInternal() const
{
    return mNumInternal;
}

unsigned char SpikingNN::GetNumAC() const
{
    return mNumAC;
}

unsigned char SpikingNN::GetNumInput() const
{
    return mNumInput;
}

// With 3 internal and 2 output neurons, the outputs are slots 3 and 4, the converters 5 and 6, the
// bias 7 and the first sensor 8.
unsigned SpikingNN::GetInputNeuronIndex(unsigned k) const
{
    return (unsigned)mNumInternal + 2u * mNumAC + k;
}

unsigned SpikingNN::GetConverterIndex(unsigned k) const
{
    return (unsigned)mNumInternal + mNumAC + k;
}

SpikingBase* SpikingNN::SpikingAt(unsigned i) const
{
    return i < mSize ? dynamic_cast<SpikingBase*>(mNeurons[i].get()) : nullptr;
}

const char* SpikingNN::GroupLabel(unsigned i) const
{
    const unsigned internal = mNumInternal;
    // The tests go up through the slot order, so each one relies on those before it having ruled
    // out the lower groups.
    if (i < internal)
        return "N";
    if (i < internal + mNumAC)
        return "O";
    if (i < internal + 2u * mNumAC)
        return "AC";
    if (i == GetInputNeuronIndex(0))
        return "B";
    return "S";
}

void SpikingNN::RefreshNeuronCache()
{
    for (unsigned i = 0; i < mSize; ++i)
    {
        Neuron* neuron = mNeurons[i].get();
        mCachedSlots[i] = neuron;
        mSpiking[i] = dynamic_cast<SpikingBase*>(neuron);
    }
    for (unsigned k = 0; k < mConverters.size(); ++k)
    {
        const unsigned slot = GetConverterIndex(k);
        // An empty slot or a neuron of another kind gives null, which Compute and SetInput check
        // for.
        mConverters[k] = slot < mSize ? dynamic_cast<SpikingOutputAC*>(mNeurons[slot].get()) : nullptr;
    }
    for (unsigned k = 0; k < mReceptors.size(); ++k)
    {
        const unsigned slot = GetInputNeuronIndex(k);
        mReceptors[k] = slot < mSize ? dynamic_cast<SpikingReceptor*>(mNeurons[slot].get()) : nullptr;
    }
}

// Compares pointers only, with no casts, which keeps the check cheap enough to run in every cycle.
bool SpikingNN::NeuronCacheValid() const
{
    for (unsigned i = 0; i < mSize; ++i)
        if (mCachedSlots[i] != mNeurons[i].get())
            return false;
    return true;
}

unsigned short SpikingNN::GetUpdatesPerCycle()
{
    return SpikingNNGlobals::GetUpdatesPerCycle();
}

// An existing spike record keeps the size it was allocated with, so after a raise
// SpikingBase::Record drops the extra updates until storage is allocated again.
bool SpikingNN::SetUpdatesPerCycle(unsigned short updates)
{
    return SpikingNNGlobals::SetUpdatesPerCycle(updates);
}

unsigned short SpikingNN::GetOutputWindowLen()
{
    return SpikingNNGlobals::GetOutputWindowLen();
}

bool SpikingNN::SetOutputWindowLen(unsigned short len)
{
    return SpikingNNGlobals::SetOutputWindowLen(len);
}

unsigned short SpikingNN::GetSpikeWindowLen()
{
    return SpikingNNGlobals::GetSpikeWindowLen();
}

float SpikingNN::GetBiasActivity()
{
    return SpikingNNGlobals::GetBiasActivity();
}

void SpikingNN::SetBiasActivity(float activity)
{
    SpikingNNGlobals::SetBiasActivity(activity);
}
