#ifndef MORAVEL_NN_SPIKING_SPIKINGNEURON_H
#define MORAVEL_NN_SPIKING_SPIKINGNEURON_H

#include <vector>

#include "nn/spiking/spikingbase.h"

class SpikingSynapse;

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

private:
    // Collects the incoming synapses that are spiking synapses.
    void CollectSpikingSynapses();

    std::vector<SpikingSynapse*> mSpikingIncoming; // owned through mIncoming
    size_t mIncomingCollected;                     // size of mIncoming when collected
};

#endif
