#ifndef MORAVEL_NN_NEURALNETWORKTOPOLOGY_H
#define MORAVEL_NN_NEURALNETWORKTOPOLOGY_H

#include <set>
#include <vector>

#include "nn/itemdesc.h"
#include "nn/nntypes.h"

// Which neurons a network has and which synapses may exist between them,
// with the type, evolvability and class of each.
//
// Neurons 0 ... numNeuron-1 are the non-input neurons, input neuron k is
// numNeuron + k. Only non-input neurons receive synapses: the synapse from
// neuron `from` (any) to neuron `to` (non-input) has index
// from + to * (numNeuron + numSensor).
//
// Evolvable items are counted in gene blocks: every evolvable item without a
// class needs a block of its own, all evolvable items of one class share one.
class NeuralNetworkTopology
{
public:
    NeuralNetworkTopology(unsigned int numNeuron, unsigned int numSensor);
    virtual ~NeuralNetworkTopology();

    virtual void SetNeuronInfo(unsigned neuron, NeuronType type, EvolvabilityType prop, unsigned short neuronClass);
    virtual NeuronType GetNeuronType(unsigned i);
    virtual EvolvabilityType GetNeuronEvolvability(unsigned i);
    virtual unsigned short GetNeuronClass(unsigned i);

    virtual void SetSynapseInfo(unsigned from, unsigned to, SynapseType type, EvolvabilityType prop,
                                unsigned short sClass);
    virtual void SetSynapseInfo(unsigned index, SynapseType type, EvolvabilityType prop, unsigned short sClass);
    // Every synapse from [neuronFromLow, neuronFromLow + numNeuronFrom) to
    // [neuronToLow, neuronToLow + numNeuronTo).
    virtual void SetSynapsesInfo(unsigned neuronFromLow, unsigned numNeuronFrom, unsigned neuronToLow,
                                 unsigned numNeuronTo, SynapseType type, EvolvabilityType prop,
                                 unsigned short sClass);
    virtual SynapseType GetSynapseType(unsigned from, unsigned to);
    virtual SynapseType GetSynapseType(unsigned index);
    virtual EvolvabilityType GetSynapseEvolvability(unsigned from, unsigned to);
    virtual EvolvabilityType GetSynapseEvolvability(unsigned index);
    virtual unsigned short GetSynapseClass(unsigned from, unsigned to);
    virtual unsigned short GetSynapseClass(unsigned index);

    virtual unsigned GetNeuronNumber();
    virtual unsigned GetSynapseNumber();
    // Gene blocks needed by the evolvable neurons / synapses.
    virtual unsigned GetEvolvableNeuronNumber();
    virtual unsigned GetEvolvableSynapseNumber();
    // Which neurons give the network's outputs is up to each topology.
    virtual unsigned GetOutputNumber() = 0;
    virtual unsigned GetOutputNeuronIndex(unsigned i) = 0;
    virtual unsigned GetInputNumber();
    virtual unsigned GetInputNeuronIndex(unsigned i);
    virtual unsigned GetNonInputNumber();
    virtual unsigned GetNonInputNeuronIndex(unsigned i);

    virtual unsigned short GetNeuronClassNumber();
    // The n-th smallest neuron class; 0 when there are not that many.
    virtual unsigned short GetNthNeuronClass(unsigned short n);
    // Start with neuron = -1. Moves to the next evolvable neuron of
    // `neuronClass` (0: the classless ones) and returns true, or returns
    // false once the neurons are exhausted.
    virtual bool GetNextEvolvableNeuronOfClass(int& neuron, unsigned short neuronClass);
    virtual unsigned short GetSynapseClassNumber();
    virtual unsigned short GetNthSynapseClass(unsigned short n);
    virtual bool GetNextEvolvableSynapseOfClass(int& synapse, unsigned short sClass);

    virtual void SynapseIndexToNeuronIndice(unsigned index, unsigned& from, unsigned& to);
    virtual unsigned NeuronIndiceToSynapseIndex(unsigned from, unsigned to);

    // Setters ignore items out of range, getters read them as the zero
    // descriptor. A non-zero class joins the class set.
    virtual void SetNeuronDesc(unsigned i, ItemDesc desc);
    virtual ItemDesc GetNeuronDesc(unsigned i);
    virtual void SetSynapseDesc(unsigned from, unsigned to, ItemDesc desc);
    virtual void SetSynapseDesc(unsigned index, ItemDesc desc);
    virtual ItemDesc GetSynapseDesc(unsigned from, unsigned to);
    virtual ItemDesc GetSynapseDesc(unsigned index);

    // Gene blocks for `num` descriptors: one per evolvable classless item,
    // one per distinct class with at least one evolvable item.
    unsigned GetNumberOfEvolvableItems(const ItemDesc* descs, unsigned num);

protected:
    const unsigned int mNumNeuron;
    const unsigned int mNumSensor;
    const unsigned int mTotNeurons;
    const unsigned int mTotSynapses;
    std::vector<ItemDesc> mNeuronDescs;
    std::vector<ItemDesc> mSynapseDescs;
    std::set<unsigned short> mNeuronClasses;
    std::set<unsigned short> mSynapseClasses;

private:
    static bool NextEvolvableOfClass(const std::vector<ItemDesc>& descs, int& index, unsigned short itemClass);
    static unsigned short NthClass(const std::set<unsigned short>& classes, unsigned short n);
};

#endif
