/*
 * Turns genomes into perceptrons and manages the one setting this needs, the number of bits per
 * weight. The setting comes from Load, the dialog or SetWeightNumBits, which all refuse values out
 * of range, and SaveSelf writes it under the attribute that Load reads. GetGenomeLength derives
 * the genome size from it and the current input and output counts, and Create decodes by the same
 * layout. Changing the setting or the counts between the two changes which genes form a weight.
 */
#include "nn/perceptron/perceptronfactory.h"

#include <memory>

#include "ga/genome.h"
#include "nn/inncontext.h"
#include "nn/perceptron/perceptron.h"
#include "utils/prompt.h"
#include "utils/statusline.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

PerceptronFactory::PerceptronFactory(INNContext* modelSettings)
    : NeuralNetworkFactory(modelSettings), mWeightNumBits(DEFAULT_WEIGHT_NUM_BITS)
{
}

PerceptronFactory::~PerceptronFactory() = default;

void PerceptronFactory::Load(XMLElement* element, XMLLoader*)
{
    if (!element)
        return;
    long bits = mWeightNumBits;
    // Read wide, so that a value like 257 is not taken for its low byte.
    if (!element->ReadLong("weight_num_bits", bits))
    {
        XMLElement::ReportMissing(element, "weight_num_bits");
        return;
    }
    if (bits < MIN_WEIGHT_NUM_BITS || bits > MAX_WEIGHT_NUM_BITS)
    {
        StatusLine(wxString::Format("PerceptronFactory - Invalid value %ld for attribute weight_num_bits "
                                    "(an integer between 1 and 16), keeping %d.",
                                    bits, (int)mWeightNumBits));
        return;
    }
    mWeightNumBits = (unsigned char)bits;
}

XMLElement* PerceptronFactory::SaveSelf()
{
    XMLElement* element = new XMLElement(GetXMLName());
    element->AddAttribute(new XMLAttribute("weight_num_bits", mWeightNumBits));
    return element;
}

wxString PerceptronFactory::GetXMLName()
{
    return GetShortXMLName();
}

wxString PerceptronFactory::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString PerceptronFactory::GetStaticXMLType()
{
    return "nn-perceptron";
}

float PerceptronFactory::DecodeWeight(unsigned value, unsigned char bits)
{
    // The largest value of `bits` bits is the divisor, so both ends of -2.5 to 2.5 are reached: at
    // 8 bits 0 gives -2.5 and 255 gives 2.5, at 1 bit only these two exist. `bits` must be at
    // least 1, or the divisor would be 0.
    double steps = (double)((1ul << bits) - 1);
    return (float)(((double)value / steps - 0.5) * 5.0);
}

NeuralNetwork* PerceptronFactory::Create(Genome* genome)
{
    if (!genome || !mModelSettings)
        return nullptr;
    const unsigned inputs = mModelSettings->GetNumSensorNeurons();
    const unsigned char outputs = mModelSettings->GetNumOutputNeurons();
    // The extra 1 is the bias of each output: 8 inputs and 2 outputs need 2 * 9 = 18 weights.
    const unsigned long numWeights = (unsigned long)outputs * (inputs + 1);
    const unsigned long bits = mWeightNumBits;

    // The smart pointer frees the array on the early returns inside the loop.
    std::unique_ptr<float[]> weights(new float[numWeights]);
    // Weight k takes the genes from k * bits to (k + 1) * bits - 1, in the order Compute reads
    // them: input weights output by output, then the biases.
    for (unsigned long k = 0; k < numWeights; ++k)
    {
        // Checked wide: the positions of a too long encoding do not fit the
        // 16-bit positions of the genome and must not wrap around.
        if ((k + 1) * bits > genome->GetLength())
            return nullptr;
        unsigned value = 0;
        if (genome->DecodeInt(value, (unsigned short)(k * bits), (unsigned short)bits) != 0)
            return nullptr;
        weights[k] = DecodeWeight(value, mWeightNumBits);
    }

    Perceptron* perceptron = new Perceptron((unsigned char)inputs, outputs);
    perceptron->SetWeights(weights.release());
    return perceptron;
}

unsigned long PerceptronFactory::GetFullGenomeLength()
{
    if (!mModelSettings)
        return 0;
    unsigned long inputs = mModelSettings->GetNumSensorNeurons();
    unsigned long outputs = mModelSettings->GetNumOutputNeurons();
    // Kept in unsigned long so that GetGenomeLength sees an excessive length before narrowing it.
    // With 8 inputs, 2 outputs and 8 bits it is 2 * 9 * 8 = 144.
    return outputs * (inputs + 1) * mWeightNumBits;
}

unsigned short PerceptronFactory::GetGenomeLength()
{
    unsigned long length = GetFullGenomeLength();
    // Without this test the cast below would keep only the low 16 bits, and 65546 genes would be
    // reported as 10.
    if (length > MAX_GENOME_LENGTH)
    {
        StatusLine(wxString::Format("PerceptronFactory - The genome would need %lu genes, more than the "
                                    "maximum of %lu; use fewer bits per weight.",
                                    length, MAX_GENOME_LENGTH));
        return 0;
    }
    return (unsigned short)length;
}

unsigned short PerceptronFactory::ConfigGenomeEncoding()
{
    long answer = iGetNumberFromUser(
        "Enter the number of bits to be used for the encoding of one weight. (An integer between 1 and 16.)",
        "# of bits / weight:", "Configure genome encoding Perceptron", mWeightNumBits, MIN_WEIGHT_NUM_BITS,
        MAX_WEIGHT_NUM_BITS);
    // The dialog gives -1 when cancelled; anything outside the range is
    // not a usable answer either.
    if (answer >= MIN_WEIGHT_NUM_BITS && answer <= MAX_WEIGHT_NUM_BITS)
        mWeightNumBits = (unsigned char)answer;
    // After a cancelled dialog this is the length for the unchanged setting; it is 0 when the
    // encoding is too long or no settings are present.
    return GetGenomeLength();
}

void PerceptronFactory::ConfigNeuralNetwork()
{
}

NeuralNetworkType PerceptronFactory::GetType()
{
    return NN_PERCEPTRON;
}

unsigned char PerceptronFactory::GetWeightNumBits() const
{
    return mWeightNumBits;
}

void PerceptronFactory::SetWeightNumBits(unsigned char bits)
{
    // A value out of range is dropped silently and the previous one stays, which keeps the divisor
    // in DecodeWeight above 0.
    if (bits >= MIN_WEIGHT_NUM_BITS && bits <= MAX_WEIGHT_NUM_BITS)
        mWeightNumBits = bits;
}
