/*
 * Runs a network of sigmoid neurons held in one array of slots: internal neurons first, then
 * outputs, inputs and a single bias. For each cycle the caller sets the inputs and then calls
 * Compute, which updates every neuron and copies the output potentials to mOutput. Signals between
 * computed neurons travel through their recorded activity, so storage must be allocated before the
 * run. Renew returns the network to a starting state for reuse, which drops that storage.
 */
#include "nn/sigmoid/sigmoidnn.h"

#include <algorithm>
#include <typeinfo>

#include "nn/synapse.h"
#include "utils/filewriter.h"


namespace
{
// Slots for the given counts (one bias), 0 when they do not fit.
unsigned char SlotsFor(unsigned numInput, unsigned numInternal, unsigned numOutput)
{
    return SigmoidNN::Fits(numInput, numInternal, numOutput)
               ? (unsigned char)(numInternal + numOutput + numInput + 1)
               : (unsigned char)0;
}
}

SigmoidNN::SigmoidNN(unsigned char numInput, unsigned char numInternal, unsigned char numOutput,
                     unsigned char strengthRange)
    : NeuralNetwork(SlotsFor(numInput, numInternal, numOutput),
                    Fits(numInput, numInternal, numOutput) ? numOutput : (unsigned char)0),
      mNumInput(0), mNumInternal(0), mNumBias(0), mNumNeurons(0), mStrengthRange(strengthRange)
{
    // Counts that do not fit leave an empty network with all counts 0, so the loops in the other
    // methods do nothing.
    if (mSize == 0)
        return;
    mNumInput = numInput;
    mNumInternal = numInternal;
    mNumBias = 1;
    mNumNeurons = (unsigned char)(numInternal + numOutput);
    // With 2 inputs, 3 internal neurons and 1 output, slots 0 to 2 are internal, 3 is the output,
    // 4 and 5 are inputs and 6 is the bias. The index functions at the end depend on this order.
    for (unsigned i = 0; i < mSize; ++i)
    {
        SigmoidNeuron* neuron = new SigmoidNeuron();
        if (i < mNumInternal)
            neuron->SetType(InternalNeuron);
        else if (i < mNumNeurons)
            neuron->SetType(OutputNeuron);
        else if (i < (unsigned)mNumNeurons + mNumInput)
            neuron->SetType(InputNeuron);
        else
            neuron->SetType(BiasNeuron);
        SetNeuron((unsigned char)i, neuron);
    }
}

SigmoidNN::~SigmoidNN() = default;

bool SigmoidNN::Fits(unsigned numInput, unsigned numInternal, unsigned numOutput)
{
    // The 1 is the bias. The sum is formed in a wide type, so 200 + 50 + 10 + 1 is compared as 261
    // and not as a byte wrapped to 5.
    return (unsigned long)numInput + numInternal + numOutput + 1 <= MAX_SIZE;
}

void SigmoidNN::Renew()
{
    mCurrentCycle = 0;
    std::fill(mOutput.begin(), mOutput.end(), 0.0f);
    ClearParameters();
    DeleteObservers();
    ClearChanged();
    for (unsigned i = 0; i < mSize; ++i)
    {
        SigmoidNeuron* neuron = GetSigmoidNeuron(i);
        if (!neuron)
            continue;
        // This sets the neuron's recorded cycle count to 0, so AllocActivityStorage must be called
        // again before the next run.
        neuron->Renew();
        for (Synapse* synapse : neuron->GetIncoming())
        {
            synapse->SetStrength(mStrengthRange);
            // Synapses that were switched off take part again; the set of synapses itself is
            // unchanged.
            synapse->SetExistence(true);
            synapse->ClearParameters();
        }
    }
}

void SigmoidNN::AllocActivityStorage(unsigned short numCycles)
{
    // The storage has to cover every cycle to be run. Past its end a neuron's activity reads as 0,
    // so internal and output neurons would stop influencing others.
    for (unsigned i = 0; i < mSize; ++i)
        if (SigmoidNeuron* neuron = GetSigmoidNeuron(i))
            neuron->AllocActivityStorage(numCycles);
}

void SigmoidNN::SetInput(float* input)
{
    // The array must hold at least mNumInput values; a null pointer sets every input to 0.
    for (unsigned k = 0; k < mNumInput; ++k)
        if (SigmoidNeuron* neuron = GetSigmoidNeuron(InputNeuronIndex(k)))
            neuron->SetMembranePotential(input ? input[k] : 0.0f);
    if (mNumBias > 0)
        if (SigmoidNeuron* bias = GetSigmoidNeuron(BiasNeuronIndex()))
            bias->SetMembranePotential(-1.0f);
}

void SigmoidNN::Compute()
{
    // Among sigmoid neurons the order does not change the result: computed neurons are read from
    // the previous cycle's record, and inputs and the bias were set beforehand. mCurrentCycle is
    // not advanced here.
    for (unsigned i = mSize; i-- > 0;)
        if (SigmoidNeuron* neuron = GetSigmoidNeuron(i))
            neuron->ComputeMembranePotential(mCurrentCycle);
    for (unsigned k = 0; k < mNumOutput; ++k)
    {
        SigmoidNeuron* neuron = GetSigmoidNeuron(OutputNeuronIndex(k));
        mOutput[k] = neuron ? neuron->GetMembranePotential() : 0.0f;
    }
}

void SigmoidNN::SaveActivity(FileWriter* file)
{
    if (!file)
        return;
    file->Write("Neural activity of SigmoidNN\n");
    for (unsigned i = 0; i < mSize; ++i)
    {
        // The current cycle number serves as a count: at 3, cycles 0, 1 and 2 are written. An
        // empty slot still gets a line, so line positions keep matching slot numbers.
        if (SigmoidNeuron* neuron = GetSigmoidNeuron(i))
            neuron->SaveActivity(file, mCurrentCycle);
        else
            file->Write("\n");
    }
    file->Write("End of log\n\n");
}

SigmoidNeuron* SigmoidNN::GetSigmoidNeuron(unsigned i)
{
    if (i >= mSize)
        return nullptr;
    // Slots are filled with sigmoid neurons; anything put in later through
    // SetNeuron reads as empty here. Compute() asks for every slot each
    // cycle, so the exact type is tested first, far cheaper than the cast.
    Neuron* neuron = mNeurons[i].get();
    if (neuron && typeid(*neuron) == typeid(SigmoidNeuron))
        return static_cast<SigmoidNeuron*>(neuron);
    // Reached for an empty slot, which gives null, and for other neuron types, of which only
    // classes derived from SigmoidNeuron are returned.
    return dynamic_cast<SigmoidNeuron*>(neuron);
}

unsigned char SigmoidNN::GetNumInput() const
{
    return mNumInput;
}

unsigned char SigmoidNN::GetNumInternal() const
{
    return mNumInternal;
}

unsigned char SigmoidNN::GetNumBias() const
{
    return mNumBias;
}

// Counts the computed neurons only, internal plus output; inputs and the bias are left out.
unsigned char SigmoidNN::GetNumNeurons() const
{
    return mNumNeurons;
}

unsigned char SigmoidNN::GetStrengthRange() const
{
    return mStrengthRange;
}

// Neither this nor InputNeuronIndex checks k, so callers must keep it below the matching count or
// they get a slot of another group.
unsigned SigmoidNN::OutputNeuronIndex(unsigned k) const
{
    return (unsigned)mNumInternal + k;
}

unsigned SigmoidNN::InputNeuronIndex(unsigned k) const
{
    return (unsigned)mNumNeurons + k;
}

unsigned SigmoidNN::BiasNeuronIndex() const
{
    return (unsigned)mNumNeurons + mNumInput;
}
