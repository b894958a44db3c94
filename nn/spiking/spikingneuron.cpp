/*
 * Builds a typed list of a neuron's incoming spiking synapses, so that summing their potentials
 * needs no cast in every update.
 */
#include "nn/spiking/spikingneuron.h"

#include "nn/spiking/spikingsynapse.h"

SpikingNeuron::SpikingNeuron() : mIncomingCollected(0)
{
}

SpikingNeuron::~SpikingNeuron() = default;

void SpikingNeuron::AllocActivityStorage(unsigned short numCycles, unsigned short numUpdates)
{
    SpikingBase::AllocActivityStorage(numCycles, numUpdates);
    CollectSpikingSynapses();
}

float SpikingNeuron::ComputeExternalPotential(unsigned short)
{
    return SynapticPotential();
}

void SpikingNeuron::CollectSpikingSynapses()
{
    mSpikingIncoming.clear();
    mSpikingIncoming.reserve(mIncoming.size());
    for (Synapse* synapse : mIncoming)
        if (SpikingSynapse* spiking = dynamic_cast<SpikingSynapse*>(synapse))
            mSpikingIncoming.push_back(spiking);
    // Counts all incoming synapses, not only the spiking ones, because SynapticPotential compares
    // this number with the size of mIncoming.
    mIncomingCollected = mIncoming.size();
}
