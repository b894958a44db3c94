/*
 * Maps the bits of a genome to parameter records, using one ordered description list per scope.
 * Adding a parameter appends to its list and adds its bits to that scope's block size; the block
 * sizes with the neuron and synapse counts then give the total length and the start of each block.
 * The decode methods work out a start position and pass it to DecodeParameters, which checks the
 * range and builds the records; the object forms hand them to SetParameters. Positions are
 * recomputed on each call, so changing counts or bit sizes can change how existing genomes decode.
 */
#include "ga/genomelayout.h"

#include <cstring>

#include "ga/genome.h"
#include "nn/neuralnetwork.h"
#include "nn/neuron.h"
#include "nn/synapse.h"

namespace
{

// The description every invalid scope or index reads.
const GenomeLayout::ParamDesc DUMMY_DESC = {};

// Clearing all 20 bytes first keeps the last one 0, because strncpy adds no terminator when it
// fills its limit: a name of 25 characters keeps 19. A null name gives an empty one.
void CopyName(char* target, const char* name)
{
    std::memset(target, 0, GenomeLayout::MAX_NAME_LEN + 1);
    if (name)
        std::strncpy(target, name, GenomeLayout::MAX_NAME_LEN);
}

unsigned char CutEncodingSize(unsigned char size)
{
    return size > GenomeLayout::MAX_ENCODING_SIZE ? GenomeLayout::MAX_ENCODING_SIZE : size;
}

} // namespace

GenomeLayout::GenomeLayout(uint32_t numEvolvNeurons, uint32_t numEvolvSynapses)
    : mNetworkEncodingSize(0), mNeuronEncodingSize(0), mSynapseEncodingSize(0), mNumNeurons(numEvolvNeurons),
      mNumSynapses(numEvolvSynapses)
{
}

GenomeLayout::~GenomeLayout() = default;

void GenomeLayout::AddDigitalParam(ParamScope scope, int id, const char* name, unsigned char encodingSize,
                                   int defaultValue, int lowerBound)
{
    ParamDesc desc = {};
    desc.id = id;
    CopyName(desc.name, name);
    desc.encodingSize = encodingSize;
    desc.analog = false;
    desc.lowerDigitalBound = lowerBound;
    // Integers beyond 2^24 may be rounded here, since a float has 24 significant bits.
    desc.defaultValue = (float)defaultValue;
    AddParam(scope, desc);
}

void GenomeLayout::AddAnalogParam(ParamScope scope, int id, const char* name, unsigned char encodingSize,
                                  float defaultValue, float lowBound, float highBound)
{
    ParamDesc desc = {};
    desc.id = id;
    CopyName(desc.name, name);
    desc.encodingSize = encodingSize;
    desc.analog = true;
    desc.lowerAnalogBound = lowBound;
    desc.higherAnalogBound = highBound;
    desc.defaultValue = defaultValue;
    AddParam(scope, desc);
}

void GenomeLayout::ClearParameters()
{
    mNetworkParams.clear();
    mNeuronParams.clear();
    mSynapseParams.clear();
    mNetworkEncodingSize = 0;
    mNeuronEncodingSize = 0;
    mSynapseEncodingSize = 0;
}

// The casts come before the products, which could wrap in 32 bits. With 10 network bits, 3 neurons
// of 8 bits and 6 synapses of 4 bits the length is 10 + 24 + 24 = 58.
uint64_t GenomeLayout::GetGenomeLength()
{
    return (uint64_t)mNetworkEncodingSize + (uint64_t)mNumNeurons * mNeuronEncodingSize +
           (uint64_t)mNumSynapses * mSynapseEncodingSize;
}

void GenomeLayout::SetEvolvableNeuronNumber(uint32_t num)
{
    mNumNeurons = num;
}

void GenomeLayout::SetEvolvableSynapseNumber(uint32_t num)
{
    mNumSynapses = num;
}

unsigned GenomeLayout::GetParameterNumber(ParamScope scope)
{
    std::vector<ParamDesc>* list = List(scope);
    return list ? (unsigned)list->size() : 0;
}

bool GenomeLayout::GetParameterAnalog(ParamScope scope, unsigned index)
{
    return GetParameterDesc(scope, index).analog;
}

float GenomeLayout::GetAnalogParameterLowBound(ParamScope scope, unsigned index)
{
    return GetParameterDesc(scope, index).lowerAnalogBound;
}

// Bounds rescale decoded values without moving any bits. A low bound above the high one is
// accepted and makes the value fall as the integer rises.
void GenomeLayout::SetAnalogParameterLowBound(ParamScope scope, unsigned index, float bound)
{
    if (ParamDesc* desc = Desc(scope, index))
        desc->lowerAnalogBound = bound;
}

float GenomeLayout::GetAnalogParameterHighBound(ParamScope scope, unsigned index)
{
    return GetParameterDesc(scope, index).higherAnalogBound;
}

void GenomeLayout::SetAnalogParameterHighBound(ParamScope scope, unsigned index, float bound)
{
    if (ParamDesc* desc = Desc(scope, index))
        desc->higherAnalogBound = bound;
}

int GenomeLayout::GetDigitalParameterLowBound(ParamScope scope, unsigned index)
{
    return GetParameterDesc(scope, index).lowerDigitalBound;
}

void GenomeLayout::SetDigitalParameterLowBound(ParamScope scope, unsigned index, int bound)
{
    if (ParamDesc* desc = Desc(scope, index))
        desc->lowerDigitalBound = bound;
}

float GenomeLayout::GetParameterDefaultValue(ParamScope scope, unsigned index)
{
    return GetParameterDesc(scope, index).defaultValue;
}

void GenomeLayout::SetParameterDefaultValue(ParamScope scope, unsigned index, float value)
{
    if (ParamDesc* desc = Desc(scope, index))
        desc->defaultValue = value;
}

unsigned char GenomeLayout::GetParameterEncodingSize(ParamScope scope, unsigned index)
{
    return GetParameterDesc(scope, index).encodingSize;
}

void GenomeLayout::SetParameterEncodingSize(ParamScope scope, unsigned index, unsigned char size)
{
    ParamDesc* desc = Desc(scope, index);
    if (!desc)
        return;
    size = CutEncodingSize(size);
    // Not null, since Desc found the scope. Replacing 8 bits by 5 in a block of 12 gives 12 - 8 +
    // 5 = 9; with a stale total the blocks that follow would be read from the wrong position.
    uint32_t* total = EncodingSize(scope);
    *total = *total - desc->encodingSize + size;
    desc->encodingSize = size;
}

wxString GenomeLayout::GetParameterName(ParamScope scope, unsigned index)
{
    const char* name = GetParameterDesc(scope, index).name;
    wxString text = wxString::FromUTF8(name);
    // A name cut inside a multi-byte character is no valid UTF-8 any more.
    if (text.empty() && name[0] != '\0')
        text = wxString::From8BitData(name);
    return text;
}

void GenomeLayout::SetParameterName(ParamScope scope, unsigned index, const char* name)
{
    if (ParamDesc* desc = Desc(scope, index))
        CopyName(desc->name, name);
}

ParamID GenomeLayout::GetParameterID(ParamScope scope, unsigned index)
{
    return GetParameterDesc(scope, index).id;
}

void GenomeLayout::SetParameterID(ParamScope scope, unsigned index, ParamID id)
{
    if (ParamDesc* desc = Desc(scope, index))
        desc->id = id;
}

signed char GenomeLayout::DecodeNetworkParameters(Genome* genome, NeuralNetwork* network)
{
    std::vector<ParamRecord> params;
    signed char result = DecodeNetworkParameters(genome, params);
    if (result == 0 && network)
        network->SetParameters(params);
    return result;
}

signed char GenomeLayout::DecodeNetworkParameters(Genome* genome, std::vector<ParamRecord>& params)
{
    return DecodeParameters(genome, 0, 0, mNetworkParams, params);
}

signed char GenomeLayout::DecodeNeuronParameters(Genome* genome, uint32_t index, Neuron* neuron)
{
    std::vector<ParamRecord> params;
    signed char result = DecodeNeuronParameters(genome, index, params);
    if (result == 0 && neuron)
        neuron->SetParameters(params);
    return result;
}

signed char GenomeLayout::DecodeNeuronParameters(Genome* genome, uint32_t index, std::vector<ParamRecord>& params)
{
    // Returning 0 with nothing appended means the object form then calls SetParameters with an
    // empty list. Without the test the position would run on past the neuron blocks.
    if (index >= mNumNeurons)
        return 0;
    uint64_t pos = (uint64_t)mNetworkEncodingSize + (uint64_t)index * mNeuronEncodingSize;
    return DecodeParameters(genome, index, pos, mNeuronParams, params);
}

signed char GenomeLayout::DecodeSynapseParameters(Genome* genome, uint32_t index, Synapse* synapse)
{
    std::vector<ParamRecord> params;
    signed char result = DecodeSynapseParameters(genome, index, params);
    if (result == 0 && synapse)
        synapse->SetParameters(params);
    return result;
}

signed char GenomeLayout::DecodeSynapseParameters(Genome* genome, uint32_t index,
                                                  std::vector<ParamRecord>& params)
{
    if (index >= mNumSynapses)
        return 0;
    // With 10 network bits, 3 neurons of 8 bits and 4 bits per synapse, synapse 1 starts at 10 +
    // 24 + 4 = 38.
    uint64_t pos = (uint64_t)mNetworkEncodingSize + (uint64_t)mNumNeurons * mNeuronEncodingSize +
                   (uint64_t)index * mSynapseEncodingSize;
    return DecodeParameters(genome, index, pos, mSynapseParams, params);
}

void GenomeLayout::AddParam(ParamScope scope, const ParamDesc& paramDesc)
{
    std::vector<ParamDesc>* list = List(scope);
    if (!list)
        return;
    // The caller's description may lack a terminator or exceed the bit limit, so a copy is
    // corrected before it is stored; the block size must grow by the cut count.
    ParamDesc desc = paramDesc;
    desc.name[MAX_NAME_LEN] = '\0';
    desc.encodingSize = CutEncodingSize(desc.encodingSize);
    list->push_back(desc);
    *EncodingSize(scope) += desc.encodingSize;
}

signed char GenomeLayout::DecodeParameters(Genome* genome, uint32_t, uint64_t pos,
                                           std::vector<ParamDesc>& paramList, std::vector<ParamRecord>& params)
{
    // The whole block must lie inside the genome: positions are checked
    // wide, since a genome position is only 16 bits and a cut one would read
    // some other item's bits.
    uint64_t blockBits = 0;
    // Summed from the list itself, as paramList need not be one of the scope lists. A block
    // without bits needs no genome, so its defaults are delivered even when genome is null.
    for (const ParamDesc& desc : paramList)
        blockBits += desc.encodingSize;
    if (blockBits > 0 && (!genome || pos + blockBits > genome->GetLength()))
        return 1;

    for (const ParamDesc& desc : paramList)
    {
        ParamRecord record;
        record.id = desc.id;
        if (desc.encodingSize == 0)
        {
            // Used as stored: neither the digital lower bound nor the analog bounds apply to it.
            record.value = desc.defaultValue;
        }
        else
        {
            unsigned v = 0;
            // The block check above guarantees that pos fits 16 bits and that the field lies in
            // the genome, so the result code is not needed.
            genome->DecodeInt(v, (unsigned short)pos, desc.encodingSize);
            pos += desc.encodingSize;
            if (desc.analog)
            {
                // The largest integer maps to the high bound: 3 bits give scale 7, and v = 5
                // between -1 and 1 gives -1 + 2 * 5 / 7, about 0.43. Size 0 was handled above, so
                // the scale is at least 1.
                double scale = (double)((1ull << desc.encodingSize) - 1);
                double low = desc.lowerAnalogBound;
                double high = desc.higherAnalogBound;
                record.value = (float)(low + (high - low) * (double)v / scale);
            }
            else
            {
                // Summed in 64 bits: a large bound plus a large integer must
                // not overflow.
                record.value = (float)((int64_t)v + (int64_t)desc.lowerDigitalBound);
            }
        }
        params.push_back(record);
    }
    return 0;
}

// For a valid index the reference points into a scope's vector, so it must not be kept across
// AddParam or ClearParameters.
const GenomeLayout::ParamDesc& GenomeLayout::GetParameterDesc(ParamScope scope, unsigned index)
{
    const ParamDesc* desc = Desc(scope, index);
    return desc ? *desc : DUMMY_DESC;
}

uint32_t GenomeLayout::GetEvolvableNeuronNumber() const
{
    return mNumNeurons;
}

uint32_t GenomeLayout::GetEvolvableSynapseNumber() const
{
    return mNumSynapses;
}

uint32_t GenomeLayout::GetEncodingSize(ParamScope scope) const
{
    switch (scope)
    {
    case PARAM_NEURALNETWORK:
        return mNetworkEncodingSize;
    case PARAM_NEURON:
        return mNeuronEncodingSize;
    case PARAM_SYNAPSE:
        return mSynapseEncodingSize;
    }
    return 0;
}

// A longer genome passes too; the genes beyond the layout's length belong to no block.
bool GenomeLayout::FitsGenome(const Genome* genome)
{
    return genome && (uint64_t)genome->GetLength() >= GetGenomeLength();
}

// A value outside the enum falls through to null. AddParam tests only this result and then
// dereferences EncodingSize, so both methods must accept the same scopes.
std::vector<GenomeLayout::ParamDesc>* GenomeLayout::List(ParamScope scope)
{
    switch (scope)
    {
    case PARAM_NEURALNETWORK:
        return &mNetworkParams;
    case PARAM_NEURON:
        return &mNeuronParams;
    case PARAM_SYNAPSE:
        return &mSynapseParams;
    }
    return nullptr;
}

uint32_t* GenomeLayout::EncodingSize(ParamScope scope)
{
    switch (scope)
    {
    case PARAM_NEURALNETWORK:
        return &mNetworkEncodingSize;
    case PARAM_NEURON:
        return &mNeuronEncodingSize;
    case PARAM_SYNAPSE:
        return &mSynapseEncodingSize;
    }
    return nullptr;
}

GenomeLayout::ParamDesc* GenomeLayout::Desc(ParamScope scope, unsigned index)
{
    std::vector<ParamDesc>* list = List(scope);
    if (!list || index >= list->size())
        return nullptr;
    return &(*list)[index];
}
