// The sigmoid network's slots, inputs, output copy, activity file and
// drawing sizes.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "nn/sigmoid/sigmoidnn.h"
#include "nn/synapse.h"
#include "support/capturestatus.h"
#include "support/tempdir.h"

namespace
{

// Checks the slot order the other tests here rely on: internal neurons first, then outputs, then
// inputs, with the bias last.
TEST(SigmoidNNTest, SlotsAreInternalOutputInputAndOneBias)
{
    // The arguments are inputs, internal neurons, outputs and strength range, so this makes 2 + 2
    // + 3 + 1 = 8 slots.
    SigmoidNN net(3, 2, 2, 4);
    ASSERT_EQ(8, net.GetSize());
    EXPECT_EQ(2, net.GetNumOutput());
    EXPECT_EQ(3, net.GetNumInput());
    EXPECT_EQ(2, net.GetNumInternal());
    // Counts the computed neurons, 2 internal and 2 output, without inputs and bias.
    EXPECT_EQ(4, net.GetNumNeurons());
    EXPECT_EQ(1, net.GetNumBias());
    EXPECT_EQ(4, net.GetStrengthRange());
    const SigmoidNeuronType expected[] = {InternalNeuron, InternalNeuron, OutputNeuron, OutputNeuron,
                                          InputNeuron,    InputNeuron,    InputNeuron,  BiasNeuron};
    for (unsigned i = 0; i < 8; ++i)
    {
        ASSERT_NE(nullptr, net.GetSigmoidNeuron(i)) << "slot " << i;
        EXPECT_EQ(expected[i], net.GetSigmoidNeuron(i)->GetType()) << "slot " << i;
    }
    // One past the last slot gives null instead of a neuron.
    EXPECT_EQ(nullptr, net.GetSigmoidNeuron(8));
    // The index helpers turn a position within a group into a slot: output 1 is 2 + 1 = 3, input 2
    // is 2 + 2 + 2 = 6.
    EXPECT_EQ(3u, net.OutputNeuronIndex(1));
    EXPECT_EQ(6u, net.InputNeuronIndex(2));
    EXPECT_EQ(7u, net.BiasNeuronIndex());
}

TEST(SigmoidNNTest, CountsBeyondTheSlotsGiveAnEmptyNetwork)
{
    // With the bias, 200 + 50 + 4 + 1 = 255 slots is the last count that fits and 256 the first
    // that does not. Three times 255 makes 766, whose low byte is 254, so a sum cut to eight bits
    // would wrongly pass.
    EXPECT_TRUE(SigmoidNN::Fits(200, 50, 4));
    EXPECT_FALSE(SigmoidNN::Fits(200, 50, 5));
    EXPECT_FALSE(SigmoidNN::Fits(255, 255, 255));
    SigmoidNN net(200, 50, 5, 4);
    EXPECT_EQ(0, net.GetSize());
    EXPECT_EQ(0, net.GetNumOutput());
    // As long as the requested input count, although the network ends up with no slots; the calls
    // below must cope with that empty network.
    float input[200] = {};
    net.AllocActivityStorage(3);
    net.SetInput(input);
    net.Compute();
}

TEST(SigmoidNNTest, SetInputFillsInputsAndSetsTheBiasToMinusOne)
{
    // Slots: internal 0, output 1, inputs 2 and 3, bias 4.
    SigmoidNN net(2, 1, 1, 4);
    float input[2] = {0.25f, 3.0f};
    net.SetInput(input);
    EXPECT_EQ(0.25f, net.GetSigmoidNeuron(2)->GetMembranePotential());
    EXPECT_EQ(3.0f, net.GetSigmoidNeuron(3)->GetMembranePotential());
    EXPECT_EQ(-1.0f, net.GetSigmoidNeuron(4)->GetMembranePotential());
    // The array is copied into the neurons, not kept.
    input[0] = 9.0f;
    EXPECT_EQ(0.25f, net.GetSigmoidNeuron(2)->GetMembranePotential());
    // Without an array every input reads 0.
    net.SetInput(nullptr);
    EXPECT_EQ(0.0f, net.GetSigmoidNeuron(2)->GetMembranePotential());
    EXPECT_EQ(-1.0f, net.GetSigmoidNeuron(4)->GetMembranePotential());
}

// Output k is the potential of neuron numInternal + k; an unwired neuron
// sits at 0.5.
TEST(SigmoidNNTest, ComputeCopiesTheOutputNeurons)
{
    SigmoidNN net(1, 1, 2, 4);
    net.AllocActivityStorage(2);
    new Synapse(net.GetNeuron(3), net.GetNeuron(2), 2.0f); // input -> output 1
    float input[1] = {1.0f};
    net.SetInput(input);
    // No cycle was set, so this computes cycle 0, and the activity of neuron 0 is read back from
    // there.
    net.Compute();
    EXPECT_EQ(0.5f, net.GetOutputValue(0));
    EXPECT_NEAR(0.8807970779778823, net.GetOutputValue(1), 1e-7);
    EXPECT_EQ(0.5f, net.GetSigmoidNeuron(0)->GetActivity(0));
}

TEST(SigmoidNNTest, ActivityFileHasAHeaderALinePerNeuronAndAnEnd)
{
    SigmoidNN net(1, 0, 1, 4);
    net.AllocActivityStorage(5);
    // Slot 0 is the output, slot 1 the input and slot 2 the unwired bias.
    new Synapse(net.GetNeuron(1), net.GetNeuron(0), 2.0f);
    float values[] = {0.0f, 1.0f, -3.0f};
    for (unsigned short c = 0; c < 3; ++c)
    {
        // The cycle has to be set before Compute, which records activities under it. The output
        // gives sigma(2 * 0) = 0.50, then sigma(2 * 1) = 0.88.
        net.SetCurrentCycle(c);
        net.SetInput(&values[c]);
        net.Compute();
    }
    TempDir dir;
    wxString path = dir.File("neural.log");
    CaptureStatus status;
    ASSERT_EQ(0, net.SaveActivity(path));
    // The current cycle (2) is not written: cycles 0 and 1 only.
    EXPECT_EQ("Neural activity of SigmoidNN\n"
              "0.50 0.88 \n"
              "0.00 1.00 \n"
              "-1.00 -1.00 \n"
              "End of log\n\n",
              TempDir::Read(path));
    EXPECT_TRUE(status.Lines().empty()) << status.Dump();
}

TEST(SigmoidNNTest, ActivityFileAtCycleZeroHasEmptyLines)
{
    SigmoidNN net(1, 0, 1, 4);
    net.AllocActivityStorage(5);
    TempDir dir;
    wxString path = dir.File("neural.log");
    // At cycle 0 there is no earlier cycle to write, so the output, input and bias lines hold just
    // their line ends.
    ASSERT_EQ(0, net.SaveActivity(path));
    EXPECT_EQ("Neural activity of SigmoidNN\n\n\n\nEnd of log\n\n", TempDir::Read(path));
}

// The architecture height counts the slots other than inputs: 7 + 4 + 1 = 12 give 12 * 12 + 70 =
// 214. The activity height counts all slots, 15 * 32 + 130 = 610, and its width is one and a half
// times the architecture's.
struct PaintSizeCase
{
    unsigned char inputs;
    unsigned char internal;
    unsigned char outputs;
    int archWidth;
    int archHeight;
    int activityWidth;
    int activityHeight;
};

void PrintTo(const PaintSizeCase& c, std::ostream* os)
{
    *os << (int)c.inputs << " inputs, " << (int)c.internal << " internal, " << (int)c.outputs << " outputs";
}

class SigmoidPaintSizeTest : public ::testing::TestWithParam<PaintSizeCase>
{
};

TEST_P(SigmoidPaintSizeTest, SizesFollowTheNeuronCount)
{
    const PaintSizeCase& c = GetParam();
    SigmoidNN net(c.inputs, c.internal, c.outputs, 4);
    EXPECT_EQ(wxSize(c.archWidth, c.archHeight), net.GetPaintArchitectureSize());
    EXPECT_EQ(wxSize(c.activityWidth, c.activityHeight), net.GetPaintActivitySize());
    // The two drawings stand side by side: widths add up and the taller one sets the height, so 11
    // slots need 1100 by 295.
    EXPECT_EQ(wxSize(c.archWidth + c.activityWidth, std::max(c.archHeight, c.activityHeight)),
              net.GetPaintSize());
}

// 11 slots: 440 wide, 12 * 3 + 70 high; 32 slots still 440; 33 slots
// 12 * 33 + 50 = 446 wide and 669 for the activity.
INSTANTIATE_TEST_SUITE_P(Sizes, SigmoidPaintSizeTest,
                         ::testing::Values(PaintSizeCase{8, 0, 2, 440, 106, 660, 295},
                                           PaintSizeCase{20, 7, 4, 440, 214, 660, 610},
                                           PaintSizeCase{20, 8, 4, 446, 226, 669, 625}),
                         [](const ::testing::TestParamInfo<PaintSizeCase>& info) {
                             return std::to_string(info.param.inputs + info.param.internal +
                                                   info.param.outputs + 1) +
                                    "slots";
                         });

} // namespace
