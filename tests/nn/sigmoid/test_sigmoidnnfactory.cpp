// Building sigmoid networks from genomes: hand-computed networks, the
// default structure, gene positions, decoding failures and the settings
// attributes.
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nn/nntestcontext.h"
#include "nn/perceptron/genomebits.h"
#include "nn/sigmoid/sigmoidtesthelpers.h"
#include "nn/synapse.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "utils/randomtools.h"

namespace
{

// Pins the values other tests build on: with no alpha, sign or existence genes and 4 strength
// genes, 8 inputs and 2 outputs need 4 * 2 * 11 = 88 genes.
TEST(SigmoidNNFactoryTest, IdentityAndDefaults)
{
    NNTestContext context(8, 2);
    SigmoidNNFactory factory(&context);
    EXPECT_EQ(NN_SIGMOID, factory.GetType());
    EXPECT_EQ("nn-sigmoid", factory.GetXMLName());
    EXPECT_EQ("nn-sigmoid", factory.GetShortXMLName());
    EXPECT_EQ("nn-sigmoid", SigmoidNNFactory::GetStaticXMLType());
    EXPECT_EQ(0, factory.GetNumInternal());
    // Index 0 of the neuron bits is the alpha gene count and index 1 the sign gene count; for the
    // synapse bits, 0 is existence and 1 strength.
    EXPECT_EQ(0, factory.GetNeuronBits(0));
    EXPECT_EQ(0, factory.GetNeuronBits(1));
    EXPECT_EQ(0, factory.GetSynapseBits(0));
    EXPECT_EQ(4, factory.GetSynapseBits(1));
    EXPECT_EQ(1, factory.GetNumBias());
    EXPECT_EQ(0, factory.GetNumInputDirectlyConnectedOutput());
    EXPECT_EQ(4, factory.GetStrengthRange());
    EXPECT_TRUE(factory.GetFullyConnected());
    EXPECT_TRUE(factory.GetRecurrent());
    EXPECT_FALSE(factory.GetRecurrentOnlyOutput());
}

// One network with its expected run. The two per-cycle lists must be equally long, because the
// test loops over the inputs and indexes the outputs with the same counter.
struct ComputeCase
{
    const char* name;
    unsigned char inputs;
    unsigned char outputs;
    SigmoidSettings settings;
    // Genes of one neuron: alpha, sign, then existence and strength for each incoming slot. Hidden
    // neurons come before outputs, as in hiddenLayerDelay, where the first six genes belong to the
    // hidden neuron and the last four to the output.
    std::vector<unsigned char> genes;
    std::vector<std::vector<float>> inputsPerCycle;
    std::vector<double> outputPerCycle; // output 0
};

// Fills the settings by position so that a case fits on one line. The four counts after direct are
// numbers of genes, not values, and range is the bound of the strengths, not a gene count.
SigmoidSettings Settings(unsigned char internal, bool fully, bool recurrent, bool onlyOutput, unsigned char direct,
                         unsigned char alpha, unsigned char sign, unsigned char exist, unsigned char strength,
                         unsigned char range)
{
    SigmoidSettings s;
    s.internal = internal;
    s.fully = fully;
    s.recurrent = recurrent;
    s.onlyOutput = onlyOutput;
    s.direct = direct;
    s.alphaBits = alpha;
    s.signBits = sign;
    s.existBits = exist;
    s.strengthBits = strength;
    s.range = range;
    return s;
}

void PrintTo(const ComputeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SigmoidComputeTest : public ::testing::TestWithParam<ComputeCase>
{
};

// Runs a genome through the factory and plays the cycles in order. The order matters, because a
// computed neuron is heard by its followers one cycle later.
TEST_P(SigmoidComputeTest, OutputsMatchTheHandComputedSequence)
{
    const ComputeCase& c = GetParam();
    NNTestContext context(c.inputs, c.outputs);
    SigmoidNNFactory factory(&context);
    c.settings.ApplyTo(factory);
    // Checks the gene layout before decoding: hiddenLayerDelay has 3 slots into the hidden neuron
    // and 2 into the output, at 2 genes each, so 10. A mismatch would otherwise show up as
    // puzzling outputs.
    ASSERT_EQ(c.genes.size(), factory.GetGenomeLength());
    auto genome = GenomeOf(c.genes);
    auto net = CreateSigmoid(factory, genome.get());
    ASSERT_TRUE(net);
    // Needed before the first Compute: activities of the previous cycle are read from this
    // storage, and a neuron without it counts as 0 for its followers, which would hide the delayed
    // signals.
    net->AllocActivityStorage((unsigned short)c.inputsPerCycle.size());
    for (size_t cycle = 0; cycle < c.inputsPerCycle.size(); ++cycle)
    {
        // A copy, because the case is const and its data() would give a pointer to const floats.
        std::vector<float> input = c.inputsPerCycle[cycle];
        // Compute takes the cycle from here, both for recording activities and for finding the
        // previous ones, so it has to come first.
        net->SetCurrentCycle((unsigned short)cycle);
        net->SetInput(input.data());
        net->Compute();
        EXPECT_NEAR(c.outputPerCycle[cycle], net->GetOutputValue(0), 1e-6) << "cycle " << cycle;
    }
}

// Two strength genes over range 4: values 0, 1, 2, 3 (least significant
// gene first) give strengths -4, -2, 0, +2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SigmoidComputeTest,
    ::testing::Values(
        // One output, fully connected and recurrent. Slots: itself +2, input 0
        // +2, input 1 -2, bias -4. Cycle 0: s = 2 - 1 + 4 = 5; cycle 1: the
        // output's own 0.9933 arrives and, not inhibitory, is subtracted:
        // s = 5 - 2 * 0.9933.
        ComputeCase{"selfRecurrent", 2, 1, Settings(0, true, true, false, 0, 0, 0, 0, 2, 4),
                    {1, 1, 1, 1, 1, 0, 0, 0},
                    {{1.0f, 0.5f}, {1.0f, 0.5f}},
                    {0.9933071490757153, 0.9531751978436238}},
        // One hidden neuron, feed-forward. Hidden: input 0 +2, input 1 -2,
        // bias 0; output: hidden +2, bias -2. The hidden neuron reaches the
        // output one cycle late: cycle 0 is the bias alone (s = 2), cycle 1
        // s = 2 - 2 * 0.5, cycle 2 s = 2 - 2 * sigma(2).
        ComputeCase{"hiddenLayerDelay", 2, 1, Settings(1, false, false, false, 0, 0, 0, 0, 2, 4),
                    {1, 1, 1, 0, 0, 1, 1, 1, 1, 0},
                    {{1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}},
                    {0.8807970779778823, 0.7310585786300049, 0.5593207572745705}},
        // Alpha genes 0,1 = 0.5, inhibitory; slots: itself exists +2, the
        // input is absent (its strength genes skipped), bias exists -4.
        // Cycle 0: s = 4, potential 1 / (1 + e^(0.5 * 4)); cycle 1 the
        // inhibitory self-connection adds 2 * 0.1192.
        ComputeCase{"alphaSignExistence", 1, 1, Settings(0, true, true, false, 0, 2, 1, 1, 2, 4),
                    {0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0},
                    {{3.0f}, {3.0f}},
                    {0.11920292202211755, 0.10724436124253545}},
        // Hidden layer with input 0 direct, output laterals, no strength genes
        // (every strength is the range, 1). Hidden: input 1 exists, bias
        // absent; output: hidden, itself and bias exist, input 0 absent.
        // Cycle 0: s = -1; cycle 1: s = -1 - sigma(2) - sigma(-1).
        ComputeCase{"directNoStrengthGenes", 2, 1, Settings(1, false, false, true, 1, 0, 0, 1, 0, 1),
                    {1, 0, 1, 1, 0, 1},
                    {{5.0f, 2.0f}, {5.0f, -1.0f}},
                    {0.2689414213699951, 0.10435566189469184}}),
    [](const ::testing::TestParamInfo<ComputeCase>& info) { return std::string(info.param.name); });

// Decodes the same genome a second time by hand and compares it with the network, so the position
// of the genes and the strength formula are tested on more than fixed examples.
TEST(SigmoidNNFactoryTest, DefaultNetworkWiresEveryOutputToEverything)
{
    NNTestContext context(8, 2);
    SigmoidNNFactory factory(&context);
    ASSERT_EQ(88, factory.GetGenomeLength());
    for (unsigned seed = 1; seed <= 10; ++seed)
    {
        // Seeded before the genome is built, so that genes drawn while building it are the same in
        // every run and a failing seed can be repeated.
        RandomTools::Init(seed);
        Genome genome(88, 0, 0);
        auto net = CreateSigmoid(factory, &genome);
        ASSERT_TRUE(net);
        ASSERT_EQ(11, net->GetSize());
        for (unsigned r = 0; r < 2; ++r)
        {
            // Without internal neurons the outputs take the first slots, so output r is simply
            // neuron r.
            SynapseArray& incoming = net->GetSigmoidNeuron(r)->GetIncoming();
            ASSERT_EQ(11u, incoming.size()) << "output " << r;
            for (unsigned f = 0; f < 11; ++f)
            {
                // The incoming synapses are in slot order: the two outputs, the eight inputs, then
                // the bias. The gene position below relies on the same order.
                EXPECT_EQ(net->GetNeuron((unsigned char)f), incoming[f]->GetPreNeuron());
                const float w = incoming[f]->GetStrength();
                EXPECT_GE(w, -4.0f);
                // The upper bound is not reached: the largest value of four genes, 15, gives
                // (15/16 - 0.5) * 8 = 3.5.
                EXPECT_LT(w, 4.0f);
                // Four genes of this slot, least significant first.
                unsigned value = 0;
                // Each output owns 11 * 4 = 44 genes, so input 0 (slot 2) of output 1 starts at
                // gene 4 * (11 + 2) = 52. DecodeInt returns 0 on success.
                ASSERT_EQ(0, genome.DecodeInt(value, (unsigned short)(4 * (11 * r + f)), 4));
                // A value of 5 gives (0.3125 - 0.5) * 8 = -1.5; the factor 8 is twice the range.
                EXPECT_FLOAT_EQ((value / 16.0f - 0.5f) * 8.0f, w);
            }
        }
        for (unsigned i = 2; i < 11; ++i)
            EXPECT_TRUE(net->GetSigmoidNeuron(i)->GetIncoming().empty()) << "slot " << i;
    }
}

// Three strength genes per slot behind one existence gene: an absent
// synapse still uses its strength genes' places.
TEST(SigmoidNNFactoryTest, AbsentSynapseKeepsTheLaterGenesInPlace)
{
    // Three slots of 1 + 3 genes make the 12 genes below.
    NNTestContext context(1, 1);
    SigmoidNNFactory factory(&context);
    Settings(0, true, true, false, 0, 0, 0, 1, 3, 4).ApplyTo(factory);
    // Slots itself, input, bias; strengths 5/8 -> +1, 6/8 -> +2.
    std::vector<unsigned char> genes = {0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1};
    // Changes just the existence gene of the self-connection. If its strength genes were not
    // skipped when it is absent, the input and bias would decode from shifted genes.
    for (unsigned char first : {0, 1})
    {
        genes[0] = first;
        auto genome = GenomeOf(genes);
        auto net = CreateSigmoid(factory, genome.get());
        ASSERT_TRUE(net);
        SynapseArray& incoming = net->GetSigmoidNeuron(0)->GetIncoming();
        ASSERT_EQ(first ? 3u : 2u, incoming.size());
        // Counted from the end, because the absent self-connection leaves no gap in the list: the
        // input synapse is at 1 with three synapses and at 0 with two.
        size_t k = incoming.size() - 2;
        EXPECT_EQ(net->GetNeuron(1), incoming[k]->GetPreNeuron());
        EXPECT_FLOAT_EQ(1.0f, incoming[k]->GetStrength());
        EXPECT_EQ(net->GetNeuron(2), incoming[k + 1]->GetPreNeuron());
        EXPECT_FLOAT_EQ(2.0f, incoming[k + 1]->GetStrength());
        if (first)
        {
            // The self-connection's genes 1, 1, 1 are 7 of 8, which gives strength +3.
            EXPECT_FLOAT_EQ((7.0f / 8.0f - 0.5f) * 8.0f, incoming[0]->GetStrength());
        }
    }
}

// With no genes at all the genome is empty, yet a network must still come out: every synapse
// exists and takes the range itself as its strength.
TEST(SigmoidNNFactoryTest, WithoutStrengthGenesEverySynapseHasTheRange)
{
    NNTestContext context(2, 1);
    SigmoidNNFactory factory(&context);
    Settings(0, true, true, false, 0, 0, 0, 0, 0, 9).ApplyTo(factory);
    ASSERT_EQ(0, factory.GetGenomeLength());
    Genome empty(0, nullptr, 0, 0);
    auto net = CreateSigmoid(factory, &empty);
    ASSERT_TRUE(net);
    // Itself, two inputs and the bias.
    ASSERT_EQ(4u, net->GetSigmoidNeuron(0)->GetIncoming().size());
    for (Synapse* synapse : net->GetSigmoidNeuron(0)->GetIncoming())
        EXPECT_EQ(9.0f, synapse->GetStrength());
}

// Alpha is value / 2^genes, so it lies from 0 up to but not including 1, whereas a neuron without
// alpha genes keeps the default of -1. The curve therefore falls with the sum, or stays flat at
// alpha 0.
TEST(SigmoidNNFactoryTest, AlphaGenesGiveAFractionBelowOne)
{
    NNTestContext context(1, 2);
    SigmoidNNFactory factory(&context);
    // Three alpha genes and one sign gene for each of the two outputs make 8 genes; the synapses
    // need none and all get strength 4.
    Settings(0, true, true, false, 0, 3, 1, 0, 0, 4).ApplyTo(factory);
    // Output 0: alpha 1,1,1 = 7/8, excitatory; output 1: alpha 0,0,0 = 0,
    // inhibitory: it sits at 0.5 whatever its input.
    auto genome = GenomeOf({1, 1, 1, 0, 0, 0, 0, 1});
    auto net = CreateSigmoid(factory, genome.get());
    ASSERT_TRUE(net);
    EXPECT_FLOAT_EQ(0.875f, net->GetSigmoidNeuron(0)->GetAlpha());
    // Sign gene 0 leaves the neuron excitatory, 1 makes it inhibitory.
    EXPECT_FALSE(net->GetSigmoidNeuron(0)->GetInhibitory());
    EXPECT_EQ(0.0f, net->GetSigmoidNeuron(1)->GetAlpha());
    EXPECT_TRUE(net->GetSigmoidNeuron(1)->GetInhibitory());
    net->AllocActivityStorage(1);
    float input[1] = {2.0f};
    net->SetInput(input);
    net->Compute();
    // Exactly 0.5, as e^0 is exactly 1, so no tolerance is needed.
    EXPECT_EQ(0.5f, net->GetOutputValue(1));
    // Output 0: s = 4 * 2 + 4 * -1 + nothing from the outputs at cycle 0.
    EXPECT_NEAR(1.0 / (1.0 + std::exp(0.875 * 4.0)), net->GetOutputValue(0), 1e-6);
}

// A genome too short for its settings, cut so that the named part is the first one missing. The
// existence case needs 3 * (1 + 2) = 9 genes and has 6, so two slots decode and the bias finds no
// existence gene.
struct DecodeFailure
{
    const char* name;
    SigmoidSettings settings;
    std::vector<unsigned char> genes;
    // The full status line. It tells which decoding step failed; the null result alone would be
    // the same for every case.
    const char* message;
};

void PrintTo(const DecodeFailure& c, std::ostream* os)
{
    *os << c.name;
}

class SigmoidDecodeFailureTest : public ::testing::TestWithParam<DecodeFailure>
{
};

// The length is not made to match here, unlike in the compute tests: Create itself has to notice
// the end of the genome.
TEST_P(SigmoidDecodeFailureTest, TooShortGenomeGivesNoNetworkAndSaysWhy)
{
    const DecodeFailure& c = GetParam();
    NNTestContext context(1, 1);
    SigmoidNNFactory factory(&context);
    c.settings.ApplyTo(factory);
    auto genome = GenomeOf(c.genes);
    // Set up before Create, so that the line reported during decoding is caught.
    CaptureStatus status;
    // No half-wired network is handed back, even when earlier synapses were decoded, as in the
    // strength case, where the bias has 2 of its 4 genes.
    EXPECT_EQ(nullptr, factory.Create(genome.get()));
    EXPECT_TRUE(status.Has(c.message)) << status.Dump();
}

// One input, one output: slots itself, input, bias.
INSTANTIATE_TEST_SUITE_P(
    Cases, SigmoidDecodeFailureTest,
    ::testing::Values(
        DecodeFailure{"alpha", Settings(0, true, true, false, 0, 3, 0, 0, 0, 4), {1, 1},
                      "SigmoidNNFactory - Error while trying to decode the alpha parameter of a neuron."},
        DecodeFailure{"sign", Settings(0, true, true, false, 0, 0, 1, 0, 0, 4), {},
                      "SigmoidNNFactory - Error while trying to decode the sign of a neuron."},
        DecodeFailure{"existence", Settings(0, true, true, false, 0, 0, 0, 1, 2, 4), {1, 1, 1, 1, 1, 1},
                      "SigmoidNNFactory - Error while trying to decode the existence of a synapse."},
        DecodeFailure{"strength", Settings(0, true, true, false, 0, 0, 0, 0, 4, 4), {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                      "SigmoidNNFactory - Error while trying to decode synapse strength."},
        // The last synapse is absent, but its strength genes are missing too.
        DecodeFailure{"skippedStrength", Settings(0, true, true, false, 0, 0, 0, 1, 2, 4), {1, 1, 1, 1, 1, 1, 0, 1},
                      "SigmoidNNFactory - Error while trying to decode synapse strength."}),
    [](const ::testing::TestParamInfo<DecodeFailure>& info) { return std::string(info.param.name); });

// Both things a network is built from can be absent; either gives null.
TEST(SigmoidNNFactoryTest, NoNetworkWithoutGenomeOrSettings)
{
    NNTestContext context(8, 2);
    SigmoidNNFactory factory(&context);
    EXPECT_EQ(nullptr, factory.Create(nullptr));
    SigmoidNNFactory detached(nullptr);
    // The right length for the default network, so the missing settings are what makes Create
    // fail.
    auto genome = UniformGenome(88, 1);
    EXPECT_EQ(nullptr, detached.Create(genome.get()));
    // Without settings the input and output counts are unknown, and the length is 0.
    EXPECT_EQ(0, detached.GetGenomeLength());
}

TEST(SigmoidNNFactoryTest, CountsComeFromTheCurrentSettings)
{
    NNTestContext context(8, 2);
    SigmoidNNFactory factory(&context);
    // Changed after the factory was built, so counts remembered from construction would still give
    // a length of 88.
    context.SetCounts(3, 4);
    // 4 * 4 * (4 + 3 + 1)
    ASSERT_EQ(128, factory.GetGenomeLength());
    auto genome = UniformGenome(128, 0);
    auto net = CreateSigmoid(factory, genome.get());
    ASSERT_TRUE(net);
    // The network takes its counts from the same settings as the length, so genome and network
    // agree after a change.
    EXPECT_EQ(3, net->GetNumInput());
    EXPECT_EQ(4, net->GetNumOutput());
}

// --- settings ---

void NonDefault(SigmoidNNFactory& factory)
{
    // All eleven values differ from the defaults, so an attribute that is not saved or not loaded
    // shows up in the comparisons. When a setting is added, it needs a non-default value here too.
    factory.SetNumInternal(3);
    factory.SetNumBias(0);
    factory.SetNumInputDirectlyConnectedOutput(2);
    factory.SetStrengthRange(7);
    factory.SetFullyConnected(false);
    factory.SetRecurrent(false);
    factory.SetRecurrentOnlyOutput(true);
    factory.SetNeuronBits(0, 5);
    factory.SetNeuronBits(1, 1);
    factory.SetSynapseBits(0, 1);
    factory.SetSynapseBits(1, 9);
}

// The attribute names do not tell which count they hold: neuron_bits_num is the number of alpha
// genes, synapse_bits_num that of existence genes and synapse_bits_sign that of strength genes.
// Spacing and attribute order are compared as well.
const char* const NON_DEFAULT_TEXT =
    " <nn-sigmoid num_internal=\"3\" num_bias=\"0\" num_input_directly_connected_output=\"2\" "
    "strength_range=\"7\" fully_connected=\"0\" recurrent=\"0\" recurrent_only_output=\"1\" "
    "neuron_bits_num=\"5\" neuron_bits_sign=\"1\" synapse_bits_num=\"1\" synapse_bits_sign=\"9\"> </nn-sigmoid>";

// Saves, loads into a second factory and saves again. The first comparison fixes the text format,
// the getters catch two attributes swapped in both directions, and the last comparison closes the
// circle.
TEST(SigmoidNNSettingsTest, RoundTripWithNonDefaultValues)
{
    NNTestContext context(8, 2);
    SigmoidNNFactory saved(&context);
    NonDefault(saved);
    std::string text = SaveToText(saved);
    EXPECT_EQ(NON_DEFAULT_TEXT, text);

    // Starts with the defaults, so each value checked below must have come from the text.
    SigmoidNNFactory loaded(&context);
    CaptureStatus status;
    ASSERT_TRUE(LoadFromText(text, loaded));
    // The loader reports what it reads; nothing is refused or missing.
    EXPECT_FALSE(status.Contains("SigmoidNNFactory")) << status.Dump();
    EXPECT_FALSE(status.Contains("missing")) << status.Dump();
    EXPECT_EQ(3, loaded.GetNumInternal());
    EXPECT_EQ(0, loaded.GetNumBias());
    EXPECT_EQ(2, loaded.GetNumInputDirectlyConnectedOutput());
    EXPECT_EQ(7, loaded.GetStrengthRange());
    EXPECT_FALSE(loaded.GetFullyConnected());
    EXPECT_FALSE(loaded.GetRecurrent());
    EXPECT_TRUE(loaded.GetRecurrentOnlyOutput());
    EXPECT_EQ(5, loaded.GetNeuronBits(0));
    EXPECT_EQ(1, loaded.GetNeuronBits(1));
    EXPECT_EQ(1, loaded.GetSynapseBits(0));
    EXPECT_EQ(9, loaded.GetSynapseBits(1));
    EXPECT_EQ(text, SaveToText(loaded));

    // Booleans written as true/false load too.
    SigmoidNNFactory words(&context);
    // Saving writes 0 and 1, so this form comes from elsewhere. Fully connected and outputs-only
    // both change from their defaults here; recurrent is true already and must merely stay so.
    ASSERT_TRUE(LoadFromText("<nn-sigmoid fully_connected=\"false\" recurrent=\"true\" "
                             "recurrent_only_output=\"true\"></nn-sigmoid>",
                             words));
    EXPECT_FALSE(words.GetFullyConnected());
    EXPECT_TRUE(words.GetRecurrent());
    EXPECT_TRUE(words.GetRecurrentOnlyOutput());
}

// One attribute with a value outside its limits, kept as text so that values too large for an
// unsigned char can be written too. For synapse_bits_sign, 256 has the low byte 0, which would be
// a valid count.
struct BadValue
{
    const char* attribute;
    const char* value;
};

void PrintTo(const BadValue& c, std::ostream* os)
{
    *os << c.attribute << "=" << c.value;
}

class SigmoidBadSettingTest : public ::testing::TestWithParam<BadValue>
{
};

// A refused value costs just that setting: loading still succeeds, the old value stays and the
// status names what was wrong.
TEST_P(SigmoidBadSettingTest, KeepsTheCurrentValueAndNamesTheAttribute)
{
    const BadValue& c = GetParam();
    NNTestContext context(8, 2);
    SigmoidNNFactory factory(&context);
    // With non-default values in place, falling back to a default is told apart from keeping the
    // current value.
    NonDefault(factory);
    // The saved text covers all settings, so one comparison also shows that no neighbouring
    // setting was touched.
    const std::string before = SaveToText(factory);
    std::string text = std::string("<nn-sigmoid ") + c.attribute + "=\"" + c.value + "\"></nn-sigmoid>";
    CaptureStatus status;
    ASSERT_TRUE(LoadFromText(text, factory));
    EXPECT_EQ(before, SaveToText(factory));
    // The message has to carry the value as written, not as converted, so 257 must appear as 257.
    EXPECT_TRUE(status.Contains(wxString("Invalid value ") + c.value + " for attribute " + c.attribute))
        << status.Dump();
}

// Values the dialogs refuse; 257 would pass for 1 if only its low byte
// were read, and more than 31 alpha or strength genes cannot be decoded.
INSTANTIATE_TEST_SUITE_P(
    Values, SigmoidBadSettingTest,
    ::testing::Values(BadValue{"num_internal", "51"}, BadValue{"num_internal", "257"},
                      BadValue{"num_internal", "-1"}, BadValue{"num_bias", "2"},
                      BadValue{"num_input_directly_connected_output", "51"}, BadValue{"strength_range", "0"},
                      BadValue{"strength_range", "51"}, BadValue{"neuron_bits_num", "32"},
                      BadValue{"neuron_bits_num", "255"}, BadValue{"neuron_bits_sign", "2"},
                      BadValue{"synapse_bits_num", "2"}, BadValue{"synapse_bits_sign", "32"},
                      BadValue{"synapse_bits_sign", "256"}),
    [](const ::testing::TestParamInfo<BadValue>& info) {
        // Builds a test name from letters, digits and underscores. The value has to be part of it,
        // because several cases share an attribute and names must be unique.
        std::string name = info.param.attribute + std::string("_");
        // A minus sign becomes m, so -1 gives num_internal_m1. The cast is needed because isalnum
        // is undefined for negative char values.
        for (const char* c = info.param.value; *c; ++c)
            name += std::isalnum((unsigned char)*c) ? *c : 'm';
        return name;
    });

// An element without attributes loads successfully; each missing attribute is reported and its
// setting stays, so a text that lacks some settings can still be read.
TEST(SigmoidNNSettingsTest, MissingAttributesKeepTheCurrentValues)
{
    NNTestContext context(8, 2);
    SigmoidNNFactory factory(&context);
    // Non-default start, so that a reset to the defaults would be seen.
    NonDefault(factory);
    CaptureStatus status;
    ASSERT_TRUE(LoadFromText("<nn-sigmoid></nn-sigmoid>", factory));
    EXPECT_EQ(NON_DEFAULT_TEXT, SaveToText(factory));
    // All eleven attributes, to be extended together with NonDefault when a setting is added.
    for (const char* name : {"num_internal", "num_bias", "num_input_directly_connected_output", "strength_range",
                             "fully_connected", "recurrent", "recurrent_only_output", "neuron_bits_num",
                             "neuron_bits_sign", "synapse_bits_num", "synapse_bits_sign"})
        EXPECT_TRUE(status.Contains(wxString("\"") + name + "\" missing")) << name << "\n" << status.Dump();
    // Null for both arguments must be accepted and must leave the settings as they are.
    factory.Load(nullptr, nullptr);
    EXPECT_EQ(NON_DEFAULT_TEXT, SaveToText(factory));
}

} // namespace
