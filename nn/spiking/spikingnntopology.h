#ifndef MORAVEL_NN_SPIKING_SPIKINGNNTOPOLOGY_H
#define MORAVEL_NN_SPIKING_SPIKINGNNTOPOLOGY_H

#include "nn/neuralnetworktopology.h"

// The connectivity a spiking network may have, by the number under which the
// architecture dialog and settings files know it.
enum SpikingNNTopologyType
{
    SPTOPO_FULLY_CONNECTED = 1,
    SPTOPO_FULLY_CONNECTED_NO_RECURENT_OUTPUT = 2,
    SPTOPO_FEEDFORWARD_RECURENT = 3,
    SPTOPO_FEEDFORWARD = 4,
    SPTOPO_NO_DIRECT_CONNECT_NO_RECURENT = 5,
    SPTOPO_NO_DIRECT_CONNECT = 6
};

// Which neurons a spiking network has and which synapses it may have.
//
// Neuron layout, with H internal neurons, O outputs and S inputs (the bias
// receptor and the sensors):
//   0 ... H-1             internal neurons (evolvable)
//   H ... H+O-1           output neurons (evolvable)
//   H+O ... H+2O-1        output converters, converter k serving output H+k
//   H+2O                  the bias receptor (input 0)
//   H+2O+1 ... H+2O+S-1   the sensor receptors
// Every output neuron is linked to its converter by a fixed synapse; which
// spiking synapses are evolvable depends on the topology type. All
// descriptors are classless.
class SpikingNNTopology : public NeuralNetworkTopology
{
public:
    static const unsigned char FIRST_TYPE = SPTOPO_FULLY_CONNECTED;
    static const unsigned char LAST_TYPE = SPTOPO_NO_DIRECT_CONNECT;

    // numSensor counts the bias receptor too. A type outside FIRST_TYPE ...
    // LAST_TYPE leaves only the converter links.
    SpikingNNTopology(unsigned numInternal, unsigned numOutput, unsigned numSensor, NeuronType inputCoding,
                      NeuronType outputCoding, SpikingNNTopologyType topoType);
    ~SpikingNNTopology() override;

    // The outputs of the network are its converters.
    unsigned GetOutputNumber() override;
    unsigned GetOutputNeuronIndex(unsigned i) override;
    virtual unsigned GetInternalNumber();
    virtual unsigned GetInternalNeuronIndex(unsigned i);
    // Fill the neuron and the synapse descriptors; the constructor calls both.
    virtual void SetupNeurons();
    virtual void SetupSynapses();

    // Index of output neuron k (not its converter).
    unsigned GetOutputSpikingNeuronIndex(unsigned k) const;
    NeuronType GetInputCoding() const;
    NeuronType GetOutputCoding() const;
    SpikingNNTopologyType GetTopologyType() const;

protected:
    const unsigned mNumInternal;
    const unsigned mNumOutput;
    const unsigned mNumAC;
    const NeuronType mInputCoding;
    const NeuronType mOutputCoding;
    const SpikingNNTopologyType mTopologyType;
};

#endif
