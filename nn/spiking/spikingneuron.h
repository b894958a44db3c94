#ifndef MORAVEL_NN_SPIKING_SPIKINGNEURON_H
#define MORAVEL_NN_SPIKING_SPIKINGNEURON_H

#include <vector>

#include "nn/spiking/spikingbase.h"
#include "nn/spiking/spikingsynapse.h"

// An internal or output neuron: its input is the sum of the potentials its
// incoming spiking synapses deliver.
class SpikingNeuron : public SpikingBase
{
public:
    SpikingNeuron();
    ~SpikingNeuron() override;

    // Also prepares the list of incoming spiking synapses, so that the
    // updates allocate nothing.
    void AllocActivityStorage(unsigned short numCycles, unsigned short numUpdates) override;
    // The float sum, in creation order, of every incoming spiking synapse's
    // potential seen from this neuron's own window index (the slot it is
    // about to write). Synapses of other kinds contribute nothing.
    float ComputeExternalPotential(unsigned short currentUpdate) override;

    // The same sum, inline for the network's update loop.
    float SynapticPotential()
    {
        // Synapses are only ever added (the neuron owns them until it goes),
        // so an unchanged count means an unchanged list.
        if (mIncoming.size() != mIncomingCollected)
            CollectSpikingSynapses();
        float sum = 0.0f;
        for (SpikingSynapse* synapse : mSpikingIncoming)
            sum += synapse->ComputePotential(mSpikeWindowIdx);
        return sum;
    }

private:
    // Collects the incoming synapses that are spiking synapses.
    void CollectSpikingSynapses();

    std::vector<SpikingSynapse*> mSpikingIncoming; // owned through mIncoming
    size_t mIncomingCollected;                     // size of mIncoming when collected
};

#endif
