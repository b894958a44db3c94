// The spiking factory's dialogs, answered from a script: the architecture
// dialog sets every setting (cancelling keeps it) and chooses the
// regulator anew; the encoding dialog asks for each parameter's genes and
// then its fixed value or its bounds.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nn/nntestcontext.h"
#include "nn/spiking/spikingnn.h"
#include "nn/spiking/spikingnnfactory.h"
#include "spikingtesthelpers.h"
#include "support/scriptedprompt.h"

namespace
{

// Runs the factory's two configuration dialogs against queued answers, then checks the resulting
// settings and, in two tests, the questions that were asked. A test queues its answers in the
// order the factory asks, calls the factory once and reads the values back. Updates per cycle and
// output window are static in SpikingNN and outlive a factory, so the fixture puts both at 20
// first; the other settings belong to the factory or its genome layout. The two captions are part
// of each recorded question, between the dialog kind and the message.
const char* const NETWORK = "Configure neural network";
const char* const ENCODING = "Configure genome encoding";

class SpikingNNConfigTest : public ::testing::Test
{
protected:
    // Sets both static values after the members exist, so the tests can tell a kept 20 from a
    // newly answered number whatever ran before.
    SpikingNNConfigTest() : mContext(4, 2), mFactory(&mContext)
    {
        SpikingNN::SetUpdatesPerCycle(20);
        SpikingNN::SetOutputWindowLen(20);
    }

    // Declared first, so it is constructed before the constructor body changes the static settings
    // and destroyed after the factory and the context.
    RestoreSpikingGlobals mRestore;
    // Must stay above mFactory, which receives its address: members are built in declaration order
    // and destroyed in reverse.
    NNTestContext mContext;
    SpikingNNFactory mFactory;
};

// Each answer differs from the starting value, so a setting that was skipped or stored in the
// wrong place would show up.
TEST_F(SpikingNNConfigTest, ArchitectureDialogSetsEverySetting)
{
    ScriptedPrompt prompt;
    // Choice answers are zero-based list positions, not the enum values: position 1 in the
    // regulator list gives REGULATOR_THRESHOLD, while saved settings write that regulator as 2.
    prompt.Answer(ScriptedPrompt::CHOICE, 2)    // DELAY coding
        .Answer(ScriptedPrompt::CHOICE, 2)      // 01
        .Answer(ScriptedPrompt::NUMBER, 40)     // updates per cycle
        .Answer(ScriptedPrompt::NUMBER, 10)     // output window
        .Answer(ScriptedPrompt::NUMBER, 5)      // internal neurons
        .Answer(ScriptedPrompt::CHOICE, 5)      // no direct connection, recurrent outputs
        .Answer(ScriptedPrompt::CHOICE, 1);     // threshold regulator
    mFactory.ConfigNeuralNetwork();
    EXPECT_EQ(NTYPE_SPIKING_DELAY_RECEPTOR, mFactory.GetReceptorType());
    EXPECT_EQ(NTYPE_SPIKING_01_AC, mFactory.GetOutputACType());
    EXPECT_EQ(40, SpikingNN::GetUpdatesPerCycle());
    EXPECT_EQ(10, SpikingNN::GetOutputWindowLen());
    EXPECT_EQ(5, mFactory.GetInternalSize());
    EXPECT_EQ(SPTOPO_NO_DIRECT_CONNECT, mFactory.GetTopologyType());
    EXPECT_EQ(REGULATOR_THRESHOLD, mFactory.GetRegulatorType());
    ASSERT_TRUE(mFactory.GetRegulator());
    EXPECT_TRUE(mFactory.GetParameterChanged());
    // The topology has to reflect the answers too: 5 internal neurons, and input neurons of the
    // chosen receptor type.
    SpikingNNTopology* topology = mFactory.GetNNTopology();
    EXPECT_EQ(5u, topology->GetInternalNumber());
    EXPECT_EQ(NTYPE_SPIKING_DELAY_RECEPTOR, topology->GetNeuronType(topology->GetInputNeuronIndex(0)));

    const std::vector<wxString> asked = prompt.Asked();
    const std::vector<wxString> expected = {
        wxString("choice: ") + NETWORK + ": Please select a spiking receptor.",
        wxString("choice: ") + NETWORK + ": Please select a Spiking Output Analogue Converter",
        wxString("number: ") + NETWORK +
            ": Enter the number of network updates that the network should do in one time step.",
        wxString("number: ") + NETWORK +
            ": Enter the number of network updates that should be used to measure fire rates (used as output "
            "values).",
        wxString("number: ") + NETWORK +
            ": Enter the number of neurons that should be added additional to the neurons used for output.",
        wxString("choice: ") + NETWORK + ": Choose a network topology",
        wxString("choice: ") + NETWORK + ": Choose a regulator"};
    // Comparing the whole vector fixes the wording, the order and the number of questions, so one
    // extra dialog would fail here.
    EXPECT_EQ(expected, asked);
}

TEST_F(SpikingNNConfigTest, CancellingKeepsEachSettingButTheRegulator)
{
    // Three internal neurons instead of the initial 0, so a kept value cannot be mistaken for a
    // reset one.
    mFactory.SetInternalSize(3);
    mFactory.SetTopologyType(SPTOPO_FEEDFORWARD);
    // A regulator has to exist beforehand, otherwise finding none after the cancelled dialog would
    // prove nothing.
    mFactory.SetRegulatorType(REGULATOR_THRESHOLD);
    ScriptedPrompt prompt;
    // -1 stands for cancel in both dialog kinds. The seven cancels follow the dialog order:
    // receptor and converter, three numbers, then topology and regulator.
    for (int i = 0; i < 2; ++i)
        prompt.Answer(ScriptedPrompt::CHOICE, -1);
    for (int i = 0; i < 3; ++i)
        prompt.Answer(ScriptedPrompt::NUMBER, -1);
    prompt.Answer(ScriptedPrompt::CHOICE, -1).Answer(ScriptedPrompt::CHOICE, -1);
    mFactory.ConfigNeuralNetwork();
    EXPECT_EQ(NTYPE_SPIKING_RATE_RECEPTOR, mFactory.GetReceptorType());
    EXPECT_EQ(NTYPE_SPIKING_RATE_AC, mFactory.GetOutputACType());
    EXPECT_EQ(20, SpikingNN::GetUpdatesPerCycle());
    EXPECT_EQ(20, SpikingNN::GetOutputWindowLen());
    EXPECT_EQ(3, mFactory.GetInternalSize());
    EXPECT_EQ(SPTOPO_FEEDFORWARD, mFactory.GetTopologyType());
    // The regulator is chosen anew each time: cancelling leaves none.
    EXPECT_EQ(REGULATOR_NONE, mFactory.GetRegulatorType());
    EXPECT_EQ(nullptr, mFactory.GetRegulator());
}

TEST_F(SpikingNNConfigTest, NumbersOutsideTheDialogsRangesAreNotTaken)
{
    // The number dialogs refuse them (the scripted one answers cancel).
    ScriptedPrompt prompt;
    // The three numbers are 5001 updates, a window of 0 and 51 internal neurons. The choices
    // around them are valid, so the dialog runs on to its end.
    prompt.Answer(ScriptedPrompt::CHOICE, 0)
        .Answer(ScriptedPrompt::CHOICE, 0)
        .Answer(ScriptedPrompt::NUMBER, 5001)
        .Answer(ScriptedPrompt::NUMBER, 0)
        .Answer(ScriptedPrompt::NUMBER, 51)
        .Answer(ScriptedPrompt::CHOICE, 0)
        .Answer(ScriptedPrompt::CHOICE, 0);
    mFactory.ConfigNeuralNetwork();
    // All three numbers keep what they had: 20 and 20 from the fixture, 0 from the new factory.
    EXPECT_EQ(20, SpikingNN::GetUpdatesPerCycle());
    EXPECT_EQ(20, SpikingNN::GetOutputWindowLen());
    EXPECT_EQ(0, mFactory.GetInternalSize());
    EXPECT_EQ(REGULATOR_NONE, mFactory.GetRegulatorType());
}

// How many questions a parameter takes depends on its gene count and kind. With 0 genes a fixed
// value is asked for, by number dialog for the digital Sign and by text dialog for an analog
// parameter. With genes, an analog one asks for two bounds and a digital one for nothing more.
TEST_F(SpikingNNConfigTest, EncodingDialogAsksEachParameterInLayoutOrder)
{
    ScriptedPrompt prompt;
    // A skipped or added question would shift all later answers onto the wrong parameter, so this
    // list must follow the layout order exactly.
    prompt.Answer(ScriptedPrompt::NUMBER, 0)      // Sign: no genes ...
        .Answer(ScriptedPrompt::NUMBER, 5)        // ... fixed at 5 (any non-zero value is +1)
        .Answer(ScriptedPrompt::NUMBER, 4)        // Threshold: 4 genes ...
        .Answer(ScriptedPrompt::TEXT, "0.25")     // ... from 0.25
        .Answer(ScriptedPrompt::TEXT, "1.5")      // ... to 1.5
        .Answer(ScriptedPrompt::NUMBER, -1)       // MembraneTimeC: cancelled, still 0 genes ...
        .Answer(ScriptedPrompt::TEXT, "7.5")      // ... fixed at 7.5
        .Answer(ScriptedPrompt::NUMBER, 1)        // Existence: 1 gene, nothing more
        .Answer(ScriptedPrompt::NUMBER, 0)        // Strength: none ...
        .CancelText()                             // ... and its value kept
        .Answer(ScriptedPrompt::NUMBER, 2)        // Delay: 2 genes, digital: nothing more
        .Answer(ScriptedPrompt::NUMBER, 17)       // TimeC: refused, still 0 genes ...
        .Answer(ScriptedPrompt::TEXT, "inf");     // ... and no infinite value
    // 4 sensors, 2 outputs, fully connected: 2 neurons x 4 genes, 2 x 2 + 5 x 2
    // slots x 3 genes.
    EXPECT_EQ(2 * 4 + 14 * 3, mFactory.ConfigGenomeEncoding());

    // Parameters are addressed by group and position: neuron 0 to 2 are Sign, Threshold and
    // MembraneTimeC, synapse 0 to 3 are Existence, Strength, Delay and TimeC.
    GenomeLayout* layout = mFactory.GetGenomeLayout();
    EXPECT_EQ(0, layout->GetParameterEncodingSize(PARAM_NEURON, 0));
    // The answer is stored as given, 5 and not 1; only its being non-zero matters for the sign.
    EXPECT_EQ(5.0f, layout->GetParameterDefaultValue(PARAM_NEURON, 0));
    EXPECT_EQ(4, layout->GetParameterEncodingSize(PARAM_NEURON, 1));
    EXPECT_EQ(0.25f, layout->GetAnalogParameterLowBound(PARAM_NEURON, 1));
    EXPECT_EQ(1.5f, layout->GetAnalogParameterHighBound(PARAM_NEURON, 1));
    EXPECT_EQ(0, layout->GetParameterEncodingSize(PARAM_NEURON, 2));
    EXPECT_EQ(7.5f, layout->GetParameterDefaultValue(PARAM_NEURON, 2));
    EXPECT_EQ(1, layout->GetParameterEncodingSize(PARAM_SYNAPSE, 0));
    // Strength keeps its initial 1.0 because its text dialog was cancelled.
    EXPECT_EQ(1.0f, layout->GetParameterDefaultValue(PARAM_SYNAPSE, 1));
    EXPECT_EQ(2, layout->GetParameterEncodingSize(PARAM_SYNAPSE, 2));
    EXPECT_EQ(0, layout->GetParameterEncodingSize(PARAM_SYNAPSE, 3));
    // "inf" is refused, so TimeC keeps its initial 10.0.
    EXPECT_EQ(10.0f, layout->GetParameterDefaultValue(PARAM_SYNAPSE, 3));

    const std::vector<wxString> asked = prompt.Asked();
    // Sign 2, Threshold 3, MembraneTimeC 2, Existence 1, Strength 2, Delay 1 and TimeC 2 questions
    // make 13. The assertion stops the test before the indexed checks could read past the end.
    ASSERT_EQ(13u, asked.size());
    const wxString number = wxString("number: ") + ENCODING + ": ";
    const wxString text = wxString("text: ") + ENCODING + ": ";
    EXPECT_EQ(number + "Enter the number of bits that should be used to encode Sign(neuron).", asked[0]);
    EXPECT_EQ(number + "Enter the value to use for the parameter Sign(neuron).", asked[1]);
    EXPECT_EQ(text + "Enter the low bound of the parameter Threshold(neuron).", asked[3]);
    EXPECT_EQ(text + "Enter the high bound of the parameter Threshold(neuron).", asked[4]);
    EXPECT_EQ(text + "Enter the value to use for the parameter MembraneTimeC(neuron).", asked[6]);
    EXPECT_EQ(number + "Enter the number of bits that should be used to encode Existence(synapse).", asked[7]);
    EXPECT_EQ(number + "Enter the number of bits that should be used to encode TimeC(synapse).", asked[11]);
}

} // namespace
