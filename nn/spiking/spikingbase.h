#ifndef MORAVEL_NN_SPIKING_SPIKINGBASE_H
#define MORAVEL_NN_SPIKING_SPIKINGBASE_H

#include <memory>

#include "nn/neuron.h"
#include "nn/spiking/spikingnnglobals.h"

class wxDC;
class FileWriter;
class wxPoint;

// A discrete-time spike-response neuron. Each update it adds the external
// potential of its subclass to a stochastic refractory kernel; above the
// threshold it spikes. Spikes are kept in two places: the record of every
// (cycle, update) of an evaluation, for the output converters, the activity
// file and the drawing, and a ring buffer of the last SpikeWindowLen updates,
// which the synapses leaving the neuron read.
class SpikingBase : public Neuron
{
public:
    static constexpr unsigned short SpikeWindowLen = SpikingNNGlobals::SpikeWindowLen;
    // Drawing of the spike raster.
    static constexpr unsigned short SpikeDrawHeight = 8;
    static constexpr unsigned short NumUpdatesToDrawRatio = 1;
    static constexpr unsigned short DisplaySpaceSpikes = 2;
    // Pixels the drawing moves the position down per neuron.
    static constexpr int PaintRowHeight = 13;
    // Pixels left free before the raster.
    static constexpr int PaintLeftMargin = 20;
    // Potential of a neuron that has just spiked.
    static constexpr float SpikePotential = 5.0f;
    // Refractory kernel right after a spike: no input can make up for it.
    static constexpr float AbsoluteRefractoriness = -999.0f;

    SpikingBase();
    ~SpikingBase() override;

    // Sign (100), threshold (101), membrane time constant (102).
    void SetParameterSelf(int id, float param) override;

    // Allocates a zeroed record of numCycles x numUpdates spike flags; it
    // must precede the first update. Replaces an earlier record.
    virtual void AllocActivityStorage(unsigned short numCycles, unsigned short numUpdates);
    // The input of this update, by subclass.
    virtual float ComputeExternalPotential(unsigned short currentUpdate) = 0;
    // -999 right after a spike, else -u * exp(-t / membrane time constant)
    // with t the updates since the last spike and u uniform in [0, 1].
    virtual float ComputeRefractoryKernel();
    // One update: potential = external + refractory; above the threshold
    // (strictly) the neuron spikes. Records the result at (cycle, update)
    // when that position is in the record, and in the spike window.
    virtual void ComputeMembranePotential(unsigned short currentCycle, unsigned short currentUpdate);
    // Nothing to learn in this model.
    virtual void PerformLearning();
    // The spike raster of the last cyclesVisible cycles up to currentCycle,
    // then moves the position PaintRowHeight pixels down.
    virtual void PaintActivity(wxDC& dc, wxPoint& position, unsigned short cyclesVisible,
                               unsigned short currentCycle, unsigned short updatesPerCycle);
    // One line: "1 " or "0 " per update of cycles 0 ... numCycles - 1, then
    // "\n". Positions outside the record read 0; numNeuron is not written.
    virtual void SaveActivity(FileWriter* file, unsigned short numCycles, unsigned short numUpdates,
                              unsigned short numNeuron);

    // The recorded spike; false outside the record.
    bool GetActivity(unsigned short cycle, unsigned short update) const;
    unsigned short GetMaxNumCycles() const;
    unsigned short GetNumUpdates() const;
    float GetThreshold() const;
    void SetThreshold(float threshold);
    float GetMembraneTimeC() const;
    void SetMembraneTimeC(float timeC);
    signed char GetSign() const;
    // Any positive value gives +1, anything else -1.
    void SetSign(signed char sign);
    // The last SpikeWindowLen results; the slot GetSpikeWindowIdx() is the
    // one the next update writes.
    const bool* GetSpikeWindow() const;
    unsigned short GetSpikeWindowIdx() const;
    unsigned short GetTimeFromLastSpike() const;

protected:
    // Stores a result at (cycle, update) when that is inside the record.
    void Record(unsigned short cycle, unsigned short update, bool spike);
    // Stores the result of this update in the spike window and advances it.
    void PushSpikeWindow(bool spike);

    signed char mSign;
    float mThreshold;
    float mMembraneTimeC;
    unsigned short mTimeFromLastSpike; // counts modulo 65536
    unsigned short mMaxNumCycles;
    unsigned short mNumUpdates;
    std::unique_ptr<bool[]> mActivity; // cycle-major, mMaxNumCycles x mNumUpdates
    bool mSpikeWindow[SpikeWindowLen];
    unsigned short mSpikeWindowIdx;
};

#endif
