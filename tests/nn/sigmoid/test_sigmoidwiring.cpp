// Which synapse slots each architecture and recurrence mode has, and the
// genome length that follows from them.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ga/genome.h"
#include "nn/nntestcontext.h"
#include "nn/sigmoid/sigmoidtesthelpers.h"
#include "nn/sigmoid/sigmoidwiring.h"
#include "support/capturestatus.h"
#include "utils/randomtools.h"

namespace
{

// One row per post-neuron (internal first, then outputs), one character
// per pre-neuron (internal, outputs, inputs, bias): 'x' where a slot exists.
std::vector<std::string> Matrix(const SigmoidWiring& wiring)
{
    std::vector<std::string> rows;
    for (unsigned to = 0; to < wiring.GetNumPost(); ++to)
    {
        std::string row;
        for (unsigned from = 0; from < wiring.GetNumPre(); ++from)
            row += wiring.Allows(from, to) ? 'x' : '.';
        rows.push_back(row);
    }
    return rows;
}

struct WiringCase
{
    const char* name;
    unsigned inputs;
    unsigned internal;
    unsigned outputs;
    unsigned direct;
    unsigned bias;
    bool fully;
    bool recurrent;
    bool onlyOutput;
    std::vector<std::string> expected;
};

void PrintTo(const WiringCase& c, std::ostream* os)
{
    *os << c.name;
}

class SigmoidWiringTest : public ::testing::TestWithParam<WiringCase>
{
};

TEST_P(SigmoidWiringTest, SlotsFollowArchitectureAndRecurrence)
{
    const WiringCase& c = GetParam();
    SigmoidWiring wiring(c.inputs, c.internal, c.outputs, c.direct, c.bias, c.fully, c.recurrent, c.onlyOutput);
    EXPECT_EQ(c.expected, Matrix(wiring));
    unsigned long slots = 0;
    for (const std::string& row : c.expected)
        for (char ch : row)
            slots += ch == 'x';
    EXPECT_EQ(slots, wiring.CountSlots());
    // Nothing beyond the neurons, nothing into an input.
    EXPECT_FALSE(wiring.Allows(wiring.GetNumPre(), 0));
    EXPECT_FALSE(wiring.Allows(0, wiring.GetNumPost()));
}

// Columns: H internal | O outputs | I inputs | bias.
INSTANTIATE_TEST_SUITE_P(
    Architectures, SigmoidWiringTest,
    ::testing::Values(
        // 2 internal, 1 output, 3 inputs.
        WiringCase{"fullyRecurrent", 3, 2, 1, 0, 1, true, true, false, {"xxxxxxx", "xxxxxxx", "xxxxxxx"}},
        WiringCase{"fullyOnlyOutput", 3, 2, 1, 0, 1, true, false, true, {"..xxxxx", "..xxxxx", "xxxxxxx"}},
        WiringCase{"fullyFeedforward", 3, 2, 1, 0, 1, true, false, false, {"..xxxxx", "..xxxxx", "xx.xxxx"}},
        WiringCase{"hiddenRecurrent", 3, 2, 1, 0, 1, false, true, false, {"xx.xxxx", "xx.xxxx", "xxx...x"}},
        WiringCase{"hiddenFeedforward", 3, 2, 1, 0, 1, false, false, false, {"...xxxx", "...xxxx", "xx....x"}},
        // The first input (column 3) goes to the outputs only.
        WiringCase{"directRecurrent", 3, 2, 1, 1, 1, false, true, false, {"xx..xxx", "xx..xxx", "xxxx..x"}},
        // 1 internal, 2 outputs, 3 inputs, 2 of them direct, output laterals.
        WiringCase{"directOnlyOutput", 3, 1, 2, 2, 1, false, false, true, {".....xx", "xxxxx.x", "xxxxx.x"}},
        // More direct inputs than inputs: all of them are direct.
        WiringCase{"directClamped", 2, 1, 1, 9, 1, false, true, false, {"x...x", "xxxxx"}},
        WiringCase{"noBias", 2, 0, 2, 0, 0, true, true, false, {"xxxx", "xxxx"}},
        // More than one bias still means the one bias neuron.
        WiringCase{"biasClamped", 1, 0, 1, 0, 7, true, true, false, {"xxx"}}),
    [](const ::testing::TestParamInfo<WiringCase>& info) { return std::string(info.param.name); });

struct LengthCase
{
    const char* name;
    unsigned char inputs;
    unsigned char outputs;
    SigmoidSettings settings;
    unsigned long length;
};

SigmoidSettings Hidden(unsigned char internal, unsigned char direct, bool recurrent, bool onlyOutput)
{
    SigmoidSettings s;
    s.internal = internal;
    s.fully = false;
    s.direct = direct;
    s.recurrent = recurrent;
    s.onlyOutput = onlyOutput;
    return s;
}

SigmoidSettings Encoding(SigmoidSettings s, unsigned char alpha, unsigned char sign, unsigned char exist,
                         unsigned char strength)
{
    s.alphaBits = alpha;
    s.signBits = sign;
    s.existBits = exist;
    s.strengthBits = strength;
    return s;
}

SigmoidSettings Fully(unsigned char internal, bool recurrent, bool onlyOutput, unsigned char bias = 1)
{
    SigmoidSettings s;
    s.internal = internal;
    s.recurrent = recurrent;
    s.onlyOutput = onlyOutput;
    s.bias = bias;
    return s;
}

void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.name;
}

class SigmoidLengthTest : public ::testing::TestWithParam<LengthCase>
{
};

TEST_P(SigmoidLengthTest, LengthMatchesTheWiringAndEveryGeneIsUsed)
{
    const LengthCase& c = GetParam();
    NNTestContext context(c.inputs, c.outputs);
    SigmoidNNFactory factory(&context);
    c.settings.ApplyTo(factory);
    CaptureStatus status;
    const unsigned short length = factory.GetGenomeLength();
    EXPECT_EQ(c.length, length);
    EXPECT_TRUE(status.Has(wxString::Format("Genome length is %lu.", c.length))) << status.Dump();

    // The same count from the slots themselves.
    const SigmoidSettings& s = c.settings;
    SigmoidWiring wiring(c.inputs, s.internal, c.outputs, s.direct, s.bias, s.fully, s.recurrent, s.onlyOutput);
    const unsigned long n = s.alphaBits + s.signBits;
    const unsigned long g = s.existBits + s.strengthBits;
    EXPECT_EQ(c.length, n * wiring.GetNumPost() + g * wiring.CountSlots());

    // A random genome of that length always gives a network; one gene less
    // never does.
    for (unsigned seed = 1; seed <= 20; ++seed)
    {
        RandomTools::Init(seed);
        Genome genome(length, 0, 0);
        auto net = CreateSigmoid(factory, &genome);
        ASSERT_TRUE(net) << "seed " << seed << "\n" << status.Dump();
        EXPECT_EQ(c.outputs, net->GetNumOutput());
        if (length > 0)
        {
            std::unique_ptr<Genome> cut(new Genome((unsigned short)(length - 1), nullptr, 0, 0));
            for (unsigned short i = 0; i + 1 < length; ++i)
                cut->SetValue(i, genome.GetValue(i));
            EXPECT_EQ(nullptr, factory.Create(cut.get())) << "seed " << seed;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SigmoidLengthTest,
    ::testing::Values(
        // Defaults with 8 inputs and 2 outputs: 4 * 2 * 11.
        LengthCase{"defaults", 8, 2, SigmoidSettings(), 88},
        // 3 internal, 2 outputs, 8 inputs, 2 direct, output laterals only:
        // 4 * (3 * 10 + 2 * 8) - 4 * 9.
        LengthCase{"directOnlyOutput", 8, 2, Hidden(3, 2, false, true), 148},
        // 2 * (2 + 3 + 1) + 1 * (3 + 1) slots.
        LengthCase{"hiddenRecurrent", 3, 1, Hidden(2, 0, true, false), 64},
        // The same 16 slots less 2 * 2 internal and 1 * 1 output laterals.
        LengthCase{"hiddenFeedforward", 3, 1, Hidden(2, 0, false, false), 4 * 11},
        // 32 genes per neuron, 5 per slot: 4 * 32 + 5 * (4 * 8 - 4 - 4).
        LengthCase{"fullyFeedforwardAllGenes", 3, 2, Encoding(Fully(2, false, false), 31, 1, 1, 4), 248},
        LengthCase{"fullyOnlyOutput", 3, 2, Fully(2, false, true), 4 * (4 * 8 - 4)},
        LengthCase{"noBias", 2, 1, Fully(0, true, false, 0), 12},
        // 50 direct inputs of 2 are the 2: 1 * (1 + 0 + 1) + 1 * (2 + 2 + 1).
        LengthCase{"directClamped", 2, 1, Hidden(1, 50, true, false), 28},
        LengthCase{"alphaAndSignOnly", 4, 3, Encoding(Fully(1, true, false), 5, 1, 0, 0), 24},
        LengthCase{"existenceOnly", 2, 1, Encoding(Fully(0, true, false), 0, 0, 1, 0), 4},
        LengthCase{"noOutputs", 3, 0, SigmoidSettings(), 0},
        // The longest genome there is: 17 * 15 + 32 * 15 * 136.
        LengthCase{"longest", 120, 15, Encoding(SigmoidSettings(), 16, 1, 1, 31), 65535}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

// 32 * 8 + 32 * 8 * 255 = 65536 genes do not fit a 16-bit length: cut to
// 16 bits it would read as 0, and any genome would be too short.
TEST(SigmoidLengthLimitTest, LengthBeyondSixteenBitsIsRefused)
{
    NNTestContext context(246, 8);
    SigmoidNNFactory factory(&context);
    Encoding(SigmoidSettings(), 31, 1, 1, 31).ApplyTo(factory);
    EXPECT_EQ(65536ul, factory.GetFullGenomeLength());
    CaptureStatus status;
    EXPECT_EQ(0, factory.GetGenomeLength());
    EXPECT_TRUE(status.Contains("SigmoidNNFactory - The genome would need 65536 genes")) << status.Dump();
    EXPECT_FALSE(status.Contains("Genome length is")) << status.Dump();

    RandomTools::Init(5);
    Genome longest(65535, 0, 0);
    EXPECT_EQ(nullptr, factory.Create(&longest));
    Genome empty(0, nullptr, 0, 0);
    EXPECT_EQ(nullptr, factory.Create(&empty));
}

TEST(SigmoidLengthLimitTest, NetworkBeyondTheNeuronSlotsIsRefused)
{
    // 200 inputs + 50 internal + 5 outputs + bias = 256 slots.
    NNTestContext context(200, 5);
    SigmoidNNFactory factory(&context);
    factory.SetNumInternal(50);
    factory.SetSynapseBits(1, 0);
    factory.SetSynapseBits(0, 1);
    CaptureStatus status;
    EXPECT_EQ(0, factory.GetGenomeLength());
    EXPECT_TRUE(status.Contains("more than a network can hold")) << status.Dump();
    Genome genome(65535, 0, 0);
    status.Clear();
    EXPECT_EQ(nullptr, factory.Create(&genome));
    EXPECT_TRUE(status.Contains("more than a network can hold")) << status.Dump();

    context.SetCounts(200, 4);
    EXPECT_EQ(54u * 255u, factory.GetGenomeLength());
}

} // namespace
