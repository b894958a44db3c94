#include "nn/neuron.h"

#include <algorithm>

#include "nn/synapse.h"

Neuron::Neuron() : mMembranePotential(0.0f)
{
}

Neuron::~Neuron()
{
    // Synapses that start here live on in other neurons: make them forget
    // this neuron so that nothing reaches it through them any more.
    for (Synapse* synapse : mOutgoing)
        synapse->DetachPreNeuron();
    mOutgoing.clear();
    SynapseArray incoming;
    incoming.swap(mIncoming);
    for (Synapse* synapse : incoming)
        delete synapse;
}

float Neuron::GetMembranePotential()
{
    return mMembranePotential;
}

void Neuron::SetMembranePotential(float potential)
{
    mMembranePotential = potential;
}

void Neuron::AddIncoming(Synapse* synapse)
{
    mIncoming.push_back(synapse);
}

void Neuron::AddOutgoing(Synapse* synapse)
{
    mOutgoing.push_back(synapse);
}

void Neuron::RemoveOutgoing(Synapse* synapse)
{
    auto it = std::find(mOutgoing.begin(), mOutgoing.end(), synapse);
    if (it != mOutgoing.end())
        mOutgoing.erase(it);
}

SynapseArray& Neuron::GetIncoming()
{
    return mIncoming;
}

SynapseArray& Neuron::GetOutgoing()
{
    return mOutgoing;
}
