#ifndef MORAVEL_NN_PICSIGMOID_PICSIGMNNFACTORY_H
#define MORAVEL_NN_PICSIGMOID_PICSIGMNNFACTORY_H

#include "nn/neuralnetworkfactory.h"

// Builds the extension board's sigmoid network (PicSigmNN). The genome holds
// 4 genes per byte of the board's 18-byte genome buffer, byte i from genes
// 4i ... 4i + 3: the first three the magnitude of the weight, least
// significant first, the fourth its sign (set = negative). Byte 9n + k is
// weight k of neuron n (from neurons 0 and 1, sensors 0 ... 5, the bias).
// The network has no settings of its own.
class PicSigmNNFactory : public NeuralNetworkFactory
{
public:
    static constexpr unsigned GENES_PER_WEIGHT = 4;
    static constexpr unsigned short GENOME_LENGTH = 72;
    static constexpr unsigned char NUM_INPUTS = 6;
    static constexpr unsigned char MAX_OUTPUTS = 2;

    explicit PicSigmNNFactory(INNContext* modelSettings);
    ~PicSigmNNFactory() override;

    // Nothing to read.
    void Load(XMLElement* element, XMLLoader* loader) override;
    // An empty "nn-pic-sigm" element.
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    virtual wxString GetShortXMLName();
    static wxString GetStaticXMLType();

    // Null, with the reason on the status line, when the experiment has
    // fewer than 6 inputs (the network reads 6) or more than 2 outputs, or
    // when the genome is shorter than 72 genes. Inputs beyond the sixth are
    // not read.
    NeuralNetwork* Create(Genome* genome) override;
    // 72; says on the status line when the experiment does not fit.
    unsigned short GetGenomeLength() override;
    unsigned short ConfigGenomeEncoding() override;
    void ConfigNeuralNetwork() override;
    NeuralNetworkType GetType() override;

    // Packs the first 72 genes of `genes` into the 18-byte genome buffer;
    // any non-zero gene counts as a one bit.
    static void PackGenome(const unsigned char* genes, unsigned char* buffer);

private:
    unsigned short mGenomeLength;
};

#endif
