/*
 * Turns the spikes of an output neuron into one number per control cycle. Storage is allocated
 * first; then ComputeMembranePotential copies the spikes update by update into the converter's own
 * record, and after the cycle's last update ComputeOutput reads that record back. The three
 * converters differ only in this last step: rate, any spike, or time of the first spike. All of
 * them hand their result to StoreOutput, which feeds GetOutput and the painted bars.
 */
#include "nn/spiking/spikingoutputac.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/debug.h>
#include <wx/pen.h>

#include "nn/synapse.h"

SpikingOutputAC::SpikingOutputAC() : mOutput(0.0f), mIncomingCollected(0)
{
}

SpikingOutputAC::~SpikingOutputAC() = default;

void SpikingOutputAC::AllocActivityStorage(unsigned short numCycles, unsigned short numUpdates)
{
    // The base class goes first, as the size of the output array follows from the number of cycles
    // it has set.
    SpikingBase::AllocActivityStorage(numCycles, numUpdates);
    mOutputAlloc.reset();
    if (mMaxNumCycles > 0)
    {
        float* outputs = new (std::nothrow) float[mMaxNumCycles];
        if (outputs)
        {
            std::fill(outputs, outputs + mMaxNumCycles, 0.0f);
            mOutputAlloc.reset(outputs);
        }
        else
        {
            // Without room for the outputs, keep no record at all: the two
            // always cover the same cycles.
            SpikingBase::AllocActivityStorage(0, 0);
        }
    }
    CollectInputs();
}

float SpikingOutputAC::ComputeExternalPotential(unsigned short)
{
    return 0.0f;
}

float SpikingOutputAC::ComputeRefractoryKernel()
{
    return 0.0f;
}

void SpikingOutputAC::ComputeMembranePotential(unsigned short currentCycle, unsigned short currentUpdate)
{
    // A changed number of synapses means the list is out of date. After allocation the counts
    // normally agree, so this costs one comparison per update.
    if (mIncoming.size() != mIncomingCollected)
        CollectInputs();
    int potential = 0;
    for (SpikingBase* input : mInputs)
        if (input->GetActivity(currentCycle, currentUpdate))
            ++potential;
    wxASSERT_MSG(potential==0 || potential==1, "failure with the output neuron membrane potential computation");
    // Should several inputs spike at once where assertions are off, they are still recorded as one
    // spike.
    Record(currentCycle, currentUpdate, potential > 0);
}

void SpikingOutputAC::PaintActivity(wxDC& dc, wxPoint& position, unsigned short cyclesVisible,
                                    unsigned short currentCycle, unsigned short updatesPerCycle)
{
    const int bottom = position.y + SpikeDrawHeight;
    const int width = (int)updatesPerCycle * DisplaySpaceSpikes;
    int x = position.x + PaintLeftMargin;
    // The last cyclesVisible cycles are drawn: at cycle 9 with room for 4, the first is 10 - 4 =
    // 6. Early in a run it stays at 0, where the unsigned subtraction would wrap.
    unsigned first = (unsigned)currentCycle + 1 > cyclesVisible ? (unsigned)currentCycle + 1 - cyclesVisible : 0;
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    for (unsigned c = first; c <= currentCycle; ++c)
    {
        // Outputs outside [0, 1] (or not a number) draw within the row.
        float output = GetCycleOutput((unsigned short)c);
        // The comparison is false for a NaN, which thus gets no bar. An output of 0.5 gives half
        // the draw height.
        int height = output > 0.0f ? (int)(std::min(output, 1.0f) * SpikeDrawHeight) : 0;
        // One pixel of the width is left free to separate neighbouring bars.
        if (height > 0 && width > 1)
            dc.DrawRectangle(x, bottom - height, width - 1, height);
        x += width;
    }
    position.y += PaintRowHeight;
}

float SpikingOutputAC::GetOutput()
{
    return mOutput;
}

float SpikingOutputAC::GetCycleOutput(unsigned short cycle) const
{
    return (mOutputAlloc && cycle < mMaxNumCycles) ? mOutputAlloc[cycle] : 0.0f;
}

void SpikingOutputAC::StoreOutput(unsigned short currentCycle, float output)
{
    // The current output is kept even for a cycle beyond the record; only the per-cycle copy is
    // skipped.
    mOutput = output;
    if (mOutputAlloc && currentCycle < mMaxNumCycles)
        mOutputAlloc[currentCycle] = output;
}

void SpikingOutputAC::CountBackwards(unsigned short currentCycle, unsigned short updatesPerCycle,
                                     unsigned short window, unsigned& visited, unsigned& spikes) const
{
    visited = 0;
    spikes = 0;
    const unsigned perCycle = std::min(updatesPerCycle, mNumUpdates);
    if (perCycle == 0 || currentCycle >= mMaxNumCycles)
        return;
    const unsigned wanted = std::max<unsigned>(window, 1);
    // With 20 updates per cycle and a window of 25, cycle 3 gives its 20 updates and cycle 2 its
    // last 5. In cycle 0 the walk ends after 20, which is why visited is returned besides the
    // spikes.
    for (int c = currentCycle; c >= 0 && visited < wanted; --c)
        for (int u = (int)perCycle - 1; u >= 0 && visited < wanted; --u)
        {
            ++visited;
            if (GetActivity((unsigned short)c, (unsigned short)u))
                ++spikes;
        }
}

void SpikingOutputAC::CollectInputs()
{
    mInputs.clear();
    mInputs.reserve(mIncoming.size());
    // The list borrows its pointers from the synapses and owns nothing. Pre-neurons that are not
    // spiking ones have no spike record to read and are left out.
    for (Synapse* synapse : mIncoming)
        if (SpikingBase* pre = dynamic_cast<SpikingBase*>(synapse->GetPreNeuron()))
            mInputs.push_back(pre);
    // Stores the number of synapses, not of the neurons kept: otherwise a skipped one would force
    // a new collection at every update.
    mIncomingCollected = mIncoming.size();
}

void SpikingOutputACRate::ComputeOutput(unsigned short currentCycle, unsigned short updatesPerCycle,
                                        unsigned short outputWindowLen)
{
    unsigned visited, spikes;
    CountBackwards(currentCycle, updatesPerCycle, outputWindowLen, visited, spikes);
    float output = 0.0f;
    // 5 spikes in 20 positions give 0.5; 11 in 21 would give 22/21 and are cut to 1. Nothing is
    // visited when the cycle lies outside the record, and the output then stays 0 without a
    // division.
    if (visited > 0)
        // An odd number of positions can hold one spike more than half of
        // them: the rate is kept at 1 at most.
        output = std::min(((float)spikes / (float)visited) * 2.0f, 1.0f);
    StoreOutput(currentCycle, output);
}

void SpikingOutputAC01::ComputeOutput(unsigned short currentCycle, unsigned short updatesPerCycle,
                                      unsigned short outputWindowLen)
{
    unsigned visited, spikes;
    CountBackwards(currentCycle, updatesPerCycle, outputWindowLen, visited, spikes);
    // The number of spikes makes no difference, and an empty walk yields 0.
    StoreOutput(currentCycle, spikes > 0 ? 1.0f : 0.0f);
}

void SpikingOutputACDelay::ComputeOutput(unsigned short currentCycle, unsigned short updatesPerCycle,
                                         unsigned short outputWindowLen)
{
    // Only the updates of this cycle count: a longer window would read into
    // the next cycle's (not yet computed) record.
    const unsigned window = std::min({(unsigned)outputWindowLen, (unsigned)updatesPerCycle, (unsigned)mNumUpdates});
    float output = 0.0f;
    // Runs forward from update 0, unlike the backward count of the other two, because the earliest
    // spike decides.
    for (unsigned i = 0; i < window; ++i)
        if (GetActivity(currentCycle, (unsigned short)i))
        {
            // A window of one update has only the earliest time.
            output = window > 1 ? 1.0f - (float)i / (float)(window - 1) : 1.0f;
            break;
        }
    StoreOutput(currentCycle, output);
}
