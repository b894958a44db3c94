#ifndef MORAVEL_NN_PARAMIDS_H
#define MORAVEL_NN_PARAMIDS_H

// Parameter ids understood by the neurons and synapses of the network
// classes (see IParameterizable). An id a class does not know is stored and
// otherwise ignored.
enum ParamId
{
    PARAMID_NEURON_SIGN = 100,            // spiking neuron: value != 0 gives +1, 0 gives -1
    PARAMID_NEURON_THRESHOLD = 101,       // spiking neuron: firing threshold
    PARAMID_NEURON_TIME_CONSTANT = 102,   // spiking neuron: membrane time constant
    PARAMID_SYNAPSE_STRENGTH = 1000,      // synapse: strength
    PARAMID_SYNAPSE_EXISTENCE = 1001,     // synapse: exists when value != 0
    PARAMID_SYNAPSE_DELAY = 1100,         // spiking synapse: delay in updates
    PARAMID_SYNAPSE_TIME_CONSTANT = 1101  // spiking synapse: time constant
};

#endif
