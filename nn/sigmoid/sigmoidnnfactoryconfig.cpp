// The configuration dialogs of the sigmoid network factory.
#include <wx/arrstr.h>

#include "nn/sigmoid/sigmoidnnfactory.h"
#include "utils/prompt.h"

namespace
{
const char* const ENCODING_CAPTION = "Configure genome encoding";
const char* const NETWORK_CAPTION = "Configure neural network";
const char* const ARCHITECTURE_CAPTION = "Network architecture";

// These labels both fill the list and identify the answer, because the choice is compared by text
// and not by position. They must stay distinct from one another.
const char* const FULLY_CONNECTED = "Fully connected";
const char* const HIDDEN_LAYER = "No direct connection between input and output (one hidden layer)";
const char* const HIDDEN_LAYER_DIRECT =
    "No direct connection between input and output except for certain input neurons (one hidden layer)";

const char* const RECURRENT_ALL = "With recurent and lateral connections for all output and internal neurons";
const char* const RECURRENT_OUTPUT = "With recurent and lateral connections for only output neurons";
const char* const FEEDFORWARD = "Feedforward (perceptron)";

wxString ArchitectureMessage()
{
    return wxString("Please select the network architecture:") + wxString(' ', 60);
}

// Asks for one gene count; the answer replaces `field` unless cancelled.
void AskBits(const wxString& prompt, const wxString& message, unsigned char max, unsigned char& field)
{
    // The answer stays a long until it is checked: a negative one such as -1 would become 255 as a
    // byte. Zero is a valid answer and switches the gene off.
    long answer = iGetNumberFromUser(message, prompt, ENCODING_CAPTION, field, 0, max);
    if (answer >= 0 && answer <= max)
        field = (unsigned char)answer;
}
}

unsigned short SigmoidNNFactory::ConfigGenomeEncoding()
{
    // Each answer is stored at once, so cancelling one dialog keeps that count and the next dialog
    // still opens.
    AskBits("Alpha :", "Choose the number of bits to code the sigmoid neuron parameter", MaxNeuronBits(0),
            mNeuronBits[0]);
    AskBits("Sign :", "Choose the number of bits (0 or 1) to code the sign of the neuron", MaxNeuronBits(1),
            mNeuronBits[1]);
    AskBits("Existence :", "Choose the number of bits to code the existence of a synapse", MaxSynapseBits(0),
            mSynapseBits[0]);
    AskBits("Strength :", "Choose the number of bits to code the strength of a synapse", MaxSynapseBits(1),
            mSynapseBits[1]);
    // A result of 0 can mean that the new counts need too long a genome; the counts entered stay
    // in place all the same.
    return GetGenomeLength();
}

// The order of the steps matters: the architecture decides the smallest internal count and whether
// direct inputs are asked for, and the last step needs both the recurrence mode and the final
// internal count. That step can overrule the first answer: fully connected, feedforward and 5
// internal neurons end as a hidden layer. It also applies to output-only recurrence, which leaves
// mIsRecurrent false.
void SigmoidNNFactory::ConfigNeuralNetwork()
{
    // 1. Architecture; the current one is listed first.
    bool directWanted = !mIsFullyConnected && mNumInputDirectlyConnectedOutput > 0;
    {
        wxArrayString choices;
        // The list order depends on the current setting, so an index has no fixed meaning; it is
        // turned back into its label before it is used.
        if (mIsFullyConnected)
        {
            choices.Add(FULLY_CONNECTED);
            choices.Add(HIDDEN_LAYER);
            choices.Add(HIDDEN_LAYER_DIRECT);
        }
        else
        {
            choices.Add(HIDDEN_LAYER);
            choices.Add(HIDDEN_LAYER_DIRECT);
            choices.Add(FULLY_CONNECTED);
        }
        int index = iGetSingleChoiceIndex(ArchitectureMessage(), ARCHITECTURE_CAPTION, choices, 0);
        if (index >= 0 && index < (int)choices.size())
        {
            const wxString& choice = choices[index];
            if (choice == FULLY_CONNECTED)
            {
                mIsFullyConnected = true;
                directWanted = false;
            }
            else if (choice == HIDDEN_LAYER)
            {
                mIsFullyConnected = false;
                // There is no separate flag for direct inputs, so a count of 0 is what tells this
                // architecture from the next one.
                mNumInputDirectlyConnectedOutput = 0;
                directWanted = false;
            }
            else
            {
                mIsFullyConnected = false;
                // The count itself is settled later: a count of 0 is raised to 1 in step 3, and
                // step 5 asks for the final number.
                directWanted = true;
            }
        }
    }

    // 2. Recurrence; the current mode's order follows mIsRecurrent.
    {
        wxArrayString choices;
        if (mIsRecurrent)
        {
            choices.Add(RECURRENT_ALL);
            choices.Add(RECURRENT_OUTPUT);
            choices.Add(FEEDFORWARD);
        }
        else
        {
            choices.Add(FEEDFORWARD);
            choices.Add(RECURRENT_OUTPUT);
            choices.Add(RECURRENT_ALL);
        }
        int index = iGetSingleChoiceIndex(ArchitectureMessage(), ARCHITECTURE_CAPTION, choices, 0);
        if (index >= 0 && index < (int)choices.size())
        {
            const wxString& choice = choices[index];
            // The three modes are held in two flags: all recurrent gives true and false, outputs
            // only gives false and true, feedforward gives false and false. Setting both from one
            // answer keeps them from being true together.
            mIsRecurrent = (choice == RECURRENT_ALL);
            mIsRecurrentOnlyOutput = (choice == RECURRENT_OUTPUT);
        }
    }

    // 3. A hidden layer needs a hidden neuron, and direct inputs at least
    // one input (an earlier count is kept).
    long minInternal = 0;
    if (!mIsFullyConnected)
    {
        minInternal = 1;
        // Raised before the dialog opens, so that cancelling it still leaves a hidden layer with
        // one neuron.
        if (mNumInternal == 0)
            mNumInternal = 1;
        if (directWanted && mNumInputDirectlyConnectedOutput == 0)
            mNumInputDirectlyConnectedOutput = 1;
    }

    // 4. Internal neurons.
    long answer = iGetNumberFromUser("Enter the number of internal neurons, in addition to the neurons used for "
                                     "output (defined in experiment).",
                                     "# neurons", NETWORK_CAPTION, mNumInternal, 0, MAX_NUM_INTERNAL);
    // The dialog accepts 0, but with a hidden layer minInternal is 1, so an answer of 0 is dropped
    // and the earlier count stays.
    if (answer >= minInternal && answer <= MAX_NUM_INTERNAL)
        mNumInternal = (unsigned char)answer;

    // 5. Direct inputs.
    if (!mIsFullyConnected && mNumInternal > 0 && directWanted)
    {
        answer = iGetNumberFromUser("Enter the number of input neurons which are directly connecting to output "
                                    "neurons, among the neurons used for input (defined in experiment).",
                                    "# neurons", NETWORK_CAPTION, mNumInputDirectlyConnectedOutput, 0,
                                    MAX_NUM_DIRECT);
        if (answer >= 1 && answer <= MAX_NUM_DIRECT)
            mNumInputDirectlyConnectedOutput = (unsigned char)answer;
    }

    // 6. Strength range.
    answer = iGetNumberFromUser("Enter the positive range of synaptic strength.", "Strength range",
                                NETWORK_CAPTION, mStrengthRange, 0, MAX_STRENGTH_RANGE);
    // The dialog also offers 0, which is ignored here just as SetStrengthRange ignores it.
    if (answer >= 1 && answer <= MAX_STRENGTH_RANGE)
        mStrengthRange = (unsigned char)answer;

    // 7. Without recurrence, a network without hidden neurons is a
    // perceptron (fully connected) and one with hidden neurons has a
    // hidden layer.
    if (!mIsRecurrent)
        mIsFullyConnected = (mNumInternal == 0);
}
