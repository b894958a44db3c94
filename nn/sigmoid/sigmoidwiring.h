#ifndef MORAVEL_NN_SIGMOID_SIGMOIDWIRING_H
#define MORAVEL_NN_SIGMOID_SIGMOIDWIRING_H

// Which synapse slots a sigmoid network has, by architecture and recurrence
// mode. Neuron numbering as in SigmoidNN: H internal, O output (together N),
// I inputs, then the bias. Post-neurons are 0 ... N - 1, pre-neurons
// 0 ... N + I + B - 1.
class SigmoidWiring
{
public:
    // `numDirect` (the first inputs that also feed the outputs in the
    // hidden-layer architecture) is limited to the number of inputs, and
    // `numBias` to the network's one bias neuron.
    SigmoidWiring(unsigned numInput, unsigned numInternal, unsigned numOutput, unsigned numDirect,
                  unsigned numBias, bool fullyConnected, bool recurrent, bool recurrentOnlyOutput);

    // True when the slot from neuron `from` to neuron `to` exists.
    bool Allows(unsigned from, unsigned to) const;
    unsigned GetNumPost() const; // N
    unsigned GetNumPre() const;  // N + I + B
    unsigned GetNumDirect() const;
    unsigned GetNumBias() const;
    // Number of slots that exist.
    unsigned long CountSlots() const;

private:
    unsigned mNumInput;
    unsigned mNumInternal;
    unsigned mNumOutput;
    unsigned mNumDirect;
    unsigned mNumBias;
    bool mFullyConnected;
    bool mRecurrent;
    bool mRecurrentOnlyOutput;
};

#endif
