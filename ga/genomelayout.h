#ifndef MORAVEL_GA_GENOMELAYOUT_H
#define MORAVEL_GA_GENOMELAYOUT_H

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "nn/iparameterizable.h"

class Genome;
class NeuralNetwork;
class Neuron;
class Synapse;

// Which objects a layout parameter belongs to.
enum ParamScope
{
    PARAM_NEURALNETWORK = 0, // once per network
    PARAM_NEURON = 1,        // once per evolvable neuron
    PARAM_SYNAPSE = 2        // once per evolvable synapse
};

// How a bit-string genome is divided into the evolvable parameters of a
// network. The genome holds first the network block, then one block per
// evolvable neuron, then one block per evolvable synapse; within a block the
// parameters follow their order of addition, each taking its own number of
// consecutive bits (a parameter with 0 bits takes none and always has its
// default value).
class GenomeLayout
{
public:
    // Names hold at most this many characters (longer ones are cut).
    static constexpr unsigned MAX_NAME_LEN = 19;
    // The largest bit count of one parameter: the analog scale 2^n - 1 and
    // the decoded integer must fit 32 bits. Larger counts are cut to it.
    static constexpr unsigned char MAX_ENCODING_SIZE = 31;

    struct ParamDesc
    {
        ParamID id;                  // understood by the receiving object
        char name[MAX_NAME_LEN + 1]; // terminated
        unsigned char encodingSize;  // bits in the genome; 0: not evolved
        bool analog;                 // analog (bounds) or digital (lower bound)
        int32_t lowerDigitalBound;   // added to the decoded integer
        float lowerAnalogBound;      // value of all bits 0
        float higherAnalogBound;     // value of all bits 1
        float defaultValue;          // value when encodingSize is 0
    };

    GenomeLayout(uint32_t numEvolvNeurons, uint32_t numEvolvSynapses);
    virtual ~GenomeLayout();

    // Append a parameter to a scope (an invalid scope does nothing). The
    // digital default is stored as a float.
    virtual void AddDigitalParam(ParamScope scope, int id, const char* name, unsigned char encodingSize,
                                 int defaultValue, int lowerBound);
    virtual void AddAnalogParam(ParamScope scope, int id, const char* name, unsigned char encodingSize,
                                float defaultValue, float lowBound, float highBound);
    // Empties all three scopes.
    virtual void ClearParameters();

    // Network bits + neurons x neuron bits + synapses x synapse bits,
    // computed wide: it may exceed what a genome (16-bit length) can hold,
    // and the caller must then refuse it rather than cut it.
    virtual uint64_t GetGenomeLength();
    virtual void SetEvolvableNeuronNumber(uint32_t num);
    virtual void SetEvolvableSynapseNumber(uint32_t num);

    // Number of parameters of a scope; 0 for an invalid scope.
    virtual unsigned GetParameterNumber(ParamScope scope);

    // Per-parameter accessors. Getters of an invalid scope or index read the
    // all-zero dummy description; setters ignore them.
    virtual bool GetParameterAnalog(ParamScope scope, unsigned index);
    virtual float GetAnalogParameterLowBound(ParamScope scope, unsigned index);
    virtual void SetAnalogParameterLowBound(ParamScope scope, unsigned index, float bound);
    virtual float GetAnalogParameterHighBound(ParamScope scope, unsigned index);
    virtual void SetAnalogParameterHighBound(ParamScope scope, unsigned index, float bound);
    virtual int GetDigitalParameterLowBound(ParamScope scope, unsigned index);
    virtual void SetDigitalParameterLowBound(ParamScope scope, unsigned index, int bound);
    virtual float GetParameterDefaultValue(ParamScope scope, unsigned index);
    virtual void SetParameterDefaultValue(ParamScope scope, unsigned index, float value);
    virtual unsigned char GetParameterEncodingSize(ParamScope scope, unsigned index);
    // Keeps the scope's block size equal to the sum of its bit counts.
    virtual void SetParameterEncodingSize(ParamScope scope, unsigned index, unsigned char size);
    virtual wxString GetParameterName(ParamScope scope, unsigned index);
    virtual void SetParameterName(ParamScope scope, unsigned index, const char* name);
    virtual ParamID GetParameterID(ParamScope scope, unsigned index);
    virtual void SetParameterID(ParamScope scope, unsigned index, ParamID id);

    // Decoding. The record-list forms append one record per parameter of the
    // scope; neuron index >= the evolvable neuron count (synapse likewise)
    // appends nothing. The object forms decode into a fresh list and hand it
    // to the object's SetParameters. All return 0, or 1 when the genome is
    // missing or too short for the block: then nothing is appended or set.
    virtual signed char DecodeNetworkParameters(Genome* genome, NeuralNetwork* network);
    virtual signed char DecodeNetworkParameters(Genome* genome, std::vector<ParamRecord>& params);
    virtual signed char DecodeNeuronParameters(Genome* genome, uint32_t index, Neuron* neuron);
    virtual signed char DecodeNeuronParameters(Genome* genome, uint32_t index, std::vector<ParamRecord>& params);
    virtual signed char DecodeSynapseParameters(Genome* genome, uint32_t index, Synapse* synapse);
    virtual signed char DecodeSynapseParameters(Genome* genome, uint32_t index,
                                                std::vector<ParamRecord>& params);

    // Appends to a scope and adds its bits to the scope's block size; an
    // invalid scope does nothing. A name is cut and terminated, a bit count
    // above MAX_ENCODING_SIZE is cut to it.
    virtual void AddParam(ParamScope scope, const ParamDesc& paramDesc);
    // Decodes `paramList` from bit `pos` on (see the class comment); `index`
    // names the item for the caller's benefit only.
    virtual signed char DecodeParameters(Genome* genome, uint32_t index, uint64_t pos,
                                         std::vector<ParamDesc>& paramList, std::vector<ParamRecord>& params);
    // The description; the all-zero dummy for an invalid scope or index.
    virtual const ParamDesc& GetParameterDesc(ParamScope scope, unsigned index);

    uint32_t GetEvolvableNeuronNumber() const;
    uint32_t GetEvolvableSynapseNumber() const;
    // Bits of one block of the scope (0 for an invalid scope).
    uint32_t GetEncodingSize(ParamScope scope) const;
    // True when the genome holds at least GetGenomeLength() bits.
    bool FitsGenome(const Genome* genome);

protected:
    std::vector<ParamDesc>* List(ParamScope scope);
    uint32_t* EncodingSize(ParamScope scope);
    // Null for an invalid scope or index.
    ParamDesc* Desc(ParamScope scope, unsigned index);

    std::vector<ParamDesc> mNetworkParams;
    std::vector<ParamDesc> mNeuronParams;
    std::vector<ParamDesc> mSynapseParams;
    // Block sizes; wider than a genome length so that no sum can wrap.
    uint32_t mNetworkEncodingSize;
    uint32_t mNeuronEncodingSize;
    uint32_t mSynapseEncodingSize;
    uint32_t mNumNeurons;
    uint32_t mNumSynapses;
};

typedef GenomeLayout::ParamDesc ParamDesc;

#endif
