/*
 * Turns the potential a subclass supplies into spikes and keeps their history.
 * ComputeMembranePotential drives each update: it adds the refractory kernel to the external
 * potential, compares the sum with the threshold and hands the result to Record and
 * PushSpikeWindow. The time since the last spike links one update to the next, since the kernel
 * reads it and the spike decision resets or raises it. AllocActivityStorage sets the bounds that
 * Record and GetActivity check.
 */
#include "nn/spiking/spikingbase.h"
#include "utils/filewriter.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include <wx/dc.h>

#include "nn/paramids.h"
#include "utils/randomtools.h"

// Starting at 255 updates since the last spike makes the first kernels practically 0: with the
// time constant 4 the factor is exp(-63.75).
SpikingBase::SpikingBase()
    : mSign(1), mThreshold(0.5f), mMembraneTimeC(4.0f), mTimeFromLastSpike(255), mMaxNumCycles(0),
      mNumUpdates(0), mSpikeWindowIdx(0)
{
    std::memset(mSpikeWindow, 0, sizeof mSpikeWindow);
}

SpikingBase::~SpikingBase() = default;

void SpikingBase::SetParameterSelf(int id, float param)
{
    switch (id)
    {
    case PARAMID_NEURON_SIGN:
        // Only 0 gives -1 here; a negative parameter gives +1, unlike in SetSign.
        mSign = (param != 0.0f) ? 1 : -1;
        break;
    case PARAMID_NEURON_THRESHOLD:
        mThreshold = param;
        break;
    case PARAMID_NEURON_TIME_CONSTANT:
        mMembraneTimeC = param;
        break;
    default:
        Neuron::SetParameterSelf(id, param);
        break;
    }
}

void SpikingBase::AllocActivityStorage(unsigned short numCycles, unsigned short numUpdates)
{
    // The old record and its bounds go first, so that both early returns below leave a neuron
    // whose bounds are 0 and whose reads give false.
    mActivity.reset();
    mMaxNumCycles = 0;
    mNumUpdates = 0;
    // The cast widens the product before it is formed; two large unsigned shorts would otherwise
    // be multiplied as int and could overflow.
    size_t count = (size_t)numCycles * numUpdates;
    if (count == 0)
        return;
    // A record too large for the memory leaves the neuron without one: it
    // still computes, and its spikes read as 0.
    bool* record = new (std::nothrow) bool[count];
    if (!record)
        return;
    std::memset(record, 0, count * sizeof(bool));
    mActivity.reset(record);
    mMaxNumCycles = numCycles;
    mNumUpdates = numUpdates;
}

float SpikingBase::ComputeRefractoryKernel()
{
    // This path draws no random number, so the sequence of draws depends on which neurons have
    // just spiked.
    if (mTimeFromLastSpike == 0)
        return AbsoluteRefractoriness;
    double u = RandomTools::RandUnityDouble();
    // With the time constant 4 and 4 updates since the spike, the result lies between about -0.37
    // and 0.
    return (float)(-u * std::exp(-(double)mTimeFromLastSpike / (double)mMembraneTimeC));
}

void SpikingBase::ComputeMembranePotential(unsigned short currentCycle, unsigned short currentUpdate)
{
    // The external potential first: both may draw random numbers, and the
    // order of the draws is part of the model's sequence.
    float external = ComputeExternalPotential(currentUpdate);
    float refractory = ComputeRefractoryKernel();
    float potential = refractory + external;
    mMembranePotential = potential;
    bool spike = potential > mThreshold;
    if (spike)
    {
        mMembranePotential = SpikePotential;
        // The next update finds 0 here and gets the absolute kernel; if it stays silent the count
        // becomes 1 and the decaying kernel takes over.
        mTimeFromLastSpike = 0;
    }
    else
    {
        ++mTimeFromLastSpike;
    }
    Record(currentCycle, currentUpdate, spike);
    PushSpikeWindow(spike);
}

void SpikingBase::PerformLearning()
{
}

void SpikingBase::PaintActivity(wxDC& dc, wxPoint& position, unsigned short cyclesVisible,
                                unsigned short currentCycle, unsigned short updatesPerCycle)
{
    const int top = position.y;
    const int bottom = top + SpikeDrawHeight;
    int x = position.x + PaintLeftMargin;
    // At cycle 9 with 4 visible, 10 > 4 gives 6, so cycles 6 to 9 are drawn. The comparison keeps
    // the unsigned subtraction from wrapping in the early cycles.
    unsigned first = (unsigned)currentCycle + 1 > cyclesVisible ? (unsigned)currentCycle + 1 - cyclesVisible : 0;
    dc.SetPen(*wxBLACK_PEN);
    for (unsigned c = first; c <= currentCycle; ++c)
    {
        for (unsigned u = 0; u < updatesPerCycle; u += NumUpdatesToDrawRatio)
        {
            if (GetActivity((unsigned short)c, (unsigned short)u))
                dc.DrawLine(x, bottom, x, top);
            else
                dc.DrawLine(x, bottom, x, bottom - 1);
            x += DisplaySpaceSpikes;
        }
        // The cycle's separator stands in the gap after its last update and
        // reaches above and below the spikes.
        dc.DrawLine(x - 1, bottom + 2, x - 1, top - 2);
    }
    position.y += PaintRowHeight;
}

void SpikingBase::SaveActivity(FileWriter* file, unsigned short numCycles, unsigned short numUpdates, unsigned short)
{
    if (!file)
        return;
    std::string line;
    // Two characters per update plus the newline, so the line is built without growing and written
    // in one call.
    line.reserve((size_t)numCycles * numUpdates * 2 + 1);
    for (unsigned c = 0; c < numCycles; ++c)
        for (unsigned u = 0; u < numUpdates; ++u)
            line += GetActivity((unsigned short)c, (unsigned short)u) ? "1 " : "0 ";
    line += "\n";
    file->Write(line.data(), line.size());
}

bool SpikingBase::GetActivity(unsigned short cycle, unsigned short update) const
{
    // Without a record both bounds are 0, so this test also keeps the null array from being read.
    if (cycle >= mMaxNumCycles || update >= mNumUpdates)
        return false;
    return mActivity[(size_t)cycle * mNumUpdates + update];
}

unsigned short SpikingBase::GetMaxNumCycles() const
{
    return mMaxNumCycles;
}

unsigned short SpikingBase::GetNumUpdates() const
{
    return mNumUpdates;
}

float SpikingBase::GetThreshold() const
{
    return mThreshold;
}

void SpikingBase::SetThreshold(float threshold)
{
    mThreshold = threshold;
}

float SpikingBase::GetMembraneTimeC() const
{
    return mMembraneTimeC;
}

void SpikingBase::SetMembraneTimeC(float timeC)
{
    mMembraneTimeC = timeC;
}

signed char SpikingBase::GetSign() const
{
    return mSign;
}

void SpikingBase::SetSign(signed char sign)
{
    mSign = sign > 0 ? 1 : -1;
}

const bool* SpikingBase::GetSpikeWindow() const
{
    return mSpikeWindow;
}

unsigned short SpikingBase::GetSpikeWindowIdx() const
{
    return mSpikeWindowIdx;
}

unsigned short SpikingBase::GetTimeFromLastSpike() const
{
    return mTimeFromLastSpike;
}

void SpikingBase::Record(unsigned short cycle, unsigned short update, bool spike)
{
    if (cycle < mMaxNumCycles && update < mNumUpdates)
        mActivity[(size_t)cycle * mNumUpdates + update] = spike;
}

void SpikingBase::PushSpikeWindow(bool spike)
{
    // After the advance the index stands on the oldest result, which the next update overwrites.
    mSpikeWindow[mSpikeWindowIdx] = spike;
    if (++mSpikeWindowIdx >= SpikeWindowLen)
        mSpikeWindowIdx = 0;
}
