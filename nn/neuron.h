#ifndef MORAVEL_NN_NEURON_H
#define MORAVEL_NN_NEURON_H

#include <vector>

#include "nn/iparameterizable.h"

class Synapse;

typedef std::vector<Synapse*> SynapseArray;

// A neuron with its membrane potential and the synapses that end and start
// at it. The neuron owns its incoming synapses and deletes them when it is
// destroyed; the outgoing ones belong to the neurons they end at.
class Neuron : public IParameterizable
{
public:
    Neuron();
    ~Neuron() override;
    Neuron(const Neuron&) = delete;
    Neuron& operator=(const Neuron&) = delete;

    virtual float GetMembranePotential();
    virtual void SetMembranePotential(float potential);

    // Called by the Synapse constructor; the neuron takes ownership of an
    // incoming synapse.
    void AddIncoming(Synapse* synapse);
    void AddOutgoing(Synapse* synapse);
    // Called by a synapse that goes away before this neuron does.
    void RemoveOutgoing(Synapse* synapse);
    SynapseArray& GetIncoming();
    SynapseArray& GetOutgoing();

protected:
    float mMembranePotential;
    SynapseArray mIncoming; // owned
    SynapseArray mOutgoing; // owned by their post-neurons
};

#endif
