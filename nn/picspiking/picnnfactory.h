#ifndef MORAVEL_NN_PICSPIKING_PICNNFACTORY_H
#define MORAVEL_NN_PICSPIKING_PICNNFACTORY_H

#include "nn/neuralnetworkfactory.h"

// Builds the extension board's spiking network (PicNN). The genome holds
// one block of 41 genes per neuron n = 0 ... 7: its sign (non-zero =
// excitatory), its connections from neurons 0 ... 7 and from sensors
// 0 ... 31 (non-zero = connected). The factory packs them into the board's
// 41-byte genome buffer. The network has no settings of its own.
class PicNNFactory : public NeuralNetworkFactory
{
public:
    static constexpr unsigned GENES_PER_NEURON = 1 + 8 + 32;
    static constexpr unsigned short GENOME_LENGTH = 8 * GENES_PER_NEURON;
    static constexpr unsigned char NUM_INPUTS = 32;
    static constexpr unsigned char MAX_OUTPUTS = 8;

    explicit PicNNFactory(INNContext* modelSettings);
    ~PicNNFactory() override;

    // Nothing to read.
    void Load(XMLElement* element, XMLLoader* loader) override;
    // An empty "nn-pic" element.
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    virtual wxString GetShortXMLName();
    static wxString GetStaticXMLType();

    // Null, with the reason on the status line, when the experiment does not
    // have exactly 32 inputs, has more than 8 outputs, or when the genome is
    // shorter than 328 genes.
    NeuralNetwork* Create(Genome* genome) override;
    // 328; says on the status line when the experiment does not fit.
    unsigned short GetGenomeLength() override;
    unsigned short ConfigGenomeEncoding() override;
    void ConfigNeuralNetwork() override;
    NeuralNetworkType GetType() override;

    // Packs the first 328 genes of `genes` into the 41-byte genome buffer.
    static void PackGenome(const unsigned char* genes, unsigned char* buffer);
};

#endif
