// The sigmoid factory's dialogs: genome encoding and architecture.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nn/nntestcontext.h"
#include "nn/sigmoid/sigmoidtesthelpers.h"
#include "support/capturestatus.h"
#include "support/scriptedprompt.h"

namespace
{

// The padding of 60 spaces is part of the text, so the expected prompts must carry it too. Both
// choice dialogs use this message.
const wxString ARCHITECTURE_MESSAGE = "Please select the network architecture:" + wxString(' ', 60);

// The return value of the dialog sequence is the genome length under the new counts, so a caller
// can resize from it without asking the factory again.
TEST(SigmoidEncodingDialogTest, FourAnswersSetTheGeneCountsAndGiveTheNewLength)
{
    NNTestContext context(8, 2);
    SigmoidNNFactory factory(&context);
    ScriptedPrompt prompt;
    // Answers are used up in the order the dialogs appear: alpha genes, sign genes, existence
    // genes, strength genes.
    prompt.Answer(ScriptedPrompt::NUMBER, 5)
        .Answer(ScriptedPrompt::NUMBER, 1)
        .Answer(ScriptedPrompt::NUMBER, 1)
        .Answer(ScriptedPrompt::NUMBER, 7);
    CaptureStatus status;
    // 6 genes per neuron, 8 per slot: 6 * 2 + 8 * 2 * 11.
    EXPECT_EQ(188, factory.ConfigGenomeEncoding());
    // The new length is also reported to the user as a status line.
    EXPECT_TRUE(status.Has("Genome length is 188.")) << status.Dump();
    EXPECT_EQ(5, factory.GetNeuronBits(0));
    EXPECT_EQ(1, factory.GetNeuronBits(1));
    EXPECT_EQ(1, factory.GetSynapseBits(0));
    EXPECT_EQ(7, factory.GetSynapseBits(1));
    const std::vector<wxString> expected = {
        "number: Configure genome encoding: Choose the number of bits to code the sigmoid neuron parameter",
        "number: Configure genome encoding: Choose the number of bits (0 or 1) to code the sign of the neuron",
        "number: Configure genome encoding: Choose the number of bits to code the existence of a synapse",
        "number: Configure genome encoding: Choose the number of bits to code the strength of a synapse"};
    EXPECT_EQ(expected, prompt.Asked());
}

// Each dialog is judged by itself: a cancelled or refused answer leaves its own count alone, and
// the dialogs after it are still shown.
TEST(SigmoidEncodingDialogTest, CancelledOrRefusedAnswersKeepTheCounts)
{
    NNTestContext context(8, 2);
    SigmoidNNFactory factory(&context);
    // Differs from the default of 0, so a cancel that reset the count would be noticed.
    factory.SetNeuronBits(0, 3);
    ScriptedPrompt prompt;
    // Cancel; 2 sign genes; 0 is a valid count; more than 31 strength genes
    // cannot be decoded.
    prompt.Answer(ScriptedPrompt::NUMBER, -1)
        .Answer(ScriptedPrompt::NUMBER, 2)
        .Answer(ScriptedPrompt::NUMBER, 0)
        .Answer(ScriptedPrompt::NUMBER, 32);
    // Alpha keeps 3 genes for each of the 2 outputs; the 88 are the unchanged 4 strength genes for
    // 2 * 11 slots.
    EXPECT_EQ(3 * 2 + 88, factory.ConfigGenomeEncoding());
    EXPECT_EQ(3, factory.GetNeuronBits(0));
    EXPECT_EQ(0, factory.GetNeuronBits(1));
    // This 0 was accepted, but it equals the default, so the length does not change through it.
    EXPECT_EQ(0, factory.GetSynapseBits(0));
    EXPECT_EQ(4, factory.GetSynapseBits(1));
}

// Snapshot of the six architecture settings the dialogs can change. The member order matters,
// because the cases below fill it by position.
struct ArchitectureState
{
    bool fully;
    // Not set together with onlyOutput in the results below: choosing recurrence among outputs
    // only gives recurrent false and onlyOutput true.
    bool recurrent;
    bool onlyOutput;
    unsigned char internal;
    // Number of inputs wired straight to the outputs although there is a hidden layer; 0 when no
    // such wiring was chosen.
    unsigned char direct;
    unsigned char range;
};

// Lets one EXPECT_EQ compare the whole architecture. A new member has to be added here as well, or
// a difference in it goes unnoticed.
bool operator==(const ArchitectureState& a, const ArchitectureState& b)
{
    return a.fully == b.fully && a.recurrent == b.recurrent && a.onlyOutput == b.onlyOutput &&
           a.internal == b.internal && a.direct == b.direct && a.range == b.range;
}

// Used by the test library to print both states when they differ. The casts make the counts appear
// as numbers, since an unsigned char would be streamed as a character.
std::ostream& operator<<(std::ostream& os, const ArchitectureState& s)
{
    return os << "{fully " << s.fully << ", recurrent " << s.recurrent << ", onlyOutput " << s.onlyOutput
              << ", internal " << (int)s.internal << ", direct " << (int)s.direct << ", range " << (int)s.range
              << "}";
}

// Reads the settings back in the member order of ArchitectureState; a swapped pair would still
// compile, because neighbouring members share a type.
ArchitectureState StateOf(const SigmoidNNFactory& f)
{
    return ArchitectureState{f.GetFullyConnected(),  f.GetRecurrent(),
                             f.GetRecurrentOnlyOutput(), f.GetNumInternal(),
                             f.GetNumInputDirectlyConnectedOutput(), f.GetStrengthRange()};
}

// One scripted reply. For a choice the answer is the index in the list shown, for a number it is
// the value typed, and -1 stands for cancel in both.
struct Step
{
    ScriptedPrompt::Kind kind;
    long answer;
};

// One run through the dialogs. In directOnlyOutput, index 2 picks the hidden layer with direct
// inputs and index 1 recurrence among outputs only; then 4 hidden neurons, 3 direct inputs and
// range 2 give {false, false, true, 4, 3, 2}.
struct ArchitectureCase
{
    const char* name;
    ArchitectureState before;
    // Four steps normally, five when direct inputs are chosen, because that choice adds a question
    // between the hidden neurons and the range.
    std::vector<Step> script; // exactly the questions asked, in order
    ArchitectureState after;
};

void PrintTo(const ArchitectureCase& c, std::ostream* os)
{
    *os << c.name;
}

class SigmoidArchitectureDialogTest : public ::testing::TestWithParam<ArchitectureCase>
{
};

TEST_P(SigmoidArchitectureDialogTest, AnswersGiveTheArchitecture)
{
    const ArchitectureCase& c = GetParam();
    NNTestContext context(8, 2);
    SigmoidNNFactory factory(&context);
    // The starting state matters beyond the values kept on cancel: it also decides the order of
    // the entries in both lists, so the same index can mean another architecture.
    factory.SetFullyConnected(c.before.fully);
    factory.SetRecurrent(c.before.recurrent);
    factory.SetRecurrentOnlyOutput(c.before.onlyOutput);
    factory.SetNumInternal(c.before.internal);
    factory.SetNumInputDirectlyConnectedOutput(c.before.direct);
    factory.SetStrengthRange(c.before.range);
    {
        ScriptedPrompt prompt;
        // The whole script is queued before the dialogs run, because ConfigNeuralNetwork asks all
        // its questions within one call.
        for (const Step& s : c.script)
            prompt.Answer(s.kind, s.answer);
        factory.ConfigNeuralNetwork();
    }
    // Compares all six settings, so a setting that should have stayed as it was is checked along
    // with the changed ones.
    EXPECT_EQ(c.after, StateOf(factory));
}

const ScriptedPrompt::Kind CHOICE = ScriptedPrompt::CHOICE;
const ScriptedPrompt::Kind NUMBER = ScriptedPrompt::NUMBER;
// Repeats the values of a newly built factory: fully connected, recurrent, no hidden neurons, no
// direct inputs, range 4. If the factory's defaults change, this line and the cases starting from
// it no longer describe a fresh factory.
const ArchitectureState DEFAULTS{true, true, false, 0, 0, 4};

// Fully connected lists "Fully connected", hidden layer, hidden layer with
// direct inputs; otherwise the two hidden layers come first. Recurrent
// lists all, outputs only, feed-forward; otherwise the reverse.
INSTANTIATE_TEST_SUITE_P(
    Cases, SigmoidArchitectureDialogTest,
    ::testing::Values(
        ArchitectureCase{"keepFullyRecurrent", DEFAULTS,
                         {{CHOICE, 0}, {CHOICE, 0}, {NUMBER, 2}, {NUMBER, 6}},
                         {true, true, false, 2, 0, 6}},
        ArchitectureCase{"hiddenFeedforward", DEFAULTS,
                         {{CHOICE, 1}, {CHOICE, 2}, {NUMBER, 3}, {NUMBER, 5}},
                         {false, false, false, 3, 0, 5}},
        ArchitectureCase{"directOnlyOutput", DEFAULTS,
                         {{CHOICE, 2}, {CHOICE, 1}, {NUMBER, 4}, {NUMBER, 3}, {NUMBER, 2}},
                         {false, false, true, 4, 3, 2}},
        // A hidden layer needs a hidden neuron: 0 is refused, 1 stays.
        ArchitectureCase{"hiddenNeedsANeuron", DEFAULTS,
                         {{CHOICE, 1}, {CHOICE, 0}, {NUMBER, 0}, {NUMBER, -1}},
                         {false, true, false, 1, 0, 4}},
        // Direct inputs: 0 is refused and the minimum of 1 stays.
        ArchitectureCase{"directNeedsAnInput", DEFAULTS,
                         {{CHOICE, 2}, {CHOICE, 0}, {NUMBER, 2}, {NUMBER, 0}, {NUMBER, 0}},
                         {false, true, false, 2, 1, 4}},
        ArchitectureCase{"feedforwardWithoutHiddenIsFully", DEFAULTS,
                         {{CHOICE, 0}, {CHOICE, 2}, {NUMBER, 0}, {NUMBER, 4}},
                         {true, false, false, 0, 0, 4}},
        // Without recurrence hidden neurons always make a hidden layer.
        ArchitectureCase{"feedforwardWithHiddenIsLayered", DEFAULTS,
                         {{CHOICE, 0}, {CHOICE, 2}, {NUMBER, 2}, {NUMBER, 4}},
                         {false, false, false, 2, 0, 4}},
        ArchitectureCase{"onlyOutputKeepsTheHiddenLayer", {false, true, false, 2, 0, 4},
                         {{CHOICE, 0}, {CHOICE, 1}, {NUMBER, -1}, {NUMBER, 4}},
                         {false, false, true, 2, 0, 4}},
        // From a hidden, feed-forward network the lists are in the other
        // order: index 2 is "Fully connected" and then all recurrent.
        ArchitectureCase{"otherOrder", {false, false, false, 2, 0, 4},
                         {{CHOICE, 2}, {CHOICE, 2}, {NUMBER, 0}, {NUMBER, 4}},
                         {true, true, false, 0, 0, 4}},
        ArchitectureCase{"otherOrderFirstEntries", {false, false, true, 2, 0, 4},
                         {{CHOICE, 0}, {CHOICE, 0}, {NUMBER, 2}, {NUMBER, 4}},
                         {false, false, false, 2, 0, 4}},
        // Cancelling everything keeps a hidden layer with direct inputs.
        ArchitectureCase{"cancelAll", {false, true, false, 3, 2, 6},
                         {{CHOICE, -1}, {CHOICE, -1}, {NUMBER, -1}, {NUMBER, -1}, {NUMBER, -1}},
                         {false, true, false, 3, 2, 6}},
        // The plain hidden layer drops the direct inputs.
        ArchitectureCase{"hiddenDropsDirect", {false, true, false, 3, 2, 6},
                         {{CHOICE, 0}, {CHOICE, 0}, {NUMBER, 3}, {NUMBER, 6}},
                         {false, true, false, 3, 0, 6}},
        // An earlier count of direct inputs is offered again and kept.
        ArchitectureCase{"directKeptOnCancel", {false, true, false, 3, 2, 6},
                         {{CHOICE, 1}, {CHOICE, 0}, {NUMBER, 3}, {NUMBER, -1}, {NUMBER, 6}},
                         {false, true, false, 3, 2, 6}},
        // Above the dialogs' limits nothing is taken.
        ArchitectureCase{"limits", DEFAULTS,
                         {{CHOICE, 0}, {CHOICE, 0}, {NUMBER, 51}, {NUMBER, 51}},
                         {true, true, false, 0, 0, 4}}),
    [](const ::testing::TestParamInfo<ArchitectureCase>& info) { return std::string(info.param.name); });

// Checks the wording and order of the questions; the resulting architecture is covered by the
// cases above.
TEST(SigmoidArchitectureDialogTextTest, CaptionsAndMessages)
{
    NNTestContext context(8, 2);
    SigmoidNNFactory factory(&context);
    ScriptedPrompt prompt;
    // Index 2 in the default list order is the hidden layer with direct inputs, the path on which
    // all five questions appear.
    prompt.Answer(CHOICE, 2).Answer(CHOICE, 0).Answer(NUMBER, 2).Answer(NUMBER, 1).Answer(NUMBER, 4);
    factory.ConfigNeuralNetwork();
    const std::vector<wxString> expected = {
        "choice: Network architecture: " + ARCHITECTURE_MESSAGE,
        "choice: Network architecture: " + ARCHITECTURE_MESSAGE,
        "number: Configure neural network: Enter the number of internal neurons, in addition to the neurons used "
        "for output (defined in experiment).",
        "number: Configure neural network: Enter the number of input neurons which are directly connecting to "
        "output neurons, among the neurons used for input (defined in experiment).",
        "number: Configure neural network: Enter the positive range of synaptic strength."};
    // The whole list is compared, so an extra, missing or reordered question fails as well as a
    // changed text.
    EXPECT_EQ(expected, prompt.Asked());
}

} // namespace
