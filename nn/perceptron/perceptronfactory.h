#ifndef MORAVEL_NN_PERCEPTRON_PERCEPTRONFACTORY_H
#define MORAVEL_NN_PERCEPTRON_PERCEPTRONFACTORY_H

#include "nn/neuralnetworkfactory.h"

// Builds perceptrons whose weights are fixed-width integers of the genome:
// weight k takes genes k*b ... k*b+b-1 (b = bits per weight, least
// significant first), mapped onto -2.5 ... +2.5.
class PerceptronFactory : public NeuralNetworkFactory
{
public:
    static const unsigned char DEFAULT_WEIGHT_NUM_BITS = 6;
    static const unsigned char MIN_WEIGHT_NUM_BITS = 1;
    static const unsigned char MAX_WEIGHT_NUM_BITS = 16;
    // Genome lengths are 16-bit numbers.
    static const unsigned long MAX_GENOME_LENGTH = 65535;

    explicit PerceptronFactory(INNContext* modelSettings);
    ~PerceptronFactory() override;

    // Keeps the current bit count when the element or its attribute is
    // missing or holds a value outside 1 ... 16 (with a status line).
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    virtual wxString GetShortXMLName();
    static wxString GetStaticXMLType();

    // Null when there are no settings to ask, or when the genome is too
    // short for the weights.
    NeuralNetwork* Create(Genome* genome) override;
    // outputs * (inputs + 1) * bits per weight. A length that does not fit
    // 16 bits is refused: 0, with a status line.
    unsigned short GetGenomeLength() override;
    unsigned short ConfigGenomeEncoding() override;
    void ConfigNeuralNetwork() override;
    NeuralNetworkType GetType() override;

    unsigned char GetWeightNumBits() const;
    // Ignores a value outside 1 ... 16.
    void SetWeightNumBits(unsigned char bits);

    // The weight that `bits` genes with integer value `value` stand for.
    static float DecodeWeight(unsigned value, unsigned char bits);

protected:
    // The exact genome length the current settings need (0 without settings).
    unsigned long GetFullGenomeLength();

    unsigned char mWeightNumBits;
};

#endif
