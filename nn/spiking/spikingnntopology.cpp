/*
 * Describes a spiking network as tables of neuron and synapse descriptors, which the constructor
 * fills. Neurons are laid out in contiguous groups, so that whole blocks of connections can be set
 * by start index and count. The synapse setup first lays down what all connection types share, the
 * converter links and the closed blocks, and then opens the blocks of the chosen type. Later calls
 * overwrite earlier ones, so their order matters.
 */
#include "nn/spiking/spikingnntopology.h"

// The base class gets H + 2 x O non-input neurons, since each output takes a spiking neuron and a
// converter. With H = 3, O = 2 and S = 4, the internal neurons are 0 to 2, outputs 3 and 4,
// converters 5 and 6, the bias receptor 7 and the sensors 8 to 10.
SpikingNNTopology::SpikingNNTopology(unsigned numInternal, unsigned numOutput, unsigned numSensor,
                                     NeuronType inputCoding, NeuronType outputCoding,
                                     SpikingNNTopologyType topoType)
    : NeuralNetworkTopology(numInternal + 2 * numOutput, numSensor),
      mNumInternal(numInternal),
      mNumOutput(numOutput),
      mNumAC(numOutput),
      mInputCoding(inputCoding),
      mOutputCoding(outputCoding),
      mTopologyType(topoType)
{
    // The qualified names spell out that a constructor runs this class's own versions: an override
    // in a derived class is not reached from here.
    SpikingNNTopology::SetupNeurons();
    SpikingNNTopology::SetupSynapses();
}

SpikingNNTopology::~SpikingNNTopology() = default;

unsigned SpikingNNTopology::GetOutputNumber()
{
    return mNumAC;
}

unsigned SpikingNNTopology::GetOutputNeuronIndex(unsigned i)
{
    return mNumInternal + mNumOutput + i;
}

unsigned SpikingNNTopology::GetInternalNumber()
{
    return mNumInternal;
}

unsigned SpikingNNTopology::GetInternalNeuronIndex(unsigned i)
{
    return i;
}

unsigned SpikingNNTopology::GetOutputSpikingNeuronIndex(unsigned k) const
{
    return mNumInternal + k;
}

NeuronType SpikingNNTopology::GetInputCoding() const
{
    return mInputCoding;
}

NeuronType SpikingNNTopology::GetOutputCoding() const
{
    return mOutputCoding;
}

SpikingNNTopologyType SpikingNNTopology::GetTopologyType() const
{
    return mTopologyType;
}

void SpikingNNTopology::SetupNeurons()
{
    const unsigned H = mNumInternal;
    const unsigned O = mNumOutput;
    // Internal and output neurons adjoin and are described alike, so one loop covers both.
    for (unsigned i = 0; i < H + O; ++i)
        SetNeuronInfo(i, NTYPE_SPIKING, EVOLVABILITY_EVOLVABLE, 0);
    // The coding chosen for the output becomes the neuron type of the converters, just as the
    // input coding becomes that of the receptors.
    for (unsigned k = 0; k < mNumAC; ++k)
        SetNeuronInfo(H + O + k, mOutputCoding, EVOLVABILITY_DEFAULT, 0);
    for (unsigned k = 0; k < mNumSensor; ++k)
        SetNeuronInfo(GetInputNeuronIndex(k), mInputCoding, EVOLVABILITY_DEFAULT, 0);
}

void SpikingNNTopology::SetupSynapses()
{
    const unsigned H = mNumInternal;
    const unsigned O = mNumOutput;
    const unsigned internal = 0;
    const unsigned outputs = H;
    const unsigned converters = H + O;
    const unsigned inputs = mNumNeuron; // the bias receptor first
    const unsigned numInputs = mNumSensor;
    const unsigned bias = inputs;
    // Without inputs there is no bias receptor either, and a count of 0 turns the bias calls below
    // into empty blocks.
    const unsigned numBias = numInputs > 0 ? 1 : 0;

    // Nothing reaches a converter but its own output neuron, and converters
    // and receptors send no spiking synapses.
    SetSynapsesInfo(internal, H, converters, O, STYPE_SPIKING, EVOLVABILITY_UNCONNECTED, 0);
    SetSynapsesInfo(inputs, numInputs, converters, O, STYPE_SPIKING, EVOLVABILITY_UNCONNECTED, 0);
    SetSynapsesInfo(converters, O, 0, mNumNeuron, STYPE_SPIKING, EVOLVABILITY_UNCONNECTED, 0);
    // Closes the receptors' connections to every non-input neuron; the cases below reopen those
    // that their type allows.
    SetSynapsesInfo(inputs, numInputs, 0, mNumNeuron, STYPE_SPIKING, EVOLVABILITY_UNCONNECTED, 0);
    // The whole block is closed first and then its diagonal opened. With H = 3 and O = 2, only 3
    // to 5 and 4 to 6 remain linked.
    SetSynapsesInfo(outputs, O, converters, O, STYPE_SPIKING_OUTPUT, EVOLVABILITY_UNCONNECTED, 0);
    for (unsigned k = 0; k < O; ++k)
        SetSynapseInfo(outputs + k, converters + k, STYPE_SPIKING_OUTPUT, EVOLVABILITY_DEFAULT, 0);

    const EvolvabilityType E = EVOLVABILITY_EVOLVABLE;
    const EvolvabilityType U = EVOLVABILITY_UNCONNECTED;
    switch (mTopologyType)
    {
    case SPTOPO_FULLY_CONNECTED:
    case SPTOPO_FULLY_CONNECTED_NO_RECURENT_OUTPUT:
        SetSynapsesInfo(internal, H + O, internal, H + O, STYPE_SPIKING, E, 0);
        SetSynapsesInfo(inputs, numInputs, internal, H + O, STYPE_SPIKING, E, 0);
        // Takes back the output-to-output block opened just above, each output's link to itself
        // included.
        if (mTopologyType == SPTOPO_FULLY_CONNECTED_NO_RECURENT_OUTPUT)
            SetSynapsesInfo(outputs, O, outputs, O, STYPE_SPIKING, U, 0);
        break;
    case SPTOPO_FEEDFORWARD_RECURENT:
    case SPTOPO_FEEDFORWARD:
        SetSynapsesInfo(inputs, numInputs, internal, H, STYPE_SPIKING, E, 0);
        SetSynapsesInfo(inputs, numInputs, outputs, O, STYPE_SPIKING, U, 0);
        // Has to follow the line before it, which closes all inputs to the outputs, the bias among
        // them. Swapped, the outputs would lose their bias.
        SetSynapsesInfo(bias, numBias, outputs, O, STYPE_SPIKING, E, 0);
        SetSynapsesInfo(internal, H, outputs, O, STYPE_SPIKING, E, 0);
        // Internal neurons hear only the inputs here, neither each other nor the outputs; the two
        // feedforward types differ in the links among the outputs.
        SetSynapsesInfo(internal, H + O, internal, H, STYPE_SPIKING, U, 0);
        SetSynapsesInfo(outputs, O, outputs, O, STYPE_SPIKING,
                        mTopologyType == SPTOPO_FEEDFORWARD_RECURENT ? E : U, 0);
        break;
    case SPTOPO_NO_DIRECT_CONNECT_NO_RECURENT:
    case SPTOPO_NO_DIRECT_CONNECT:
        // Both types let internal neurons feed each other and themselves. What sets them apart is
        // the output-to-output block at the end.
        SetSynapsesInfo(internal, H, internal, H + O, STYPE_SPIKING, E, 0);
        SetSynapsesInfo(inputs, numInputs, internal, H, STYPE_SPIKING, E, 0);
        SetSynapsesInfo(inputs, numInputs, outputs, O, STYPE_SPIKING, U, 0);
        SetSynapsesInfo(bias, numBias, outputs, O, STYPE_SPIKING, E, 0);
        if (mTopologyType == SPTOPO_NO_DIRECT_CONNECT)
            SetSynapsesInfo(outputs, O, outputs, O, STYPE_SPIKING, E, 0);
        break;
    }
}
