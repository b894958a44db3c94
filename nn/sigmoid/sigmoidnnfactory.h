#ifndef MORAVEL_NN_SIGMOID_SIGMOIDNNFACTORY_H
#define MORAVEL_NN_SIGMOID_SIGMOIDNNFACTORY_H

#include <memory>

#include "nn/neuralnetworkfactory.h"

class SigmoidNN;
class SigmoidWiring;

// Builds sigmoid networks. Architectures: fully connected, one hidden layer,
// or one hidden layer with the first inputs also wired straight to the
// outputs; recurrence: all recurrent and lateral connections, lateral
// connections among the outputs only, or none. For every non-input neuron
// the genome holds its alpha and sign genes and then, for every synapse
// slot the architecture allows, an existence gene and the strength genes.
class SigmoidNNFactory : public NeuralNetworkFactory
{
public:
    // Genes per alpha or strength: a decoded field is a 32-bit integer
    // divided by 2^width, exact up to 31 genes.
    static constexpr unsigned char MAX_VALUE_BITS = 31;
    static constexpr unsigned char MAX_NUM_INTERNAL = 50;
    static constexpr unsigned char MAX_NUM_DIRECT = 50;
    static constexpr unsigned char MAX_STRENGTH_RANGE = 50;
    // Genome lengths are 16-bit numbers.
    static constexpr unsigned long MAX_GENOME_LENGTH = 65535;

    explicit SigmoidNNFactory(INNContext* modelSettings);
    ~SigmoidNNFactory() override;

    // Reads every attribute; a missing one, or one holding a value the
    // dialogs would refuse, keeps the current value with a status line
    // naming the attribute.
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    virtual wxString GetShortXMLName();
    static wxString GetStaticXMLType();

    // Null (with a status line) when there are no settings, when the
    // network would have more neurons than a network can hold, or when a
    // gene field lies beyond the end of the genome.
    // The network is built in the one recycled last when that has the
    // shape the settings give and the genome has no existence genes (which
    // would change the synapses); it is then the same as a new one.
    NeuralNetwork* Create(Genome* genome) override;
    // Keeps a sigmoid network for the next Create (one at a time).
    void Recycle(NeuralNetwork* network) override;
    // The genes the current settings need, shown on the status line. A
    // length beyond 16 bits or a network too large to build is refused:
    // 0, with a status line.
    unsigned short GetGenomeLength() override;
    // The four gene-count dialogs; returns the new genome length.
    unsigned short ConfigGenomeEncoding() override;
    // The architecture, recurrence, neuron-count and strength-range dialogs.
    void ConfigNeuralNetwork() override;
    NeuralNetworkType GetType() override;

    // Accessors. The setters ignore values the dialogs would refuse.
    unsigned char GetNumInternal() const;
    void SetNumInternal(unsigned char numInternal);
    unsigned char GetNumBias() const;
    void SetNumBias(unsigned char numBias);
    unsigned char GetNumInputDirectlyConnectedOutput() const;
    void SetNumInputDirectlyConnectedOutput(unsigned char numDirect);
    unsigned char GetStrengthRange() const;
    void SetStrengthRange(unsigned char range);
    bool GetFullyConnected() const;
    void SetFullyConnected(bool fullyConnected);
    bool GetRecurrent() const;
    void SetRecurrent(bool recurrent);
    bool GetRecurrentOnlyOutput() const;
    void SetRecurrentOnlyOutput(bool recurrentOnlyOutput);
    // index 0: alpha genes, 1: sign genes (0 or 1).
    unsigned char GetNeuronBits(unsigned index) const;
    void SetNeuronBits(unsigned index, unsigned char bits);
    // index 0: existence genes (0 or 1), 1: strength genes.
    unsigned char GetSynapseBits(unsigned index) const;
    void SetSynapseBits(unsigned index, unsigned char bits);

    // The genes the current settings need, in full width (0 without
    // settings).
    unsigned long GetFullGenomeLength();

protected:
    // The wiring of the current settings for `numInput` inputs and
    // `numOutput` outputs.
    SigmoidWiring MakeWiring(unsigned numInput, unsigned numOutput) const;
    // Largest accepted value of bit field `index` (0 or 1) of neurons or
    // synapses.
    static unsigned char MaxNeuronBits(unsigned index);
    static unsigned char MaxSynapseBits(unsigned index);

    // How DecodeInto ended.
    enum DecodeResult
    {
        DECODED,
        BAD_GENOME,  // a gene field beyond the genome (status line given)
        OTHER_SHAPE  // the reused network's synapses are not the wiring's
    };
    // Decodes `genome` into `net`. A new network (`reuse` false) gets its
    // synapses here; a renewed one must already hold the wiring's synapses,
    // each neuron's in the order they were made.
    DecodeResult DecodeInto(Genome* genome, SigmoidNN& net, const SigmoidWiring& wiring, bool reuse);

    unsigned char mNumInternal;
    unsigned char mNeuronBits[2];
    unsigned char mSynapseBits[2];
    unsigned char mNumBias;
    unsigned char mNumInputDirectlyConnectedOutput;
    unsigned char mStrengthRange;
    bool mIsFullyConnected;
    bool mIsRecurrent;
    bool mIsRecurrentOnlyOutput;
    // The network handed back last, for the next Create.
    std::unique_ptr<SigmoidNN> mSpare;
};

#endif
