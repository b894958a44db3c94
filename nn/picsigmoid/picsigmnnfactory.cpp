/*
 * Turns a genome into a ready PicSigmNN and tells the workbench how long that genome must be.
 * Create checks the experiment and the genome, packs the genes into the board's byte format with
 * PackGenome and hands the bytes to the new network. The length is fixed by the board, so the
 * experiment's settings can cause messages or a refusal but never change it.
 */
#include "nn/picsigmoid/picsigmnnfactory.h"

#include <memory>

#include "ga/genome.h"
#include "nn/inncontext.h"
#include "nn/picsigmoid/picsigmnn.h"
#include "utils/statusline.h"
#include "utils/xml/xmlelement.h"

// 18 bytes * 4 genes = 72. PackGenome's loops run over the left-hand factors while Create checks
// against GENOME_LENGTH, so a mismatch would let the packing read past the checked genes.
static_assert(PicSigmNNFactory::GENOME_LENGTH == SNN_GENOME_BUFFER_SIZE * PicSigmNNFactory::GENES_PER_WEIGHT,
              "four genes for every byte of the board's genome buffer");

PicSigmNNFactory::PicSigmNNFactory(INNContext* modelSettings)
    : NeuralNetworkFactory(modelSettings), mGenomeLength(0)
{
}

PicSigmNNFactory::~PicSigmNNFactory() = default;

void PicSigmNNFactory::Load(XMLElement*, XMLLoader*)
{
}

XMLElement* PicSigmNNFactory::SaveSelf()
{
    return new XMLElement(GetXMLName());
}

wxString PicSigmNNFactory::GetXMLName()
{
    // Goes through the virtual short name, so a subclass that overrides GetShortXMLName also
    // changes the element SaveSelf writes.
    return GetShortXMLName();
}

wxString PicSigmNNFactory::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString PicSigmNNFactory::GetStaticXMLType()
{
    return "nn-pic-sigm";
}

void PicSigmNNFactory::PackGenome(const unsigned char* genes, unsigned char* buffer)
{
    for (unsigned i = 0; i < SNN_GENOME_BUFFER_SIZE; ++i)
    {
        unsigned char byte = 0;
        // Gene k sets bit k: genes 1, 1, 0, 1 give 1 + 2 + 8 = 11, which the board reads as weight
        // -3.
        for (unsigned k = 0; k < GENES_PER_WEIGHT; ++k)
            if (genes[GENES_PER_WEIGHT * i + k])
                byte |= (unsigned char)(1u << k);
        buffer[i] = byte;
    }
}

NeuralNetwork* PicSigmNNFactory::Create(Genome* genome)
{
    // This case returns null without a status line, unlike the refusals below.
    if (!genome || !mModelSettings)
        return nullptr;
    const unsigned inputs = mModelSettings->GetNumSensorNeurons();
    const unsigned outputs = mModelSettings->GetNumOutputNeurons();
    if (inputs < NUM_INPUTS)
    {
        StatusLine(wxString::Format("PicSigmNNFactory - Can't build a network: the experiment has %u inputs, this "
                                    "network reads %d.",
                                    inputs, (int)NUM_INPUTS));
        return nullptr;
    }
    // This check also makes the later cast of outputs to unsigned char lossless. Zero outputs pass
    // and leave both neurons internal.
    if (outputs > MAX_OUTPUTS)
    {
        StatusLine(wxString::Format("PicSigmNNFactory - Can't build a network: the experiment has %u outputs, this "
                                    "network has at most %d.",
                                    outputs, (int)MAX_OUTPUTS));
        return nullptr;
    }
    // PackGenome has no length parameter and reads all 72 genes, so the length must be checked
    // before it is called. Surplus genes are ignored.
    if (genome->GetLength() < GENOME_LENGTH)
    {
        StatusLine(wxString::Format("PicSigmNNFactory - Can't build a network: the genome has %u genes, fewer "
                                    "than the %u it needs.",
                                    (unsigned)genome->GetLength(), (unsigned)GENOME_LENGTH));
        return nullptr;
    }
    std::unique_ptr<PicSigmNN> network(new PicSigmNN((unsigned char)outputs));
    unsigned char buffer[SNN_GENOME_BUFFER_SIZE];
    PackGenome(genome->GetDna(), buffer);
    // The network copies the bytes, so the local buffer may go out of scope on return.
    network->SetEmbeddedGenomeBuffer(buffer);
    // Ownership passes to the caller.
    return network.release();
}

unsigned short PicSigmNNFactory::GetGenomeLength()
{
    if (mModelSettings)
    {
        // Any count other than 6 is reported here, whereas Create refuses only fewer than 6.
        // Neither message changes the returned length.
        if (mModelSettings->GetNumSensorNeurons() != NUM_INPUTS)
            StatusLine("PicSigmNNFactory - This particular NN has a fixed number of input which should be the same "
                       "as specified in experiment.");
        if (mModelSettings->GetNumOutputNeurons() > MAX_OUTPUTS)
            StatusLine("PicSigmNNFactory - Max output neurons overflow");
    }
    mGenomeLength = GENOME_LENGTH;
    return mGenomeLength;
}

unsigned short PicSigmNNFactory::ConfigGenomeEncoding()
{
    return GetGenomeLength();
}

void PicSigmNNFactory::ConfigNeuralNetwork()
{
}

NeuralNetworkType PicSigmNNFactory::GetType()
{
    return NN_PIC_SIGM;
}
