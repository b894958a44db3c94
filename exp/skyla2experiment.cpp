/*
 * Carries vision bytes from the airship to the network and the two outputs back to the propellers,
 * or hands the network's genome to the airship's board and collects the results there. InitRobot
 * has to succeed first, because it sets the typed pointer that the other steps work through.
 * Without that pointer, inputs and scores are 0 and the calls that command the airship return an
 * error code.
 */
#include "exp/skyla2experiment.h"

#include <cstring>

#include <wx/dc.h>

#include "exp/greyrow.h"
#include "exp/kheperadrive.h"
#include "nn/iembeddednn.h"
#include "nn/neuralnetwork.h"
#include "robot/skyla2.h"
#include "utils/statusline.h"
#include "utils/xml/xmlelement.h"

const wxString Skyla2Experiment::ItemDesc = "Vision-based navigation with SkylaII";

namespace
{
const char* const WHO = "Skyla2Experiment";

signed char MotorCommand(float output)
{
    // An output of 0.5 means standstill. An output of 1 gives 63.5, cut to 63, and 0 gives -63, so
    // outputs within 0 ... 1 fit a signed char.
    return (signed char)((output - 0.5f) * Skyla2Experiment::MOTOR_RANGE);
}
} // namespace

Skyla2Experiment::Skyla2Experiment() : mSkyla(nullptr)
{
    // GetVisionValues may be called before the first cycle, and SetNNInput fills only the first
    // six entries, so the whole array is cleared here.
    std::memset(mVisionValues, 0, sizeof(mVisionValues));
    AllocNeuronInput(NUM_INPUTS);
}

Skyla2Experiment::~Skyla2Experiment() = default;

unsigned char Skyla2Experiment::GetNumSensorNeurons()
{
    return NUM_INPUTS;
}

unsigned char Skyla2Experiment::GetNumOutputNeurons()
{
    return NUM_OUTPUTS;
}

signed char Skyla2Experiment::InitRobot()
{
    // Assigned even on failure: after a change to another robot the pointer becomes null instead
    // of keeping the old airship.
    mSkyla = dynamic_cast<Skyla2*>(mRobot);
    if (!mSkyla)
    {
        StatusLine(wxString(WHO) + " - The robot is not the SkylaII; choose it in Options > Robot.");
        return ERR_NOT_SKYLA2;
    }
    return 0;
}

signed char Skyla2Experiment::InitEpoch(unsigned short)
{
    return 0;
}

signed char Skyla2Experiment::SetNNInput()
{
    const unsigned char* vision = mSkyla ? mSkyla->GetVisionData() : nullptr;
    // Both counts the airship knows (8 and 50) cover the six values.
    for (unsigned i = 0; i < NUM_INPUTS; ++i)
    {
        // With no airship or no vision data the inputs turn to 0 rather than keep the values of an
        // earlier cycle.
        mVisionValues[i] = vision ? vision[i] : 0;
        mNeuronInput[i] = (float)mVisionValues[i] / 255.0f;
    }
    if (mNeuralNetwork)
        mNeuralNetwork->SetInput(mNeuronInput.data());
    SetChanged();
    return 0;
}

signed char Skyla2Experiment::ProcessNNOutput()
{
    const std::vector<float> outputs = NetworkOutputs(mNeuralNetwork, NUM_OUTPUTS);
    SetChanged();
    if (!mSkyla)
        return ERR_NOT_SKYLA2;
    return mSkyla->SetMotors(MotorCommand(outputs[0]), MotorCommand(outputs[1]));
}

float Skyla2Experiment::ComputeFitness()
{
    if (!mSkyla)
        return 0.0f;
    const float speed = (float)mSkyla->GetSpeed();
    // Backward flight scores the same as hovering: a speed of -3 gives 0.
    return speed < 0.0f ? 0.0f : speed;
}

// --- embedded network ---

signed char Skyla2Experiment::SetEmbeddedGenome()
{
    // The board interface is separate from the network's base class, so it has to be queried at
    // run time. The cast gives null for a network without it and also when there is no network; a
    // missing genome buffer is refused the same way.
    IEmbeddedNN* embedded = dynamic_cast<IEmbeddedNN*>(mNeuralNetwork);
    if (!embedded || !embedded->GetEmbeddedGenomeBuffer())
    {
        StatusLine(wxString(WHO) + " - This NN has no IEmbeddedNN interface.");
        return ERR_NOT_EMBEDDED;
    }
    // Tested after the network, so when both are unsuitable the caller gets ERR_NOT_EMBEDDED.
    if (!mSkyla)
        return ERR_NOT_SKYLA2;
    return mSkyla->SetEmbeddedGenome(embedded->GetEmbeddedGenomeBuffer(), embedded->GetEmbeddedGenomeBufferSize());
}

signed char Skyla2Experiment::StartEmbeddedEpoch(unsigned short numCycles, unsigned short cycleTime)
{
    if (!mSkyla)
        return ERR_NOT_SKYLA2;
    return mSkyla->StartEmbeddedEpoch(numCycles, cycleTime);
}

float Skyla2Experiment::GetEmbeddedFitness()
{
    // The board's figure is passed on without the lower limit that ComputeFitness applies.
    return mSkyla ? (float)mSkyla->GetEmbeddedFitness() : 0.0f;
}

unsigned short Skyla2Experiment::GetActualEmbeddedNumCycles()
{
    return mSkyla ? mSkyla->GetActualEmbeddedNumCycles() : 0;
}

// --- log and drawing ---

void Skyla2Experiment::LogLegenda(Logger*) {}

void Skyla2Experiment::Log(Logger*) {}

void Skyla2Experiment::PaintExperiment(wxDC& dc, wxPoint& position, wxSize&)
{
    const int x = position.x, y = position.y;
    dc.SetPen(*wxBLACK_PEN);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(wxString::Format("Preprocessed vision (scale factor = %.1f)", 1.0), x + 150, y);
    // Draws the scaled inputs as SetNNInput left them, so the squares show what the network was
    // given.
    PaintGreyRow(dc, x + 150, y + 20, mNeuronInput.data(), NUM_INPUTS, 15, 30, 14);
    dc.DrawText("Black = 0%, white = 100%", x + 150, y + 60);
}

// --- settings ---

XMLElement* Skyla2Experiment::SaveSelf()
{
    XMLElement* element = Experiment::SaveSelf();
    element->SetName(GetStaticXMLType());
    return element;
}

wxString Skyla2Experiment::GetXMLName()
{
    return GetShortXMLName();
}

wxString Skyla2Experiment::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString Skyla2Experiment::GetDesc() const
{
    return ItemDesc;
}
