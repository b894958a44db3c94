// The genome layout: where each scope's blocks lie in the genome, how bits
// decode into digital and analog values, the bookkeeping of bit counts, and
// genomes too short for the layout.
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ga/genome.h"
#include "ga/genomelayout.h"
#include "genomehelpers.h"
#include "nn/neuron.h"
#include "nn/paramids.h"
#include "nn/synapse.h"

namespace
{

// ID_A serves in the network, neuron and synapse scopes of one layout below, so an id has to tell
// parameters apart within its own scope and no further.
const int ID_A = 7;
const int ID_B = 8;

// The first character becomes bit 0, and the decoder takes the lowest position of a parameter as
// its least significant bit, so "100" read as a 3-bit number is 1 and "001" is 4. The returned
// pointer owns the genome that the helper allocates.
std::unique_ptr<Genome> Bits(const std::string& bits)
{
    return std::unique_ptr<Genome>(GenomeFromBits(bits));
}

// A null data pointer stands for a genome with no initial bits given; the tests rely on each
// position then reading 0. The length is narrowed to 16 bits, so it must not exceed 65535: 65536
// would turn into 0.
std::unique_ptr<Genome> Zeros(unsigned length)
{
    return std::unique_ptr<Genome>(new Genome((unsigned short)length, nullptr, 0, 0));
}

// The position is narrowed to 16 bits like the length and has to lie below it.
std::unique_ptr<Genome> OneBitSet(unsigned length, unsigned position)
{
    std::unique_ptr<Genome> g = Zeros(length);
    g->SetValue((unsigned short)position, 1);
    return g;
}

// The layout of the example: neuron "Sign" (digital, 1 bit) and "Threshold"
// (analog, no bits, 0.5), synapse "Existence" (digital, 1 bit); 5 neurons
// and 20 synapses.
std::unique_ptr<GenomeLayout> ExampleLayout()
{
    auto layout = std::make_unique<GenomeLayout>(5, 20);
    // After the name come the bit count, the default and the lower bound. An analog parameter
    // takes the bit count, the default, the low bound and the high bound, so the third number
    // means a lower bound in both calls but the types differ.
    layout->AddDigitalParam(PARAM_NEURON, PARAMID_NEURON_SIGN, "Sign", 1, 1, 0);
    // With no bits this parameter takes no room in the genome, yet it still yields a record on
    // decoding. A neuron therefore has two records but a single bit.
    layout->AddAnalogParam(PARAM_NEURON, PARAMID_NEURON_THRESHOLD, "Threshold", 0, 0.5f, 0.0f, 2.0f);
    layout->AddDigitalParam(PARAM_SYNAPSE, PARAMID_SYNAPSE_EXISTENCE, "Existence", 1, 1, 0);
    return layout;
}

// Walks one set bit through the whole genome and decodes all 25 items each time. If two items
// shared a bit, or a block were off by one, some item would read 1 for a bit that is not its own.
TEST(GenomeLayoutTest, ExampleLayoutPlacesEachItemsBitsInOrder)
{
    auto layout = ExampleLayout();
    ASSERT_EQ(25u, layout->GetGenomeLength());
    // With exactly one bit set, exactly the item owning it reads 1: neuron
    // i's sign is bit i, synapse j's existence bit 5 + j.
    for (unsigned bit = 0; bit < 25; ++bit)
    {
        auto genome = OneBitSet(25, bit);
        for (uint32_t i = 0; i < 5; ++i)
        {
            // A fresh vector for each item keeps the size check and the indices below about this
            // item alone.
            std::vector<ParamRecord> params;
            ASSERT_EQ(0, layout->DecodeNeuronParameters(genome.get(), i, params));
            ASSERT_EQ(2u, params.size());
            EXPECT_EQ(PARAMID_NEURON_SIGN, params[0].id);
            EXPECT_EQ(bit == i ? 1.0f : 0.0f, params[0].value) << "bit " << bit << " neuron " << i;
            // Records come in the order in which the parameters were added, whether or not they
            // have bits, so the threshold is second and keeps its default of 0.5 wherever the set
            // bit lies.
            EXPECT_EQ(PARAMID_NEURON_THRESHOLD, params[1].id);
            EXPECT_EQ(0.5f, params[1].value);
        }
        for (uint32_t j = 0; j < 20; ++j)
        {
            std::vector<ParamRecord> params;
            ASSERT_EQ(0, layout->DecodeSynapseParameters(genome.get(), j, params));
            ASSERT_EQ(1u, params.size());
            EXPECT_EQ(PARAMID_SYNAPSE_EXISTENCE, params[0].id);
            EXPECT_EQ(bit == 5 + j ? 1.0f : 0.0f, params[0].value) << "bit " << bit << " synapse " << j;
        }
    }
}

// Gives the scopes different sizes and values, so that a swapped order of blocks shows up as a
// wrong number. All of a neuron's parameters lie together before the next neuron starts; they are
// not grouped by parameter.
TEST(GenomeLayoutTest, NetworkBlockComesFirstThenNeuronsThenSynapses)
{
    GenomeLayout layout(2, 2);
    layout.AddDigitalParam(PARAM_NEURALNETWORK, ID_A, "net", 3, 0, 0);
    layout.AddDigitalParam(PARAM_NEURON, ID_A, "n1", 2, 0, 0);
    // Placed between two parameters that have bits: it must fill record 1 without moving the bit
    // of "n2", which stays the third of the neuron's block and becomes record 2.
    layout.AddAnalogParam(PARAM_NEURON, ID_B, "unused", 0, 9.0f, 0.0f, 1.0f);
    layout.AddDigitalParam(PARAM_NEURON, ID_B, "n2", 1, 0, 0);
    layout.AddDigitalParam(PARAM_SYNAPSE, ID_A, "s", 2, 0, 0);
    ASSERT_EQ(3u + 2 * 3 + 2 * 2, layout.GetGenomeLength());
    // net = 0b101 (LSB first: 1,0,1) | n0: 3, n2 1 | n1: 2, n2 0 | s0 1 | s1 2
    auto g = Bits("101" "111" "010" "10" "01");
    std::vector<ParamRecord> net, n0, n1, s0, s1;
    layout.DecodeNetworkParameters(g.get(), net);
    layout.DecodeNeuronParameters(g.get(), 0, n0);
    layout.DecodeNeuronParameters(g.get(), 1, n1);
    layout.DecodeSynapseParameters(g.get(), 0, s0);
    layout.DecodeSynapseParameters(g.get(), 1, s1);
    ASSERT_EQ(1u, net.size());
    EXPECT_EQ(5.0f, net[0].value);
    ASSERT_EQ(3u, n0.size());
    // Neuron 0 owns bits 3 to 5. The first two give 1 + 2 = 3, and the third belongs to "n2".
    EXPECT_EQ(3.0f, n0[0].value);
    EXPECT_EQ(9.0f, n0[1].value);
    EXPECT_EQ(1.0f, n0[2].value);
    EXPECT_EQ(2.0f, n1[0].value);
    EXPECT_EQ(0.0f, n1[2].value);
    EXPECT_EQ(1.0f, s0[0].value);
    EXPECT_EQ(2.0f, s1[0].value);
}

// Having neurons and synapses but no parameters is a valid state. Decoding the last index of each
// kind, 3 and 8, from a genome of length 0 succeeds and adds no record.
TEST(GenomeLayoutTest, LayoutWithoutParametersIsEmpty)
{
    GenomeLayout layout(4, 9);
    EXPECT_EQ(0u, layout.GetGenomeLength());
    auto g = Zeros(0);
    std::vector<ParamRecord> params;
    EXPECT_EQ(0, layout.DecodeNetworkParameters(g.get(), params));
    EXPECT_EQ(0, layout.DecodeNeuronParameters(g.get(), 3, params));
    EXPECT_EQ(0, layout.DecodeSynapseParameters(g.get(), 8, params));
    EXPECT_TRUE(params.empty());
}

// One genome string, bit 0 first, with the value it must decode to; shared by the analog and the
// digital test.
struct ValueCase
{
    const char* bits;
    float value;
};

// A raw number r of n bits maps to low + r * (high - low) / (2^n - 1), so that both bounds can be
// reached. With 3 bits the divisor is 7: "011" is 2 + 4 = 6 and gives 1 + 6 * 9 / 7, about 8.71.
TEST(GenomeLayoutTest, AnalogValuesSpanTheBoundsLinearly)
{
    GenomeLayout layout(1, 0);
    layout.AddAnalogParam(PARAM_NEURON, ID_A, "a", 3, 0.0f, 1.0f, 10.0f);
    const ValueCase cases[] = {
        {"000", 1.0f}, {"111", 10.0f}, {"100", 1.0f + 9.0f / 7.0f}, {"010", 1.0f + 18.0f / 7.0f}, {"011", 1.0f + 54.0f / 7.0f},
    };
    for (const ValueCase& c : cases)
    {
        std::vector<ParamRecord> params;
        auto g = Bits(c.bits);
        ASSERT_EQ(0, layout.DecodeNeuronParameters(g.get(), 0, params));
        ASSERT_EQ(1u, params.size());
        EXPECT_FLOAT_EQ(c.value, params[0].value) << c.bits;
    }
    // Reversed bounds run downwards.
    layout.SetAnalogParameterLowBound(PARAM_NEURON, 0, 2.0f);
    layout.SetAnalogParameterHighBound(PARAM_NEURON, 0, -5.0f);
    std::vector<ParamRecord> params;
    auto g = Bits("111");
    layout.DecodeNeuronParameters(g.get(), 0, params);
    // Raw 7 covers the full span: 2 + 7 * (-5 - 2) / 7 = -5. The comparison is exact, so the top
    // raw value must hit the high bound without a rounding error.
    EXPECT_EQ(-5.0f, params[0].value);
}

// A digital value is the raw number plus the lower bound, here -1: "01" is raw 2 and gives 1. The
// default of 0 plays no part because the parameter has bits.
TEST(GenomeLayoutTest, DigitalValuesAddTheLowerBound)
{
    GenomeLayout layout(1, 0);
    layout.AddDigitalParam(PARAM_NEURON, ID_A, "d", 2, 0, -1);
    const ValueCase cases[] = {{"00", -1.0f}, {"10", 0.0f}, {"01", 1.0f}, {"11", 2.0f}};
    for (const ValueCase& c : cases)
    {
        std::vector<ParamRecord> params;
        auto g = Bits(c.bits);
        layout.DecodeNeuronParameters(g.get(), 0, params);
        ASSERT_EQ(1u, params.size());
        EXPECT_EQ(c.value, params[0].value) << c.bits;
    }
}

// The digital parameter has no bits, a default of -4 and a lower bound of 100. It must read -4:
// the bound is not added to a default. As it takes no room, bit 0 belongs to the analog parameter,
// whose single bit chooses between its two bounds.
TEST(GenomeLayoutTest, ParametersWithoutBitsTakeTheirDefaultAndNoBits)
{
    GenomeLayout layout(1, 0);
    layout.AddDigitalParam(PARAM_NEURON, ID_A, "d", 0, -4, 100);
    layout.AddAnalogParam(PARAM_NEURON, ID_B, "a", 1, 2.5f, 0.0f, 1.0f);
    EXPECT_EQ(-4.0f, layout.GetParameterDefaultValue(PARAM_NEURON, 0));
    std::vector<ParamRecord> params;
    auto g = Bits("1");
    layout.DecodeNeuronParameters(g.get(), 0, params);
    ASSERT_EQ(2u, params.size());
    EXPECT_EQ(-4.0f, params[0].value);
    EXPECT_EQ(1.0f, params[1].value);
    // A new default and a bit count of 0 for the second: both defaults.
    layout.SetParameterDefaultValue(PARAM_NEURON, 1, 0.75f);
    layout.SetParameterEncodingSize(PARAM_NEURON, 1, 0);
    // Emptied so that index 1 below is a record of the new decoding and not the 1.0 left from the
    // first.
    params.clear();
    layout.DecodeNeuronParameters(g.get(), 0, params);
    EXPECT_EQ(0.75f, params[1].value);
    EXPECT_EQ(0u, layout.GetGenomeLength());
}

// Sizes and block starts must follow each change of a bit count. Widening the sign from 1 to 4
// bits adds 3 bits for each of 5 neurons, 25 + 15 = 40; with 2 threshold bits and 3 existence bits
// the length is 5 * 6 + 20 * 3 = 90.
TEST(GenomeLayoutTest, ChangingABitCountMovesTheBlocksAndTheLength)
{
    auto layout = ExampleLayout();
    ASSERT_EQ(1u, layout->GetEncodingSize(PARAM_NEURON));
    layout->SetParameterEncodingSize(PARAM_NEURON, 0, 4);
    EXPECT_EQ(4u, layout->GetParameterEncodingSize(PARAM_NEURON, 0));
    EXPECT_EQ(4u, layout->GetEncodingSize(PARAM_NEURON));
    EXPECT_EQ(25u + 3 * 5, layout->GetGenomeLength());
    layout->SetParameterEncodingSize(PARAM_NEURON, 1, 2);
    layout->SetParameterEncodingSize(PARAM_SYNAPSE, 0, 3);
    EXPECT_EQ(6u, layout->GetEncodingSize(PARAM_NEURON));
    EXPECT_EQ(3u, layout->GetEncodingSize(PARAM_SYNAPSE));
    EXPECT_EQ(5u * 6 + 20 * 3, layout->GetGenomeLength());
    // Synapse 0 now starts at bit 30; neuron 4's threshold is bits 28-29.
    auto g = OneBitSet(90, 30);
    // Neuron 4 starts at 4 * 6 = 24 and spends bits 24 to 27 on its sign. Bit 29 is thus the
    // higher threshold bit, raw 2 out of 3, which on the span from 0 to 2 gives 4 / 3.
    g->SetValue(29, 1);
    std::vector<ParamRecord> n4, s0;
    layout->DecodeNeuronParameters(g.get(), 4, n4);
    layout->DecodeSynapseParameters(g.get(), 0, s0);
    // The sign's four bits are all 0, so it reads its lower bound 0 and not its default 1.
    EXPECT_EQ(0.0f, n4[0].value);
    EXPECT_FLOAT_EQ(2.0f * 2.0f / 3.0f, n4[1].value);
    EXPECT_EQ(1.0f, s0[0].value);

    // The item counts can change after the parameters are in place: one neuron of 6 bits and two
    // synapses of 3 bits make 12.
    layout->SetEvolvableNeuronNumber(1);
    layout->SetEvolvableSynapseNumber(2);
    EXPECT_EQ(6u + 2 * 3, layout->GetGenomeLength());
    layout->ClearParameters();
    EXPECT_EQ(0u, layout->GetGenomeLength());
    EXPECT_EQ(0u, layout->GetParameterNumber(PARAM_NEURON));
    EXPECT_EQ(0u, layout->GetEncodingSize(PARAM_SYNAPSE));
}

// Indices 5 and 20 are the first ones past the end. They count as success with nothing to decode,
// unlike a genome that is too short, which gives 1, so a caller cannot tell from the result 0 that
// a record was added.
TEST(GenomeLayoutTest, IndicesBeyondTheEvolvableCountsDecodeNothing)
{
    auto layout = ExampleLayout();
    auto g = Zeros(25);
    std::vector<ParamRecord> params;
    EXPECT_EQ(0, layout->DecodeNeuronParameters(g.get(), 5, params));
    EXPECT_EQ(0, layout->DecodeSynapseParameters(g.get(), 20, params));
    EXPECT_TRUE(params.empty());
}

// Uses the overloads that hand the decoded values to a neuron or synapse instead of collecting
// records. The genome splits into "00" for neuron 0, "11" for neuron 1, "0" for the existence and
// "01" for the strength.
TEST(GenomeLayoutTest, DecodesIntoNeuronsAndSynapsesThroughTheirParameters)
{
    GenomeLayout layout(2, 1);
    layout.AddDigitalParam(PARAM_NEURON, ID_A, "n", 2, 0, 0);
    layout.AddDigitalParam(PARAM_SYNAPSE, PARAMID_SYNAPSE_EXISTENCE, "Existence", 1, 1, 0);
    layout.AddAnalogParam(PARAM_SYNAPSE, PARAMID_SYNAPSE_STRENGTH, "Strength", 2, 1.0f, 0.0f, 1.0f);
    auto g = Bits("00" "11" "0" "01");
    Neuron neuron;
    Neuron pre;
    Synapse* synapse = new Synapse(&pre, &neuron, 0.0f);
    EXPECT_EQ(0, layout.DecodeNeuronParameters(g.get(), 1, &neuron));
    EXPECT_EQ(3.0f, neuron.GetParameter(ID_A));
    EXPECT_EQ(0, layout.DecodeSynapseParameters(g.get(), 0, synapse));
    EXPECT_FALSE(synapse->GetExistence());
    // A synapse whose existence is off reports strength 0, but the decoded strength is kept: once
    // existence is on, raw 2 of 3 shows as 2 / 3.
    EXPECT_EQ(0.0f, synapse->GetStrength());
    synapse->SetExistence(true);
    EXPECT_FLOAT_EQ(2.0f / 3.0f, synapse->GetStrength());
}

// Fitting is judged at two levels. FitsGenome wants room for the whole layout, 25 bits, while the
// decoding calls look at the requested item: with 24 bits, synapse 18 at bit 23 still decodes and
// synapse 19 at bit 24 is refused with result 1.
TEST(GenomeLayoutTest, ShortGenomeIsRefusedAndChangesNothing)
{
    auto layout = ExampleLayout();
    auto g = Bits(std::string(24, '1'));
    EXPECT_FALSE(layout->FitsGenome(g.get()));
    EXPECT_FALSE(layout->FitsGenome(nullptr));
    auto whole = Bits(std::string(25, '1'));
    EXPECT_TRUE(layout->FitsGenome(whole.get()));

    std::vector<ParamRecord> params;
    EXPECT_EQ(0, layout->DecodeSynapseParameters(g.get(), 18, params));
    EXPECT_EQ(1, layout->DecodeSynapseParameters(g.get(), 19, params));
    EXPECT_EQ(1u, params.size());
    Synapse synapse(nullptr, nullptr, 0.5f);
    EXPECT_EQ(1, layout->DecodeSynapseParameters(g.get(), 19, &synapse));
    // A new synapse exists, and the refused decoding must not have switched it off.
    EXPECT_TRUE(synapse.GetExistence());
    EXPECT_EQ(1, layout->DecodeNeuronParameters(nullptr, 0, params));
}

TEST(GenomeLayoutTest, LengthBeyond16BitsIsReportedWholeAndNeverReadWrapped)
{
    // 5000 synapses of 16 bits: 80,000 bits, more than a genome can hold.
    GenomeLayout layout(0, 5000);
    layout.AddDigitalParam(PARAM_SYNAPSE, ID_A, "s", 16, 0, 0);
    EXPECT_EQ(80000u, layout.GetGenomeLength());
    // A full-size genome with its first block all ones: synapse 4096 starts
    // at bit 65,536, which a 16-bit position would take for bit 0.
    auto g = Zeros(65535);
    // Synapse 0 owns these 16 bits, so it reads 2^16 - 1 = 65535, a value easy to recognise if
    // another synapse were to read them by mistake.
    for (unsigned short i = 0; i < 16; ++i)
        g->SetValue(i, 1);
    std::vector<ParamRecord> params;
    EXPECT_EQ(0, layout.DecodeSynapseParameters(g.get(), 0, params));
    EXPECT_EQ(65535.0f, params[0].value);
    EXPECT_EQ(1, layout.DecodeSynapseParameters(g.get(), 4096, params));
    // Still the single record of synapse 0: the refused call added none.
    EXPECT_EQ(1u, params.size());
    // The length must be compared in full. Cut to 16 bits, 80,000 would be 14,464 and would seem
    // to fit.
    EXPECT_FALSE(layout.FitsGenome(g.get()));
}

// Adding a parameter and changing its bit count both cut the number to 31, here from 40 and from
// 200. With 31 bits the largest raw number is 2^31 - 1, which an int can still hold.
TEST(GenomeLayoutTest, BitCountsAreLimitedTo31)
{
    GenomeLayout layout(1, 0);
    layout.AddAnalogParam(PARAM_NEURON, ID_A, "a", 40, 0.0f, -1.0f, 1.0f);
    EXPECT_EQ(31u, layout.GetParameterEncodingSize(PARAM_NEURON, 0));
    EXPECT_EQ(31u, layout.GetGenomeLength());
    layout.AddDigitalParam(PARAM_NEURON, ID_B, "d", 31, 0, INT_MAX);
    layout.SetParameterEncodingSize(PARAM_NEURON, 0, 200);
    EXPECT_EQ(62u, layout.GetEncodingSize(PARAM_NEURON));
    // All ones: the analog high bound exactly, and a digital sum past the
    // int range computed without overflow.
    auto g = Bits(std::string(62, '1'));
    std::vector<ParamRecord> params;
    ASSERT_EQ(0, layout.DecodeNeuronParameters(g.get(), 0, params));
    EXPECT_EQ(1.0f, params[0].value);
    // Raw 2147483647 plus a lower bound of the same size is 4294967294, about twice what an int
    // holds, so the sum has to be formed in a wider type before it becomes a float.
    EXPECT_EQ((float)(2147483647.0 * 2), params[1].value);
}

// Names keep at most 19 characters, whether given on adding or set later; the rest is dropped
// without an error. Digital bounds read back as integers, while defaults read back as floats for
// both kinds.
TEST(GenomeLayoutTest, DescriptionsAndTheirAccessors)
{
    GenomeLayout layout(0, 0);
    layout.AddDigitalParam(PARAM_SYNAPSE, PARAMID_SYNAPSE_DELAY, "Delay", 0, 2, 0);
    layout.AddAnalogParam(PARAM_SYNAPSE, PARAMID_SYNAPSE_TIME_CONSTANT, "AVeryLongParameterNameIndeed", 0, 10.0f,
                          1.0f, 20.0f);
    EXPECT_EQ(2u, layout.GetParameterNumber(PARAM_SYNAPSE));
    EXPECT_EQ(0u, layout.GetParameterNumber(PARAM_NEURON));
    EXPECT_FALSE(layout.GetParameterAnalog(PARAM_SYNAPSE, 0));
    EXPECT_TRUE(layout.GetParameterAnalog(PARAM_SYNAPSE, 1));
    EXPECT_EQ("Delay", layout.GetParameterName(PARAM_SYNAPSE, 0));
    EXPECT_EQ("AVeryLongParameterN", layout.GetParameterName(PARAM_SYNAPSE, 1));
    EXPECT_EQ(2.0f, layout.GetParameterDefaultValue(PARAM_SYNAPSE, 0));
    EXPECT_EQ(0, layout.GetDigitalParameterLowBound(PARAM_SYNAPSE, 0));
    EXPECT_EQ(1.0f, layout.GetAnalogParameterLowBound(PARAM_SYNAPSE, 1));
    EXPECT_EQ(20.0f, layout.GetAnalogParameterHighBound(PARAM_SYNAPSE, 1));
    EXPECT_EQ(PARAMID_SYNAPSE_TIME_CONSTANT, layout.GetParameterID(PARAM_SYNAPSE, 1));

    layout.SetParameterName(PARAM_SYNAPSE, 0, "ThisNameIsCutAfter19Characters");
    EXPECT_EQ("ThisNameIsCutAfter1", layout.GetParameterName(PARAM_SYNAPSE, 0));
    layout.SetParameterID(PARAM_SYNAPSE, 0, 4242);
    layout.SetDigitalParameterLowBound(PARAM_SYNAPSE, 0, -3);
    const ParamDesc& desc = layout.GetParameterDesc(PARAM_SYNAPSE, 0);
    EXPECT_EQ(4242, desc.id);
    EXPECT_EQ(-3, desc.lowerDigitalBound);
    // The terminator stands right behind the longest name kept, so the array has one element more
    // than MAX_NAME_LEN.
    EXPECT_EQ('\0', desc.name[GenomeLayout::MAX_NAME_LEN]);

    // A description added whole has its name terminated.
    ParamDesc raw = {};
    // Fills the array to its last element and leaves no terminator. Stored like that, reading the
    // name as a C string would run past the array.
    std::memset(raw.name, 'x', sizeof raw.name);
    raw.encodingSize = 2;
    layout.AddParam(PARAM_NEURALNETWORK, raw);
    EXPECT_EQ(wxString('x', 19), layout.GetParameterName(PARAM_NEURALNETWORK, 0));
    EXPECT_EQ(2u, layout.GetEncodingSize(PARAM_NEURALNETWORK));
}

// Reads outside the valid range give an empty description, and writes there are dropped. Scope 3
// is none of the three real ones; index 2 is the first past the neuron's two parameters and index
// 1 the first past the synapse's one.
TEST(GenomeLayoutTest, InvalidScopesAndIndicesReadTheDummyAndChangeNothing)
{
    auto layout = ExampleLayout();
    const ParamScope bad = (ParamScope)3;
    layout->AddDigitalParam(bad, ID_A, "x", 5, 0, 0);
    EXPECT_EQ(0u, layout->GetParameterNumber(bad));
    EXPECT_EQ(25u, layout->GetGenomeLength());
    layout->SetParameterEncodingSize(bad, 0, 9);
    layout->SetParameterEncodingSize(PARAM_NEURON, 7, 9);
    layout->SetParameterDefaultValue(PARAM_SYNAPSE, 1, 3.0f);
    EXPECT_EQ(25u, layout->GetGenomeLength());
    const ParamDesc& dummy = layout->GetParameterDesc(PARAM_NEURON, 2);
    EXPECT_EQ(0, dummy.id);
    EXPECT_EQ(0u, dummy.encodingSize);
    EXPECT_EQ(0.0f, dummy.defaultValue);
    EXPECT_EQ("", layout->GetParameterName(bad, 0));
    // The earlier attempt to set 3.0 at this index must not have landed in the dummy, or later
    // invalid reads would return it.
    EXPECT_EQ(0.0f, layout->GetParameterDefaultValue(PARAM_SYNAPSE, 1));
}

} // namespace
