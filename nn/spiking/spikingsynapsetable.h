#ifndef MORAVEL_NN_SPIKING_SPIKINGSYNAPSETABLE_H
#define MORAVEL_NN_SPIKING_SPIKINGSYNAPSETABLE_H

#include <cstdint>
#include <vector>

#include "nn/spiking/spikingbase.h"

class SpikingNeuron;
class SpikingSynapse;

// The incoming synapses of a spiking network's neurons arranged by
// pre-neuron, so that one update computes the synaptic input of all its
// targets in one pass: for each pre-neuron and each spike age, the kernel
// values towards every target side by side (four targets to a vector), and
// the strengths likewise. A pre-neuron's spikes are then visited once per
// update for all its targets instead of once per synapse.
//
// Every target receives exactly what SpikingNeuron::SynapticPotential
// gives: per synapse, the kernel values of the spikes in slot order, times
// the strength and the pre-neuron's sign, added in the order of its
// synapses. The table covers a target only when that order is ascending
// pre-neuron order with one synapse per pre-neuron (as the factory wires a
// network) and every pre-neuron is a neuron of the network that updates its
// spike window with it; other targets keep computing their own sum.
//
// The values are copies: Refresh, at the start of every control cycle,
// brings strengths, existence, kernels and signs up to date with the
// synapses and neurons, allocating nothing unless the wiring has changed.
class SpikingSynapseTable
{
public:
    SpikingSynapseTable() = default;
    SpikingSynapseTable(const SpikingSynapseTable&) = delete;
    SpikingSynapseTable& operator=(const SpikingSynapseTable&) = delete;

    // Builds the table for the network's slots. `targets[i]` is true for a
    // slot holding exactly a SpikingNeuron, `inStep[i]` for a slot whose
    // neuron writes its spike window in every update of the network.
    void Build(const std::vector<SpikingBase*>& slots, const std::vector<bool>& targets,
               const std::vector<bool>& inStep);
    enum RefreshResult
    {
        TABLE_READY,
        // The synapses of a covered target have changed since Build (added,
        // replaced, or from another pre-neuron): Build again.
        TABLE_WIRING_CHANGED,
        // The neurons' spike windows are not in step: not for this cycle.
        TABLE_NOT_IN_STEP
    };
    // Takes over the synapses' and neurons' current values, unless the
    // table cannot be used.
    RefreshResult Refresh();
    // Whether slot i's synaptic input comes from the table.
    bool Covers(unsigned i) const { return i < mLaneOf.size() && mLaneOf[i] != NO_LANE; }
    // Every covered target's synaptic input of the update that writes
    // window slot `windowIdx`, from the pre-neurons' spike windows as they
    // are at the start of the update.
    void Compute(unsigned windowIdx);
    // Slot i's input computed by the last Compute.
    float External(unsigned i) const { return mExternal[mLaneOf[i]]; }
    // The spike window slot the next update writes (of any neuron in the
    // table); 0 for an empty table.
    unsigned short WindowIdx() const { return mPres.empty() ? 0 : mPres.front().neuron->GetSpikeWindowIdx(); }

private:
    static const unsigned W = SpikingBase::SpikeWindowLen;
    static const unsigned LANES = 4;
    static constexpr unsigned NO_LANE = ~0u;
    typedef float Lanes __attribute__((vector_size(16)));

    // One synapse of a covered target, with the values its column holds.
    struct Entry
    {
        SpikingSynapse* synapse;
        unsigned incomingIndex; // its place among the target's incoming synapses
        unsigned pre;           // index into mPres
        unsigned lane; // the target's lane
        bool exists;
        float strength;
        unsigned char delay;
        float timeC;
        float postTimeC;
    };
    struct Pre
    {
        SpikingBase* neuron;
        float sign;
        bool finite; // every strength from it is finite: its silence adds nothing
    };
    struct Target
    {
        SpikingNeuron* neuron;
        size_t incoming; // its number of incoming synapses at Build
    };

    // A synapse that delivers anything: it exists and knows its pre-neuron.
    static bool Exists(SpikingSynapse& synapse);
    // Copies an entry's current values into its column.
    void Store(Entry& entry);
    template <unsigned G>
    void ComputeGroups(unsigned first, std::uint32_t skip, unsigned windowIdx);

    std::vector<unsigned> mLaneOf; // by slot
    std::vector<Target> mTargets;  // by lane
    std::vector<Pre> mPres;
    std::vector<Entry> mEntries;
    unsigned mGroups = 0;
    // By pre-neuron p, age a and group g: mKernel[(p * W + a) * mGroups + g],
    // mStrength[p * mGroups + g]; 0 where a target has no synapse from p.
    std::vector<Lanes> mKernel;
    std::vector<Lanes> mStrength;
    std::vector<float> mExternal; // by lane, a multiple of LANES
};

#endif
