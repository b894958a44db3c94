/*
 * Builds a board network from a genome, provided the experiment fits the board's fixed sensor and
 * output counts. Create checks the counts and the genome length first, then lets PackGenome turn
 * the genes into bits in a local buffer, which the new network copies. The length queries report a
 * misfit but still return the fixed length, so a misfit stops the build only in Create.
 */
#include "nn/picspiking/picnnfactory.h"

#include <cstring>
#include <memory>

#include "ga/genome.h"
#include "nn/inncontext.h"
#include "nn/picspiking/picnn.h"
#include "utils/statusline.h"
#include "utils/xml/xmlelement.h"

PicNNFactory::PicNNFactory(INNContext* modelSettings) : NeuralNetworkFactory(modelSettings)
{
}

PicNNFactory::~PicNNFactory() = default;

void PicNNFactory::Load(XMLElement*, XMLLoader*)
{
}

XMLElement* PicNNFactory::SaveSelf()
{
    return new XMLElement(GetXMLName());
}

wxString PicNNFactory::GetXMLName()
{
    return GetShortXMLName();
}

wxString PicNNFactory::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString PicNNFactory::GetStaticXMLType()
{
    return "nn-pic";
}

void PicNNFactory::PackGenome(const unsigned char* genes, unsigned char* buffer)
{
    // The caller must supply at least 328 readable genes and room for 41 bytes, since neither size
    // is checked here.
    std::memset(buffer, 0, PNN_GENOME_BUFFER_SIZE);
    unsigned char signs = 0;
    for (unsigned n = 0; n < 8; ++n)
    {
        const unsigned char* block = genes + n * GENES_PER_NEURON;
        // Neuron 0 takes the highest bit and neuron 7 the lowest, so excitatory neurons 0 and 2
        // give 0x80 | 0x20 = 0xA0. Any non-zero gene counts as set.
        if (block[0])
            signs |= (unsigned char)(0x80 >> n);
        unsigned char fromNeurons = 0;
        for (unsigned k = 0; k < 8; ++k)
            if (block[1 + k])
                fromNeurons |= (unsigned char)(0x80 >> k);
        // Sensor 0 goes to bit 31 and sensor 31 to bit 0, the order PaintArchitecture relies on
        // when it reads the wiring back.
        unsigned long fromSensors = 0;
        for (unsigned s = 0; s < 32; ++s)
            if (block[9 + s])
                fromSensors |= 1ul << (31 - s);
        // Byte 0 is kept for the signs, so neuron 2 starts at byte 11: one byte of neuron
        // connections, then four of sensor connections.
        unsigned char* slot = buffer + 1 + 5 * n;
        slot[0] = fromNeurons;
        // The low byte goes first: sensors 24 to 31 land in slot[1], sensors 0 to 7 in slot[4].
        for (unsigned b = 0; b < 4; ++b)
            slot[1 + b] = (unsigned char)(fromSensors >> (8 * b));
    }
    buffer[0] = signs;
}

NeuralNetwork* PicNNFactory::Create(Genome* genome)
{
    if (!genome || !mModelSettings)
        return nullptr;
    const unsigned inputs = mModelSettings->GetNumSensorNeurons();
    const unsigned outputs = mModelSettings->GetNumOutputNeurons();
    if (inputs != NUM_INPUTS)
    {
        StatusLine(wxString::Format("PicNNFactory - Can't build a network: the experiment has %u inputs, this "
                                    "network takes exactly %d.",
                                    inputs, (int)NUM_INPUTS));
        return nullptr;
    }
    if (outputs > MAX_OUTPUTS)
    {
        StatusLine(wxString::Format("PicNNFactory - Can't build a network: the experiment has %u outputs, this "
                                    "network has at most %d.",
                                    outputs, (int)MAX_OUTPUTS));
        return nullptr;
    }
    // PackGenome reads all 328 genes without a length check, so a shorter genome must be turned
    // away here. Genes beyond 328 are ignored.
    if (genome->GetLength() < GENOME_LENGTH)
    {
        StatusLine(wxString::Format("PicNNFactory - Can't build a network: the genome has %u genes, fewer than "
                                    "the %u it needs.",
                                    (unsigned)genome->GetLength(), (unsigned)GENOME_LENGTH));
        return nullptr;
    }
    // The narrowing cast loses nothing, as outputs is at most 8 by now. The caller owns the
    // returned network.
    std::unique_ptr<PicNN> network(new PicNN((unsigned char)outputs));
    unsigned char buffer[PNN_GENOME_BUFFER_SIZE];
    PackGenome(genome->GetDna(), buffer);
    network->SetEmbeddedGenomeBuffer(buffer);
    return network.release();
}

unsigned short PicNNFactory::GetGenomeLength()
{
    if (mModelSettings)
    {
        if (mModelSettings->GetNumSensorNeurons() != NUM_INPUTS)
            StatusLine("PicNNFactory - This particular NN has a fixed number of input which should be the same as "
                       "specified in experiment.");
        if (mModelSettings->GetNumOutputNeurons() > MAX_OUTPUTS)
            StatusLine("PicNNFactory - Max output neurons overflow");
    }
    return GENOME_LENGTH;
}

unsigned short PicNNFactory::ConfigGenomeEncoding()
{
    return GetGenomeLength();
}

void PicNNFactory::ConfigNeuralNetwork()
{
}

NeuralNetworkType PicNNFactory::GetType()
{
    return NN_PIC;
}
