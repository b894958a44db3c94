/*
 * Turns a genome into a sigmoid network and works out how many genes the current settings call
 * for. Create and GetFullGenomeLength both take their wiring from MakeWiring, so decoding and
 * counting start from the same settings and have to agree on the gene layout. Create decodes into
 * the network that Recycle kept last when its shape fits, and otherwise builds a new one. A
 * changed setting can move the places where genes are read, so a genome suits the settings it was
 * sized for. Load and the setters drop out-of-range values and keep the current ones.
 */
#include "nn/sigmoid/sigmoidnnfactory.h"

#include <memory>
#include <typeinfo>

#include "ga/genome.h"
#include "nn/inncontext.h"
#include "nn/sigmoid/sigmoidnn.h"
#include "nn/sigmoid/sigmoidwiring.h"
#include "nn/synapse.h"
#include "utils/statusline.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

namespace
{
// Reads the integer attribute `name` into `field` when it lies in
// [min, max]; otherwise keeps `field` and says so on the status line.
void ReadRangedByte(XMLElement* element, const char* name, long min, long max, unsigned char& field)
{
    long value = field;
    // Read wide, so that a value like 257 is not taken for its low byte.
    if (!element->ReadLong(name, value))
    {
        XMLElement::ReportMissing(element, name);
        return;
    }
    // The test comes before the narrowing to a byte, so a refused value leaves the field
    // untouched: 50 is stored for num_internal, 51 keeps the old count.
    if (value < min || value > max)
    {
        StatusLine(wxString::Format("SigmoidNNFactory - Invalid value %ld for attribute %s (an integer between "
                                    "%ld and %ld), keeping %d.",
                                    value, name, min, max, (int)field));
        return;
    }
    field = (unsigned char)value;
}

void ReadFlag(XMLElement* element, const char* name, bool& field)
{
    if (!element->ReadBool(name, field))
        XMLElement::ReportMissing(element, name);
}
}

// The defaults give no internal neurons, no alpha, sign or existence genes, and four strength
// genes per synapse slot. With the range of 4 those four genes give strengths from -4 to 3.5 in
// steps of 0.5.
SigmoidNNFactory::SigmoidNNFactory(INNContext* modelSettings)
    : NeuralNetworkFactory(modelSettings), mNumInternal(0), mNeuronBits{0, 0}, mSynapseBits{0, 4}, mNumBias(1),
      mNumInputDirectlyConnectedOutput(0), mStrengthRange(4), mIsFullyConnected(true), mIsRecurrent(true),
      mIsRecurrentOnlyOutput(false)
{
}

// Defined here, where SigmoidNN is a complete type: the header only declares it, and the
// unique_ptr in mSpare needs the full class to delete it.
SigmoidNNFactory::~SigmoidNNFactory() = default;

// --- settings ---

void SigmoidNNFactory::Load(XMLElement* element, XMLLoader*)
{
    // Without an element the settings stay as they are. Otherwise each attribute is judged by
    // itself, so a refused one does not stop the later ones from being read.
    if (!element)
        return;
    ReadRangedByte(element, "num_internal", 0, MAX_NUM_INTERNAL, mNumInternal);
    ReadRangedByte(element, "num_bias", 0, 1, mNumBias);
    ReadRangedByte(element, "num_input_directly_connected_output", 0, MAX_NUM_DIRECT,
                   mNumInputDirectlyConnectedOutput);
    // The lower bound is 1 because decoded strengths are scaled by the range; a range of 0 would
    // turn them all into 0.
    ReadRangedByte(element, "strength_range", 1, MAX_STRENGTH_RANGE, mStrengthRange);
    ReadFlag(element, "fully_connected", mIsFullyConnected);
    ReadFlag(element, "recurrent", mIsRecurrent);
    ReadFlag(element, "recurrent_only_output", mIsRecurrentOnlyOutput);
    ReadRangedByte(element, "neuron_bits_num", 0, MaxNeuronBits(0), mNeuronBits[0]);
    ReadRangedByte(element, "neuron_bits_sign", 0, MaxNeuronBits(1), mNeuronBits[1]);
    ReadRangedByte(element, "synapse_bits_num", 0, MaxSynapseBits(0), mSynapseBits[0]);
    ReadRangedByte(element, "synapse_bits_sign", 0, MaxSynapseBits(1), mSynapseBits[1]);
}

XMLElement* SigmoidNNFactory::SaveSelf()
{
    // The attribute names must match those in Load, or a saved setting is reported missing on
    // loading and the current value stays. Flags are written as 0 or 1.
    XMLElement* element = new XMLElement(GetXMLName());
    element->AddAttribute(new XMLAttribute("num_internal", mNumInternal));
    element->AddAttribute(new XMLAttribute("num_bias", mNumBias));
    element->AddAttribute(new XMLAttribute("num_input_directly_connected_output", mNumInputDirectlyConnectedOutput));
    element->AddAttribute(new XMLAttribute("strength_range", mStrengthRange));
    element->AddAttribute(new XMLAttribute("fully_connected", (int)mIsFullyConnected));
    element->AddAttribute(new XMLAttribute("recurrent", (int)mIsRecurrent));
    element->AddAttribute(new XMLAttribute("recurrent_only_output", (int)mIsRecurrentOnlyOutput));
    element->AddAttribute(new XMLAttribute("neuron_bits_num", mNeuronBits[0]));
    element->AddAttribute(new XMLAttribute("neuron_bits_sign", mNeuronBits[1]));
    element->AddAttribute(new XMLAttribute("synapse_bits_num", mSynapseBits[0]));
    element->AddAttribute(new XMLAttribute("synapse_bits_sign", mSynapseBits[1]));
    return element;
}

wxString SigmoidNNFactory::GetXMLName()
{
    // Goes through the virtual GetShortXMLName, so a subclass that overrides that one also changes
    // the element name SaveSelf writes.
    return GetShortXMLName();
}

wxString SigmoidNNFactory::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString SigmoidNNFactory::GetStaticXMLType()
{
    return "nn-sigmoid";
}

// --- decoding ---

SigmoidWiring SigmoidNNFactory::MakeWiring(unsigned numInput, unsigned numOutput) const
{
    return SigmoidWiring(numInput, mNumInternal, numOutput, mNumInputDirectlyConnectedOutput, mNumBias,
                         mIsFullyConnected, mIsRecurrent, mIsRecurrentOnlyOutput);
}

NeuralNetwork* SigmoidNNFactory::Create(Genome* genome)
{
    // These refusals, and the one for too many neurons, come before mSpare is moved out, so a kept
    // network survives them.
    if (!genome || !mModelSettings)
        return nullptr;
    const unsigned inputs = mModelSettings->GetNumSensorNeurons();
    const unsigned outputs = mModelSettings->GetNumOutputNeurons();
    if (!SigmoidNN::Fits(inputs, mNumInternal, outputs))
    {
        StatusLine(wxString::Format("SigmoidNNFactory - %u inputs, %u internal and %u output neurons are more "
                                    "than a network can hold.",
                                    inputs, (unsigned)mNumInternal, outputs));
        return nullptr;
    }

    const SigmoidWiring wiring = MakeWiring(inputs, outputs);
    // Building a network allocates every neuron and synapse; a generation
    // builds one per individual, all of one shape, so the last one is
    // decoded into again when it can be.
    std::unique_ptr<SigmoidNN> spare(std::move(mSpare));
    // Existence genes rule out reuse because an absent synapse is not created at all, so two
    // genomes can give different synapse sets. The bias, direct-input and recurrence settings are
    // not compared here; DecodeInto finds such differences by checking the synapses themselves.
    if (spare && mSynapseBits[0] == 0 && spare->GetNumInput() == inputs && spare->GetNumInternal() == mNumInternal &&
        spare->GetNumOutput() == outputs && spare->GetStrengthRange() == mStrengthRange)
    {
        // Must come before decoding: settings without genes, such as the sign when there is no
        // sign gene, would otherwise carry over from the previous genome.
        spare->Renew();
        const DecodeResult result = DecodeInto(genome, *spare, wiring, true);
        if (result == DECODED)
            return spare.release();
        // The same genome would run out of genes in a new network too, so there is no second
        // attempt. The spare is freed on return.
        if (result == BAD_GENOME)
            return nullptr;
    }
    // After OTHER_SHAPE the spare may be partly decoded, so it is dropped, and decoding starts
    // again from gene 0 in a new network.
    spare.reset();

    std::unique_ptr<SigmoidNN> net(
        new SigmoidNN((unsigned char)inputs, mNumInternal, (unsigned char)outputs, mStrengthRange));
    // On failure the unique_ptr frees the partly decoded network; on success the caller takes
    // ownership.
    return DecodeInto(genome, *net, wiring, false) == DECODED ? net.release() : nullptr;
}

// Takes ownership in both branches: the network is either kept, replacing and deleting the one
// kept before, or deleted at once. The null test must come first because typeid on a dereferenced
// null pointer throws.
void SigmoidNNFactory::Recycle(NeuralNetwork* network)
{
    // Only a network of exactly this class can be renewed.
    if (network && typeid(*network) == typeid(SigmoidNN))
        mSpare.reset(static_cast<SigmoidNN*>(network));
    else
        delete network;
}

// Walks the genome once, neuron by neuron, with position as the next unread gene. With 3 alpha
// genes, 1 sign gene, 1 existence gene and 4 strength genes, a neuron with two allowed slots takes
// 14 genes: alpha 0-2, sign 3, first slot 4-8, second slot 9-13; the next neuron starts at 14.
// GetFullGenomeLength must count the same way, so a field added here has to be added there.
SigmoidNNFactory::DecodeResult SigmoidNNFactory::DecodeInto(Genome* genome, SigmoidNN& net,
                                                            const SigmoidWiring& wiring, bool reuse)
{
    // Positions are counted in full width and every field, read or
    // skipped, must lie within the genome.
    const unsigned long length = genome->GetLength();
    const unsigned long alphaBits = mNeuronBits[0];
    const bool signGene = mNeuronBits[1] > 0;
    const bool existenceGene = mSynapseBits[0] > 0;
    const unsigned long strengthBits = mSynapseBits[1];
    const float range = mStrengthRange;
    unsigned long position = 0;

    for (unsigned r = 0; r < wiring.GetNumPost(); ++r)
    {
        SigmoidNeuron* neuron = net.GetSigmoidNeuron(r);
        if (!neuron)
            return OTHER_SHAPE;
        if (alphaBits > 0)
        {
            float alpha = 0.0f;
            // The bounds test stands before the call, so the positions are narrowed to 16 bits
            // only for a field that lies inside the genome.
            if (position + alphaBits > length ||
                genome->DecodeFloat(alpha, (unsigned short)position, (unsigned short)alphaBits) != 0)
            {
                StatusLine("SigmoidNNFactory - Error while trying to decode the alpha parameter of a neuron.");
                return BAD_GENOME;
            }
            neuron->SetAlpha(alpha);
            position += alphaBits;
        }
        if (signGene)
        {
            if (position + 1 > length)
            {
                StatusLine("SigmoidNNFactory - Error while trying to decode the sign of a neuron.");
                return BAD_GENOME;
            }
            if (genome->GetValue((unsigned short)position) != 0)
                neuron->SetInhibitory();
            position += 1;
        }
        // A renewed neuron's synapses, in the order the wiring made them.
        const SynapseArray& incoming = neuron->GetIncoming();
        // Counts the existing synapses matched so far when reusing. It moves on only for allowed
        // slots, so it stays in step with the wiring.
        size_t next = 0;
        for (unsigned f = 0; f < wiring.GetNumPre(); ++f)
        {
            if (!wiring.Allows(f, r))
                continue;
            if (existenceGene)
            {
                if (position + 1 > length)
                {
                    StatusLine("SigmoidNNFactory - Error while trying to decode the existence of a synapse.");
                    return BAD_GENOME;
                }
                const bool exists = genome->GetValue((unsigned short)position) != 0;
                position += 1;
                if (!exists)
                {
                    // The strength genes of an absent synapse are skipped, so
                    // the later genes keep their places.
                    if (position + strengthBits > length)
                    {
                        StatusLine("SigmoidNNFactory - Error while trying to decode synapse strength.");
                        return BAD_GENOME;
                    }
                    position += strengthBits;
                    continue;
                }
            }
            // A new network gets a synapse made for the slot. A reused one must have its next
            // synapse coming from this same input neuron; another sender or a list that ends early
            // means the wiring has changed.
            Synapse* synapse = nullptr;
            if (!reuse)
                synapse = new Synapse(net.GetNeuron((unsigned char)f), neuron, range);
            else if (next < incoming.size() && incoming[next]->GetPreNeuron() == net.GetNeuron((unsigned char)f))
                synapse = incoming[next++];
            else
                return OTHER_SHAPE;
            // Without strength genes the synapse keeps the range as its strength, given to the
            // constructor above or put back by Renew.
            if (strengthBits > 0)
            {
                float x = 0.0f;
                if (position + strengthBits > length ||
                    genome->DecodeFloat(x, (unsigned short)position, (unsigned short)strengthBits) != 0)
                {
                    StatusLine("SigmoidNNFactory - Error while trying to decode synapse strength.");
                    return BAD_GENOME;
                }
                // Maps x from [0, 1) to [-range, range). With four genes and range 4, x = 0 gives
                // -4, 8/16 gives 0 and 15/16 gives 3.5, so +range itself is not reached.
                synapse->SetStrength((x - 0.5f) * range * 2.0f);
                position += strengthBits;
            }
        }
        // Synapses left over mean the spare was wired more densely than the settings now allow,
        // for example three incoming where the wiring gives two. Accepting it would leave a
        // synapse the genome does not describe.
        if (reuse && next != incoming.size())
            return OTHER_SHAPE;
    }
    return DECODED;
}

unsigned long SigmoidNNFactory::GetFullGenomeLength()
{
    if (!mModelSettings)
        return 0;
    const SigmoidWiring wiring = MakeWiring(mModelSettings->GetNumSensorNeurons(),
                                            mModelSettings->GetNumOutputNeurons());
    const unsigned long I = mModelSettings->GetNumSensorNeurons();
    const unsigned long O = mModelSettings->GetNumOutputNeurons();
    const unsigned long H = mNumInternal;
    const unsigned long N = H + O;
    // Taken from the wiring rather than from the settings, so that the count uses the numbers the
    // wiring works with. The subtraction I - D below is unsigned and needs D to be at most I.
    const unsigned long D = wiring.GetNumDirect();
    const unsigned long B = wiring.GetNumBias();
    const unsigned long n = (unsigned long)mNeuronBits[0] + mNeuronBits[1];
    const unsigned long s = (unsigned long)mSynapseBits[0] + mSynapseBits[1];

    // Counts sender and receiver pairs. In the hidden-layer case internal neurons listen to each
    // other, the inputs that are not direct and the bias; outputs listen to the direct inputs, all
    // non-input neurons and the bias. With I = 3, O = 2, H = 4, D = 1 and B = 1 that is 4 * 7 + 2
    // * 8 = 44.
    unsigned long slots;
    if (mIsFullyConnected)
        slots = N * (N + I + B);
    else
        slots = H * (H + I - D + B) + O * (D + N + B);
    // Takes away the links within the internal group, self-links included, and without output
    // recurrence those within the output group too. The 44 slots above become 28 or 24.
    if (!mIsRecurrent)
        slots -= mIsRecurrentOnlyOutput ? H * H : H * H + O * O;
    // With the default four genes per slot and none per neuron, 44 slots need 176 genes.
    return n * N + s * slots;
}

unsigned short SigmoidNNFactory::GetGenomeLength()
{
    if (!mModelSettings)
        return 0;
    const unsigned inputs = mModelSettings->GetNumSensorNeurons();
    const unsigned outputs = mModelSettings->GetNumOutputNeurons();
    if (!SigmoidNN::Fits(inputs, mNumInternal, outputs))
    {
        StatusLine(wxString::Format("SigmoidNNFactory - %u inputs, %u internal and %u output neurons are more "
                                    "than a network can hold; use fewer internal neurons.",
                                    inputs, (unsigned)mNumInternal, outputs));
        return 0;
    }
    const unsigned long length = GetFullGenomeLength();
    // Checked in full width, since narrowing first would turn 65540 genes into 4.
    if (length > MAX_GENOME_LENGTH)
    {
        StatusLine(wxString::Format("SigmoidNNFactory - The genome would need %lu genes, more than the maximum "
                                    "of %lu; use fewer genes or neurons.",
                                    length, MAX_GENOME_LENGTH));
        return 0;
    }
    StatusLine(wxString::Format("Genome length is %d.", (int)length));
    return (unsigned short)length;
}

NeuralNetworkType SigmoidNNFactory::GetType()
{
    return NN_SIGMOID;
}

// --- accessors ---

unsigned char SigmoidNNFactory::MaxNeuronBits(unsigned index)
{
    // The two index orders differ: for neurons the multi-gene value (alpha) is field 0 and the
    // flag is field 1, while for synapses the flag (existence) is field 0 and the value (strength)
    // is field 1.
    return index == 0 ? MAX_VALUE_BITS : 1;
}

unsigned char SigmoidNNFactory::MaxSynapseBits(unsigned index)
{
    return index == 0 ? 1 : MAX_VALUE_BITS;
}

unsigned char SigmoidNNFactory::GetNumInternal() const
{
    return mNumInternal;
}

void SigmoidNNFactory::SetNumInternal(unsigned char numInternal)
{
    if (numInternal <= MAX_NUM_INTERNAL)
        mNumInternal = numInternal;
}

unsigned char SigmoidNNFactory::GetNumBias() const
{
    return mNumBias;
}

void SigmoidNNFactory::SetNumBias(unsigned char numBias)
{
    if (numBias <= 1)
        mNumBias = numBias;
}

unsigned char SigmoidNNFactory::GetNumInputDirectlyConnectedOutput() const
{
    return mNumInputDirectlyConnectedOutput;
}

void SigmoidNNFactory::SetNumInputDirectlyConnectedOutput(unsigned char numDirect)
{
    if (numDirect <= MAX_NUM_DIRECT)
        mNumInputDirectlyConnectedOutput = numDirect;
}

unsigned char SigmoidNNFactory::GetStrengthRange() const
{
    return mStrengthRange;
}

void SigmoidNNFactory::SetStrengthRange(unsigned char range)
{
    if (range >= 1 && range <= MAX_STRENGTH_RANGE)
        mStrengthRange = range;
}

bool SigmoidNNFactory::GetFullyConnected() const
{
    return mIsFullyConnected;
}

void SigmoidNNFactory::SetFullyConnected(bool fullyConnected)
{
    mIsFullyConnected = fullyConnected;
}

bool SigmoidNNFactory::GetRecurrent() const
{
    return mIsRecurrent;
}

void SigmoidNNFactory::SetRecurrent(bool recurrent)
{
    mIsRecurrent = recurrent;
}

bool SigmoidNNFactory::GetRecurrentOnlyOutput() const
{
    return mIsRecurrentOnlyOutput;
}

void SigmoidNNFactory::SetRecurrentOnlyOutput(bool recurrentOnlyOutput)
{
    mIsRecurrentOnlyOutput = recurrentOnlyOutput;
}

unsigned char SigmoidNNFactory::GetNeuronBits(unsigned index) const
{
    // An index beyond the two fields reads as 0 genes, and the setter ignores it.
    return index < 2 ? mNeuronBits[index] : 0;
}

void SigmoidNNFactory::SetNeuronBits(unsigned index, unsigned char bits)
{
    if (index < 2 && bits <= MaxNeuronBits(index))
        mNeuronBits[index] = bits;
}

unsigned char SigmoidNNFactory::GetSynapseBits(unsigned index) const
{
    return index < 2 ? mSynapseBits[index] : 0;
}

void SigmoidNNFactory::SetSynapseBits(unsigned index, unsigned char bits)
{
    if (index < 2 && bits <= MaxSynapseBits(index))
        mSynapseBits[index] = bits;
}
