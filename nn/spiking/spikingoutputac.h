#ifndef MORAVEL_NN_SPIKING_SPIKINGOUTPUTAC_H
#define MORAVEL_NN_SPIKING_SPIKINGOUTPUTAC_H

#include <memory>
#include <vector>

#include "nn/spiking/spikingbase.h"

// An output converter: it copies the spikes of its one output neuron (read
// from that neuron's record, so it must be computed after it in the same
// update) into its own record and, after the updates of a cycle, turns them
// into the cycle's output value. It has no potential, refractoriness or
// spike window of its own.
class SpikingOutputAC : public SpikingBase
{
public:
    SpikingOutputAC();
    ~SpikingOutputAC() override;

    // Also allocates the per-cycle outputs (zeroed) and prepares the list of
    // incoming neurons, so that the updates allocate nothing.
    void AllocActivityStorage(unsigned short numCycles, unsigned short numUpdates) override;
    // 0: the converter's input is the spike record, not a potential.
    float ComputeExternalPotential(unsigned short currentUpdate) override;
    // 0, unused.
    float ComputeRefractoryKernel() override;
    // Records whether a pre-neuron spiked at (cycle, update). A converter
    // has exactly one incoming synapse: more spikes than one at a time
    // violate an assertion.
    void ComputeMembranePotential(unsigned short currentCycle, unsigned short currentUpdate) override;
    // One bar per cycle, 8 x the cycle's output pixels high, over the width
    // of its updates; then moves the position down like the raster.
    void PaintActivity(wxDC& dc, wxPoint& position, unsigned short cyclesVisible, unsigned short currentCycle,
                       unsigned short updatesPerCycle) override;

    // Converts the spikes of the cycle (and, by converter, earlier ones)
    // into the output; stores it as the current output and, when the cycle
    // is in the record, as that cycle's output.
    virtual void ComputeOutput(unsigned short currentCycle, unsigned short updatesPerCycle,
                               unsigned short outputWindowLen) = 0;
    virtual float GetOutput();

    // The output stored for a cycle; 0 outside the record.
    float GetCycleOutput(unsigned short cycle) const;

protected:
    void StoreOutput(unsigned short currentCycle, float output);
    // Counts the recorded spikes walking back from the last update of the
    // cycle through earlier updates and cycles, until `window` positions
    // (at least 1) or the very first one have been visited. Positions of a
    // cycle are its first updatesPerCycle ones, as far as recorded.
    void CountBackwards(unsigned short currentCycle, unsigned short updatesPerCycle, unsigned short window,
                        unsigned& visited, unsigned& spikes) const;
    void CollectInputs();

    float mOutput;
    std::unique_ptr<float[]> mOutputAlloc; // one per cycle of the record
    std::vector<SpikingBase*> mInputs;     // pre-neurons of the incoming synapses
    size_t mIncomingCollected;             // size of mIncoming when collected
};

// Spike rate over the last outputWindowLen updates: 2 x spikes / positions,
// at most 1 (a neuron spikes at most every second update).
class SpikingOutputACRate : public SpikingOutputAC
{
public:
    void ComputeOutput(unsigned short currentCycle, unsigned short updatesPerCycle,
                       unsigned short outputWindowLen) override;
};

// 1 when the output neuron spiked in the last outputWindowLen updates, else 0.
class SpikingOutputAC01 : public SpikingOutputAC
{
public:
    void ComputeOutput(unsigned short currentCycle, unsigned short updatesPerCycle,
                       unsigned short outputWindowLen) override;
};

// Time of the first spike of the cycle: 1 at update 0 down to 0 at the end
// of the window (limited to the updates of a cycle); 0 without a spike.
class SpikingOutputACDelay : public SpikingOutputAC
{
public:
    void ComputeOutput(unsigned short currentCycle, unsigned short updatesPerCycle,
                       unsigned short outputWindowLen) override;
};

#endif
