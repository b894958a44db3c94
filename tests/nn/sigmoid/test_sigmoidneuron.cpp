// The sigmoid neuron: transfer function, delayed signals of computed
// neurons with their sign, and the activity record.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "nn/sigmoid/sigmoidneuron.h"
#include "nn/synapse.h"
#include "support/tempdir.h"
#include "utils/filewriter.h"

namespace
{

struct TransferCase
{
    const char* name;
    float alpha;
    float input;
    float strength;
    double expected;
};

void PrintTo(const TransferCase& c, std::ostream* os)
{
    *os << c.name;
}

class SigmoidTransferTest : public ::testing::TestWithParam<TransferCase>
{
};

// One input neuron feeds an output neuron: s = strength * input.
TEST_P(SigmoidTransferTest, PotentialIsOneOverOnePlusExpAlphaTimesSum)
{
    const TransferCase& c = GetParam();
    SigmoidNeuron input;
    SigmoidNeuron output;
    output.SetType(OutputNeuron);
    output.SetAlpha(c.alpha);
    new Synapse(&input, &output, c.strength);
    input.SetMembranePotential(c.input);
    output.ComputeMembranePotential(0);
    EXPECT_NEAR(c.expected, output.GetMembranePotential(), 1e-7);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SigmoidTransferTest,
    ::testing::Values(TransferCase{"logisticAtZero", -1.0f, 1.0f, 0.0f, 0.5},
                      TransferCase{"logisticOfTwo", -1.0f, 0.5f, 4.0f, 0.8807970779778823},
                      TransferCase{"logisticOfMinusThree", -1.0f, -1.0f, 3.0f, 0.04742587317756678},
                      TransferCase{"alphaZeroIgnoresInput", 0.0f, 7.0f, 3.0f, 0.5},
                      // A positive alpha turns the curve round: it falls with s.
                      TransferCase{"positiveAlphaFalls", 0.5f, 1.0f, 2.0f, 0.2689414213699951},
                      TransferCase{"positiveAlphaNegativeSum", 0.5f, 1.0f, -2.0f, 0.7310585786300049}),
    [](const ::testing::TestParamInfo<TransferCase>& info) { return std::string(info.param.name); });

// Pre-neuron `pre` (internal) with activity 0.75 at cycle 0 feeds `post`
// with strength 2: at cycle 1 a plain pre-neuron subtracts 2 * 0.75 from
// the sum, an inhibitory one adds it.
class SigmoidDelayTest : public ::testing::Test
{
protected:
    SigmoidDelayTest()
    {
        mPre.SetType(InternalNeuron);
        mPost.SetType(OutputNeuron);
        mPre.AllocActivityStorage(4);
        mPost.AllocActivityStorage(4);
        new Synapse(&mPre, &mPost, 2.0f);
        // A bias-like input adds 1 to every sum.
        mInput.SetMembranePotential(1.0f);
        new Synapse(&mInput, &mPost, 1.0f);
        // Inhibitory pre: s = 1 (input) + 2 * a; a = sigma(ln 3) = 0.75 at cycle 0.
        new Synapse(&mInput, &mPre, (float)std::log(3.0));
        mPre.ComputeMembranePotential(0);
    }

    SigmoidNeuron mInput;
    SigmoidNeuron mPre;
    SigmoidNeuron mPost;
};

TEST_F(SigmoidDelayTest, AtCycleZeroComputedNeuronsAddNothing)
{
    ASSERT_NEAR(0.75, mPre.GetActivity(0), 1e-6);
    mPost.ComputeMembranePotential(0);
    EXPECT_NEAR(1.0 / (1.0 + std::exp(-1.0)), mPost.GetMembranePotential(), 1e-7);
}

TEST_F(SigmoidDelayTest, PlainPreNeuronLowersTheSumOneCycleLate)
{
    mPost.ComputeMembranePotential(1);
    EXPECT_NEAR(1.0 / (1.0 + std::exp(-(1.0 - 1.5))), mPost.GetMembranePotential(), 1e-6);
    EXPECT_EQ(mPost.GetMembranePotential(), mPost.GetActivity(1));
}

TEST_F(SigmoidDelayTest, InhibitoryPreNeuronRaisesTheSum)
{
    mPre.SetInhibitory();
    EXPECT_TRUE(mPre.GetInhibitory());
    mPost.ComputeMembranePotential(1);
    EXPECT_NEAR(1.0 / (1.0 + std::exp(-(1.0 + 1.5))), mPost.GetMembranePotential(), 1e-6);
}

TEST_F(SigmoidDelayTest, ReadsThePreviousCycleNotTheLatestPotential)
{
    // The pre-neuron moves on to cycle 1 before the post-neuron computes:
    // the post-neuron still hears cycle 0.
    mInput.SetMembranePotential(-20.0f);
    mPre.ComputeMembranePotential(1);
    ASSERT_LT(mPre.GetMembranePotential(), 0.01f);
    mPost.ComputeMembranePotential(1);
    EXPECT_NEAR(1.0 / (1.0 + std::exp(-(-20.0 - 1.5))), mPost.GetMembranePotential(), 1e-6);
}

TEST(SigmoidNeuronTest, Defaults)
{
    SigmoidNeuron neuron;
    EXPECT_EQ(-1.0f, neuron.GetAlpha());
    EXPECT_EQ(InputNeuron, neuron.GetType());
    EXPECT_FALSE(neuron.GetInhibitory());
    EXPECT_EQ(0, neuron.GetMaxNumCycles());
    EXPECT_EQ(10, SigmoidNeuron::MembranePotentialDrawHeight);
}

TEST(SigmoidNeuronTest, InputAndBiasKeepTheirPotentialAndRecordIt)
{
    SigmoidNeuron feeder;
    feeder.SetMembranePotential(5.0f);
    for (SigmoidNeuronType type : {InputNeuron, BiasNeuron})
    {
        SigmoidNeuron neuron;
        neuron.SetType(type);
        neuron.AllocActivityStorage(2);
        new Synapse(&feeder, &neuron, 1.0f);
        neuron.SetMembranePotential(0.25f);
        neuron.ComputeMembranePotential(1);
        EXPECT_EQ(0.25f, neuron.GetMembranePotential());
        EXPECT_EQ(0.25f, neuron.GetActivity(1));
    }
}

TEST(SigmoidNeuronTest, ActivityStartsAtZeroAndStaysWithinItsStorage)
{
    SigmoidNeuron pre;
    pre.SetType(InternalNeuron);
    pre.AllocActivityStorage(3);
    for (unsigned short c = 0; c < 3; ++c)
        EXPECT_EQ(0.0f, pre.GetActivity(c)) << "cycle " << c;
    EXPECT_EQ(0.0f, pre.GetActivity(3));
    EXPECT_EQ(0.0f, pre.GetActivity(65535));

    // Computing beyond the storage keeps the potential and records nothing.
    pre.ComputeMembranePotential(7);
    EXPECT_EQ(0.5f, pre.GetMembranePotential());
    EXPECT_EQ(0.0f, pre.GetActivity(7));

    // A neuron without storage computes too, and its followers read 0.
    SigmoidNeuron bare;
    bare.SetType(InternalNeuron);
    SigmoidNeuron post;
    post.SetType(OutputNeuron);
    new Synapse(&bare, &post, 3.0f);
    bare.ComputeMembranePotential(0);
    post.ComputeMembranePotential(1);
    EXPECT_EQ(0.5f, post.GetMembranePotential());

    // A new allocation starts again from zeros.
    pre.ComputeMembranePotential(1);
    ASSERT_EQ(0.5f, pre.GetActivity(1));
    pre.AllocActivityStorage(3);
    EXPECT_EQ(0.0f, pre.GetActivity(1));
}

TEST(SigmoidNeuronTest, NonExistingSynapseAddsNothing)
{
    SigmoidNeuron input;
    input.SetMembranePotential(1.0f);
    SigmoidNeuron output;
    output.SetType(OutputNeuron);
    Synapse* synapse = new Synapse(&input, &output, 3.0f);
    synapse->SetExistence(false);
    output.ComputeMembranePotential(0);
    EXPECT_EQ(0.5f, output.GetMembranePotential());
}

TEST(SigmoidNeuronTest, SavesOneLineOfTwoDecimalValues)
{
    SigmoidNeuron neuron;
    neuron.AllocActivityStorage(4);
    const float values[] = {0.5f, 1.0f, -1.0f, 0.126f};
    for (unsigned short c = 0; c < 4; ++c)
    {
        neuron.SetMembranePotential(values[c]);
        neuron.ComputeMembranePotential(c);
    }
    TempDir dir;
    wxString path = dir.File("line.txt");
    {
        AppendingFile file;
        ASSERT_TRUE(file.Open(path));
        neuron.SaveActivity(&file, 3);
        // More cycles than stored: only the stored ones.
        neuron.SaveActivity(&file, 9);
        neuron.SaveActivity(&file, 0);
    }
    EXPECT_EQ("0.50 1.00 -1.00 \n0.50 1.00 -1.00 0.13 \n\n", TempDir::Read(path));
}

TEST(SigmoidNeuronTest, TypeLetters)
{
    EXPECT_STREQ("I", SigmoidNeuron::TypeLetter(InternalNeuron));
    EXPECT_STREQ("O", SigmoidNeuron::TypeLetter(OutputNeuron));
    EXPECT_STREQ("S", SigmoidNeuron::TypeLetter(InputNeuron));
    EXPECT_STREQ("B", SigmoidNeuron::TypeLetter(BiasNeuron));
}

} // namespace
