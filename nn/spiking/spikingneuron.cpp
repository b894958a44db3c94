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
    // Synapses are only ever added (the neuron owns them until it goes), so
    // an unchanged count means an unchanged list.
    if (mIncoming.size() != mIncomingCollected)
        CollectSpikingSynapses();
    float sum = 0.0f;
    for (SpikingSynapse* synapse : mSpikingIncoming)
        sum += synapse->ComputePotential(mSpikeWindowIdx);
    return sum;
}

void SpikingNeuron::CollectSpikingSynapses()
{
    mSpikingIncoming.clear();
    mSpikingIncoming.reserve(mIncoming.size());
    for (Synapse* synapse : mIncoming)
        if (SpikingSynapse* spiking = dynamic_cast<SpikingSynapse*>(synapse))
            mSpikingIncoming.push_back(spiking);
    mIncomingCollected = mIncoming.size();
}
