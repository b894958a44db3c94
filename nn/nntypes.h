#ifndef MORAVEL_NN_NNTYPES_H
#define MORAVEL_NN_NNTYPES_H

// Kinds of network, by the number under which settings files and the
// network menu know them.
enum NeuralNetworkType
{
    NN_PERCEPTRON = 1,
    NN_SIGMOID = 2,
    NN_SPIKING = 3,
    NN_PIC = 4,
    NN_PIC_SIGM = 5
};

// Neuron models a topology can ask for.
enum NeuronType
{
    NTYPE_SPIKING = 0,
    NTYPE_SPIKING_RATE_RECEPTOR = 10,
    NTYPE_SPIKING_RATE_RECEPTOR_NOREFRAC = 11,
    NTYPE_SPIKING_DELAY_RECEPTOR = 12,
    NTYPE_SPKING_RATE_PATTERN_RECEPTOR = 13,
    NTYPE_SPIKING_RATE_AC = 30,
    NTYPE_SPIKING_DELAY_AC = 31,
    NTYPE_SPIKING_01_AC = 32,
    NTYPE_SIGMOID = 100
};

// Synapse models a topology can ask for.
enum SynapseType
{
    STYPE_SPIKING = 0,
    STYPE_SPIKING_OUTPUT = 1,
    STYPE_SIGMOID = 2
};

// Whether a neuron or synapse exists and where its parameters come from.
enum EvolvabilityType
{
    EVOLVABILITY_UNCONNECTED = 0, // the item does not exist
    EVOLVABILITY_DEFAULT = 1,     // exists with default parameters
    EVOLVABILITY_EVOLVABLE = 2    // its parameters are decoded from the genome
};

#endif
