/*
 * Settles which synapse slots exist by testing one pair of neurons at a time against rules that
 * can only remove a slot. Allows holds the whole rule set and CountSlots runs it over the full
 * grid of pre- and post-neurons, so a changed rule changes the count with it. The sizes and modes
 * are set at construction and only read afterwards.
 */
#include "nn/sigmoid/sigmoidwiring.h"

#include <algorithm>

SigmoidWiring::SigmoidWiring(unsigned numInput, unsigned numInternal, unsigned numOutput, unsigned numDirect,
                             unsigned numBias, bool fullyConnected, bool recurrent, bool recurrentOnlyOutput)
    : mNumInput(numInput), mNumInternal(numInternal), mNumOutput(numOutput),
      mNumDirect(std::min(numDirect, numInput)), mNumBias(std::min(numBias, 1u)),
      mFullyConnected(fullyConnected), mRecurrent(recurrent), mRecurrentOnlyOutput(recurrentOnlyOutput)
{
}

bool SigmoidWiring::Allows(unsigned from, unsigned to) const
{
    const unsigned h = mNumInternal;
    const unsigned n = mNumInternal + mNumOutput;
    if (to >= n || from >= GetNumPre())
        return false;

    const bool toInternal = to < h;
    // With 2 internal, 1 output, 3 inputs, 1 of them direct, and a bias, n is 3: input 3 reaches
    // output 2 but not neurons 0 and 1, inputs 4 and 5 do the reverse, and bias 6 passes both
    // tests.
    if (!mFullyConnected)
    {
        if (toInternal)
        {
            // Internal neurons hear neither the outputs nor the direct inputs.
            if (from >= h && from < n)
                return false;
            if (mNumDirect > 0 && from >= n && from < n + mNumDirect)
                return false;
        }
        else if (from >= n + mNumDirect && from < n + mNumInput)
        {
            // Outputs hear only the direct inputs.
            return false;
        }
    }
    if (!mRecurrent)
    {
        if (toInternal && from < h)
            return false;
        const bool fromOutput = from >= h && from < n;
        if (!toInternal && fromOutput && !mRecurrentOnlyOutput)
            return false;
    }
    return true;
}

unsigned SigmoidWiring::GetNumPost() const
{
    return mNumInternal + mNumOutput;
}

unsigned SigmoidWiring::GetNumPre() const
{
    return mNumInternal + mNumOutput + mNumInput + mNumBias;
}

unsigned SigmoidWiring::GetNumDirect() const
{
    return mNumDirect;
}

unsigned SigmoidWiring::GetNumBias() const
{
    return mNumBias;
}

unsigned long SigmoidWiring::CountSlots() const
{
    unsigned long count = 0;
    for (unsigned to = 0; to < GetNumPost(); ++to)
        for (unsigned from = 0; from < GetNumPre(); ++from)
            if (Allows(from, to))
                ++count;
    return count;
}
