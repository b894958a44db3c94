// The perceptron factory: genome length, weight decoding, the encoding
// dialog and the settings attribute.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nn/neuralnetworkfactory.h"
#include "nn/nntestcontext.h"
#include "nn/perceptron/genomebits.h"
#include "nn/perceptron/perceptron.h"
#include "nn/perceptron/perceptronfactory.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "support/scriptedprompt.h"
#include "utils/randomtools.h"

namespace
{

// The caller owns the network. If Create() gives null, both pointers are null and the check
// passes, so callers have to test the result themselves. For another network type the cast gives
// null, which differs from net and fails the test.
std::unique_ptr<Perceptron> CreatePerceptron(PerceptronFactory& factory, Genome* genome)
{
    NeuralNetwork* net = factory.Create(genome);
    Perceptron* perceptron = dynamic_cast<Perceptron*>(net);
    EXPECT_EQ(net, perceptron) << "the factory built something else than a perceptron";
    return std::unique_ptr<Perceptron>(perceptron);
}

TEST(PerceptronFactoryTest, Identity)
{
    NNTestContext context(8, 2);
    PerceptronFactory factory(&context);
    EXPECT_EQ(NN_PERCEPTRON, factory.GetType());
    EXPECT_EQ("nn-perceptron", factory.GetXMLName());
    EXPECT_EQ("nn-perceptron", factory.GetShortXMLName());
    EXPECT_EQ("nn-perceptron", PerceptronFactory::GetStaticXMLType());
    EXPECT_EQ(5, NeuralNetworkFactory::GetNumTypes());
    // The bits per weight of a factory that nobody has configured. Tests that set no bits, such as
    // those expecting 108 genes, rest on this value.
    EXPECT_EQ(6, factory.GetWeightNumBits());
}

// The expected length is (inputs + 1) * outputs * bits, the 1 standing for each output's bias. For
// 8 inputs, 2 outputs and 6 bits that is 9 * 2 * 6 = 108.
struct LengthCase
{
    unsigned char inputs;
    unsigned char outputs;
    unsigned char bits;
    unsigned short length;
};

class PerceptronLengthTest : public ::testing::TestWithParam<LengthCase>
{
};

TEST_P(PerceptronLengthTest, LengthIsWeightsTimesBits)
{
    const LengthCase& c = GetParam();
    NNTestContext context(c.inputs, c.outputs);
    PerceptronFactory factory(&context);
    factory.SetWeightNumBits(c.bits);
    CaptureStatus status;
    EXPECT_EQ(c.length, factory.GetGenomeLength());
    // A length that fits is given without any status message, even when it is 0 for want of
    // outputs.
    EXPECT_TRUE(status.Lines().empty()) << status.Dump();
}

// Without inputs the biases remain: 1 * 3 * 16 = 48. The last two cases, 256 * 255 * 1 and 16 *
// 255 * 16, both come to 65280, just below the 16-bit limit of 65535. 255 inputs also show that
// adding the bias must not be done in 8 bits, where 255 + 1 is 0.
INSTANTIATE_TEST_SUITE_P(Sizes, PerceptronLengthTest,
                         ::testing::Values(LengthCase{8, 2, 6, 108}, LengthCase{1, 1, 1, 2},
                                           LengthCase{0, 3, 16, 48}, LengthCase{5, 0, 6, 0},
                                           LengthCase{255, 255, 1, 65280}, LengthCase{15, 255, 16, 65280}),
                         [](const ::testing::TestParamInfo<LengthCase>& info) {
                             // std::to_string() takes the unsigned char counts as integers, so the
                             // names hold digits and not raw characters.
                             return std::to_string(info.param.inputs) + "in" + std::to_string(info.param.outputs) +
                                    "out" + std::to_string(info.param.bits) + "bits";
                         });

// 255 inputs, 255 outputs and 16 bits per weight need 1,044,480 genes; cut
// to 16 bits that would read as 61,440 and decoding would wrap around.
TEST(PerceptronFactoryTest, LengthBeyondSixteenBitsIsRefused)
{
    NNTestContext context(255, 255);
    PerceptronFactory factory(&context);
    factory.SetWeightNumBits(16);
    CaptureStatus status;
    EXPECT_EQ(0, factory.GetGenomeLength());
    EXPECT_TRUE(status.Contains("PerceptronFactory - The genome would need 1044480 genes")) << status.Dump();

    // 61440 genes are just what a length cut to 16 bits would ask for, so Create() has to compare
    // with the full product. 65535 is the longest genome there can be, and still too short.
    auto genome = UniformGenome(61440, 1);
    EXPECT_EQ(nullptr, factory.Create(genome.get()));
    auto longest = UniformGenome(65535, 1);
    EXPECT_EQ(nullptr, factory.Create(longest.get()));
}

// The weight expected is -2.5 + 5 * value / (2^bits - 1). Value 21 of 6 bits is a third of 63,
// which gives -2.5 + 5/3 = -5/6.
struct WeightCase
{
    unsigned value;
    unsigned char bits;
    float weight;
};

class PerceptronWeightTest : public ::testing::TestWithParam<WeightCase>
{
};

TEST_P(PerceptronWeightTest, GeneValueMapsOntoPlusMinusTwoAndAHalf)
{
    const WeightCase& c = GetParam();
    EXPECT_FLOAT_EQ(c.weight, PerceptronFactory::DecodeWeight(c.value, c.bits));
}

// The largest 16-bit value is odd, so no value decodes to exactly 0. 32768 is the first above the
// middle and gives about 0.000038; the tolerance is relative to that, so rounding to float before
// the subtraction would already fail.
INSTANTIATE_TEST_SUITE_P(Values, PerceptronWeightTest,
                         ::testing::Values(WeightCase{0, 1, -2.5f}, WeightCase{1, 1, 2.5f},
                                           WeightCase{0, 6, -2.5f}, WeightCase{63, 6, 2.5f},
                                           WeightCase{21, 6, -5.0f / 6.0f}, WeightCase{2, 2, 5.0f / 6.0f},
                                           WeightCase{65535, 16, 2.5f}, WeightCase{32768, 16, 2.5f / 65535.0f}),
                         [](const ::testing::TestParamInfo<WeightCase>& info) {
                             return "value" + std::to_string(info.param.value) + "of" +
                                    std::to_string(info.param.bits) + "bits";
                         });

TEST(PerceptronFactoryTest, DecodesWeightsInIndexOrderAndComputes)
{
    // Two inputs, two outputs, two bits per weight, least significant first:
    // weights 3, 0, 1, 2, 3, 0 = 2.5, -2.5, -5/6, 5/6, 2.5, -2.5.
    NNTestContext context(2, 2);
    PerceptronFactory factory(&context);
    factory.SetWeightNumBits(2);
    ASSERT_EQ(12, factory.GetGenomeLength());
    // Each pair of genes is one weight, its low bit first: 1, 0 reads as 1 and 0, 1 as 2. Only
    // these two pairs would show a reversed bit order, by swapping -5/6 and 5/6.
    auto genome = GenomeOf({1, 1, 0, 0, 1, 0, 0, 1, 1, 1, 0, 0});
    auto p = CreatePerceptron(factory, genome.get());
    ASSERT_TRUE(p);
    EXPECT_EQ(2, p->GetInputSize());
    EXPECT_EQ(2, p->GetNumOutput());
    const float expected[] = {2.5f, -2.5f, -5.0f / 6.0f, 5.0f / 6.0f, 2.5f, -2.5f};
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(expected[k], p->GetWeights()[k]) << "weight " << k;

    float input[2] = {1.0f, 0.5f};
    // The weights and inputs are those of the perceptron's own test of its layout, so the outputs
    // must be the same.
    p->SetInput(input);
    p->Compute();
    EXPECT_NEAR(0.9770226300899744, p->GetOutputValue(0), 1e-6);
    EXPECT_NEAR(0.05133579311531625, p->GetOutputValue(1), 1e-6);
}

TEST(PerceptronFactoryTest, OneBitPerWeightGivesOnlyTheExtremes)
{
    RandomTools::Init(1234);
    NNTestContext context(8, 2);
    PerceptronFactory factory(&context);
    factory.SetWeightNumBits(1);
    Genome genome(factory.GetGenomeLength(), 0, 0);
    auto p = CreatePerceptron(factory, &genome);
    ASSERT_TRUE(p);
    for (int k = 0; k < 18; ++k)
    {
        // With one bit per weight, gene k is weight k. The expected value is read back from the
        // genome, so the test holds whichever genes it was built with.
        float expected = genome.GetValue((unsigned short)k) ? 2.5f : -2.5f;
        EXPECT_EQ(expected, p->GetWeights()[k]) << "weight " << k;
    }
}

TEST(PerceptronFactoryTest, GenomeMustHoldEveryWeight)
{
    NNTestContext context(8, 2);
    PerceptronFactory factory(&context);
    // One gene fewer than the 108 that 8 inputs, 2 outputs and 6 bits need.
    auto shortGenome = UniformGenome(107, 0);
    EXPECT_EQ(nullptr, factory.Create(shortGenome.get()));
    auto exact = UniformGenome(108, 0);
    auto p = CreatePerceptron(factory, exact.get());
    ASSERT_TRUE(p);
    // Index 17 is the last of the 18 weights, the bias of output 1, so decoding has reached the
    // genome's end.
    EXPECT_EQ(-2.5f, p->GetWeights()[17]);
    // Genes after the last weight are not used.
    auto longer = UniformGenome(120, 1);
    // The temporary pointer owns the network and deletes it at the end of the statement.
    EXPECT_NE(nullptr, CreatePerceptron(factory, longer.get()));
    EXPECT_EQ(nullptr, factory.Create(nullptr));
}

TEST(PerceptronFactoryTest, CountsComeFromTheCurrentSettings)
{
    NNTestContext context(8, 2);
    PerceptronFactory factory(&context);
    // The counts change after the factory was built. Had it stored the old ones, the length would
    // still be 108 and not (3 + 1) * 4 * 6 = 96.
    context.SetCounts(3, 4);
    EXPECT_EQ(96, factory.GetGenomeLength());
    auto genome = UniformGenome(96, 1);
    auto p = CreatePerceptron(factory, genome.get());
    ASSERT_TRUE(p);
    EXPECT_EQ(3, p->GetInputSize());
    EXPECT_EQ(4, p->GetNumOutput());

    // Without a context there are no counts, so the length is 0 and even a genome that served just
    // before is refused.
    PerceptronFactory detached(nullptr);
    EXPECT_EQ(0, detached.GetGenomeLength());
    EXPECT_EQ(nullptr, detached.Create(genome.get()));
}

TEST(PerceptronFactoryTest, DialogSetsBitsAndReturnsTheNewLength)
{
    NNTestContext context(8, 2);
    PerceptronFactory factory(&context);
    ScriptedPrompt prompt;
    // The answer is set before the call because the dialog takes it during ConfigGenomeEncoding().
    // Ten bits make 18 * 10 = 180 genes.
    prompt.Answer(ScriptedPrompt::NUMBER, 10);
    EXPECT_EQ(180, factory.ConfigGenomeEncoding());
    EXPECT_EQ(10, factory.GetWeightNumBits());
    ASSERT_EQ(1u, prompt.Asked().size());
    EXPECT_EQ("number: Configure genome encoding Perceptron: Enter the number of bits to be used for the "
              "encoding of one weight. (An integer between 1 and 16.)",
              prompt.Asked()[0]);
}

TEST(PerceptronFactoryTest, CancelledDialogKeepsTheBits)
{
    NNTestContext context(8, 2);
    PerceptronFactory factory(&context);
    factory.SetWeightNumBits(9);
    ScriptedPrompt prompt;
    // -1 is what the number dialog gives when it is cancelled. It must not be taken as a bit
    // count, and the length returned is that of the bits kept, 18 * 9 = 162.
    prompt.Answer(ScriptedPrompt::NUMBER, -1);
    EXPECT_EQ(162, factory.ConfigGenomeEncoding());
    EXPECT_EQ(9, factory.GetWeightNumBits());
}

TEST(PerceptronFactoryTest, SettingsRoundTrip)
{
    NNTestContext context(8, 2);
    PerceptronFactory saved(&context);
    // Unlike the initial 6, so a load that changed nothing would be noticed.
    saved.SetWeightNumBits(11);
    std::string text = SaveToText(saved);
    EXPECT_EQ(" <nn-perceptron weight_num_bits=\"11\"> </nn-perceptron>", text);

    PerceptronFactory loaded(&context);
    ASSERT_TRUE(LoadFromText(text, loaded));
    EXPECT_EQ(11, loaded.GetWeightNumBits());
}

class PerceptronBadSettingTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(PerceptronBadSettingTest, KeepsTheBitsAndNamesTheAttribute)
{
    NNTestContext context(8, 2);
    PerceptronFactory factory(&context);
    factory.SetWeightNumBits(7);
    std::string text = std::string("<nn-perceptron weight_num_bits=\"") + GetParam() + "\"></nn-perceptron>";
    CaptureStatus status;
    // A bad value doesn't make the load fail: it is reported by the attribute's name, and the
    // factory keeps the 7 bits it had.
    ASSERT_TRUE(LoadFromText(text, factory));
    EXPECT_EQ(7, factory.GetWeightNumBits());
    EXPECT_TRUE(status.Contains("weight_num_bits")) << status.Dump();
}

// 257 would pass for 1 if only its low byte were read.
INSTANTIATE_TEST_SUITE_P(Values, PerceptronBadSettingTest,
                         ::testing::Values("0", "17", "257", "-3", "abc"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters and digits, so other characters
                             // become m: "-3" gives vm3. Without that replacement GoogleTest would
                             // reject the name.
                             std::string name = "v";
                             for (const char* c = info.param; *c; ++c)
                                 name += std::isalnum((unsigned char)*c) ? *c : 'm';
                             return name;
                         });

TEST(PerceptronFactoryTest, MissingAttributeKeepsTheBits)
{
    NNTestContext context(8, 2);
    PerceptronFactory factory(&context);
    factory.SetWeightNumBits(3);
    CaptureStatus status;
    ASSERT_TRUE(LoadFromText("<nn-perceptron></nn-perceptron>", factory));
    EXPECT_EQ(3, factory.GetWeightNumBits());
    EXPECT_TRUE(status.Contains("weight_num_bits")) << status.Dump();
    // Called with null for both arguments, Load() has to return and leave the bits alone.
    factory.Load(nullptr, nullptr);
    EXPECT_EQ(3, factory.GetWeightNumBits());
}

} // namespace
