// The spiking factory's configuration dialogs: architecture and genome
// encoding.
#include <algorithm>
#include <cmath>

#include <wx/arrstr.h>

#include "nn/spiking/spikingnn.h"
#include "nn/spiking/spikingnnfactory.h"
#include "utils/prompt.h"

namespace
{
const char* const NETWORK_CAPTION = "Configure neural network";
const char* const ENCODING_CAPTION = "Configure genome encoding";

struct ScopeName
{
    ParamScope scope;
    const char* name;
};
// This order is also the order in which the encoding dialogs appear.
const ScopeName SCOPES[] = {{PARAM_NEURALNETWORK, "nn"}, {PARAM_NEURON, "neuron"}, {PARAM_SYNAPSE, "synapse"}};

wxArrayString Choices(std::initializer_list<const char*> texts)
{
    wxArrayString choices;
    for (const char* text : texts)
        choices.Add(text);
    return choices;
}

// The index to preselect for `value` among `count` choices starting at
// `first`.
int Initial(long value, long first, int count)
{
    // With first 1 and count 6, a value of 3 preselects index 2, while 9 gives index 8, which lies
    // outside the list and falls back to 0.
    long index = value - first;
    return index >= 0 && index < count ? (int)index : 0;
}

// A float dialog preset with `value`; true and `value` set only for a
// finite answer.
bool AskFloat(const wxString& message, float& value)
{
    // The dialog works on a copy, so a cancelled or infinite answer can't disturb the caller's
    // value.
    float answer = value;
    if (!iGetFloatFromUser(message, ENCODING_CAPTION, answer) || !std::isfinite(answer))
        return false;
    value = answer;
    return true;
}
} // namespace

void SpikingNNFactory::ConfigNeuralNetwork()
{
    // Each question stands alone: an answer outside its range keeps that one setting, and the
    // dialogs continue. Members are assigned directly here, since the flag is raised once at the
    // end.
    int choice = iGetSingleChoiceIndex(
        "Please select a spiking receptor.", NETWORK_CAPTION,
        Choices({"RATE (with refractory)", "RATE ( without refractory)", "DELAY coding",
                 "RATE (deterministic pattern)"}),
        Initial(mReceptorType, NTYPE_SPIKING_RATE_RECEPTOR, 4));
    // The choice is added to the first receptor type, so the texts above must stay in enum order.
    if (choice >= 0 && choice < 4)
        mReceptorType = (NeuronType)(NTYPE_SPIKING_RATE_RECEPTOR + choice);

    choice = iGetSingleChoiceIndex("Please select a Spiking Output Analogue Converter", NETWORK_CAPTION,
                                   Choices({"Rate", "Delay", "01"}), Initial(mOutputACType, NTYPE_SPIKING_RATE_AC, 3));
    if (choice >= 0 && choice < 3)
        mOutputACType = (NeuronType)(NTYPE_SPIKING_RATE_AC + choice);

    // The update count and the output window are static settings of SpikingNN, so the answers
    // apply beyond this factory.
    long number = iGetNumberFromUser(
        "Enter the number of network updates that the network should do in one time step.", "# updates",
        NETWORK_CAPTION, SpikingNN::GetUpdatesPerCycle(), 1, SpikingNNGlobals::MAX_UPDATES_PER_CYCLE);
    if (number > 0 && number <= SpikingNNGlobals::MAX_UPDATES_PER_CYCLE)
        SpikingNN::SetUpdatesPerCycle((unsigned short)number);

    // Asked after the updates per cycle because the preset is capped by that number: a window of
    // 50 with 20 updates is offered as 20. Only the preset is capped; the dialog still accepts
    // values up to its own maximum.
    number = iGetNumberFromUser(
        "Enter the number of network updates that should be used to measure fire rates (used as output values).",
        "# updates", NETWORK_CAPTION, std::min(SpikingNN::GetOutputWindowLen(), SpikingNN::GetUpdatesPerCycle()), 1,
        SpikingNNGlobals::MAX_OUTPUT_WINDOW_LEN);
    if (number > 0 && number <= SpikingNNGlobals::MAX_OUTPUT_WINDOW_LEN)
        SpikingNN::SetOutputWindowLen((unsigned short)number);

    number = iGetNumberFromUser(
        "Enter the number of neurons that should be added additional to the neurons used for output.", "# neurons",
        NETWORK_CAPTION, mInternalSize, 0, MAX_INTERNAL_SIZE);
    // Zero is a valid answer here, unlike in the two questions before, so only negative numbers
    // count as no answer.
    if (number >= 0 && number <= MAX_INTERNAL_SIZE)
        mInternalSize = (unsigned char)number;

    choice = iGetSingleChoiceIndex(
        "Choose a network topology", NETWORK_CAPTION,
        Choices({"Fully connected", "Fully connected (no recurent output)", "Feed forward (recurent ouput)",
                 "Feed forward (no recurent)",
                 "No direct connection between sensors and outputs (NO Recurrents outputs)",
                 "No direct connection between sensors and outputs  (Recurrents outputs)"}),
        Initial(mTopologyType, SpikingNNTopology::FIRST_TYPE, 6));
    // Topology types are numbered from 1 in the order of the texts, so choice 0 becomes type 1.
    // The preselection above counts from FIRST_TYPE and has to agree with this.
    if (choice >= 0 && choice < 6)
        mTopologyType = (SpikingNNTopologyType)(choice + 1);

    // The regulator is chosen anew every time; cancelling leaves none.
    SetRegulatorType(REGULATOR_NONE);
    choice = iGetSingleChoiceIndex("Choose a regulator", NETWORK_CAPTION,
                                   Choices({"No Regulator (default SpikingNN)", "Threshold Regulator"}), 0);
    if (choice == 1)
        SetRegulatorType(REGULATOR_THRESHOLD);

    // Raised even if every question was cancelled; the next GetNNTopology call then simply builds
    // an equal topology.
    mParameterChanged = true;
}

unsigned short SpikingNNFactory::ConfigGenomeEncoding()
{
    // Answers go into the layout one by one as they are given, so cancelling a later dialog
    // doesn't undo earlier ones.
    GenomeLayout& layout = *mGenomeLayout;
    for (const ScopeName& s : SCOPES)
        for (unsigned i = 0; i < layout.GetParameterNumber(s.scope); ++i)
        {
            const wxString item = layout.GetParameterName(s.scope, i) + "(" + s.name + ").";
            long bits = iGetNumberFromUser("Enter the number of bits that should be used to encode " + item,
                                           "encoding size", ENCODING_CAPTION, layout.GetParameterEncodingSize(s.scope, i),
                                           0, MAX_PARAM_BITS);
            // The -1 of a cancelled dialog fails this test, which keeps the old number of genes.
            if (bits >= 0 && bits <= MAX_PARAM_BITS)
                layout.SetParameterEncodingSize(s.scope, i, (unsigned char)bits);

            const bool analog = layout.GetParameterAnalog(s.scope, i);
            // Asks the layout rather than the answer, so that after a cancelled size question the
            // next one still fits the size in force. Without genes a fixed value is needed; with
            // genes an analog parameter needs bounds instead.
            if (layout.GetParameterEncodingSize(s.scope, i) == 0)
            {
                const wxString message = "Enter the value to use for the parameter " + item;
                if (analog)
                {
                    float value = layout.GetParameterDefaultValue(s.scope, i);
                    if (AskFloat(message, value))
                        layout.SetParameterDefaultValue(s.scope, i, value);
                }
                else
                {
                    // The number dialog answers -1 when cancelled, so -1
                    // itself cannot be chosen here.
                    const float current = layout.GetParameterDefaultValue(s.scope, i);
                    // Brings the preset into the dialog's range before the conversion to an
                    // integer: 25000 is offered as 10000, and 2.7 as 2.
                    long initial = (long)std::max((float)MIN_DIGITAL_DEFAULT,
                                                  std::min((float)MAX_DIGITAL_DEFAULT, current));
                    long value = iGetNumberFromUser(message, "default value", ENCODING_CAPTION, initial,
                                                    MIN_DIGITAL_DEFAULT, MAX_DIGITAL_DEFAULT);
                    // Other negative values such as -5 are accepted.
                    if (value != -1 && value >= MIN_DIGITAL_DEFAULT && value <= MAX_DIGITAL_DEFAULT)
                        layout.SetParameterDefaultValue(s.scope, i, (float)value);
                }
            }
            else if (analog)
            {
                // The two bounds are asked separately, and a cancelled one keeps its old value
                // while the other can still change. A digital parameter with genes gets no further
                // question.
                float low = layout.GetAnalogParameterLowBound(s.scope, i);
                if (AskFloat("Enter the low bound of the parameter " + item, low))
                    layout.SetAnalogParameterLowBound(s.scope, i, low);
                float high = layout.GetAnalogParameterHighBound(s.scope, i);
                if (AskFloat("Enter the high bound of the parameter " + item, high))
                    layout.SetAnalogParameterHighBound(s.scope, i, high);
            }
        }
    mParameterChanged = true;
    // A result of 0 means the new encoding was refused for its size, but the layout keeps the
    // settings just entered.
    return GetGenomeLength();
}
