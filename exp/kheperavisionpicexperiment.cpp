/*
 * Drives a Khepera from its raw vision values through a network of fixed input width, and can also
 * hand that network to the robot to run by itself. On the host path InitRobot works out how many
 * inputs have no pixel, InitEpoch runs the reflex phase, and SetNNInput, ProcessNNOutput and
 * ComputeFitness serve each cycle. On the embedded path the genome is sent, an epoch is started on
 * the robot, and its fitness and cycle count are read back. Both paths share mKhepera and the
 * motor scale.
 */
#include "exp/kheperavisionpicexperiment.h"

#include <wx/dc.h>

#include "exp/experimentsettings.h"
#include "exp/greyrow.h"
#include "exp/kheperadrive.h"
#include "nn/iembeddednn.h"
#include "nn/neuralnetwork.h"
#include "robot/khepera.h"
#include "utils/logger.h"
#include "utils/statusline.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

const wxString KheperaVisionPicExperiment::ItemDesc = "Vision-based navigation with Khepera and PIC-NN";

namespace
{
const char* const WHO = "KheperaVisionPicExperiment";
// Half of the 0 to 1 range that real pixels are scaled to, so an unused input looks like a medium
// grey.
const float DUMMY_INPUT = 0.5f;
} // namespace

// Until InitRobot has counted the robot's pixels, every input counts as a dummy.
KheperaVisionPicExperiment::KheperaVisionPicExperiment()
    : mNumDummyInputs(NumPixels), mMotorScale(DEFAULT_MOTOR_SCALE), mKhepera(nullptr),
      mVisionInput(NumPixels, DUMMY_INPUT)
{
    AllocNeuronInput(NumPixels);
}

KheperaVisionPicExperiment::~KheperaVisionPicExperiment() = default;

unsigned char KheperaVisionPicExperiment::GetNumSensorNeurons()
{
    return NumPixels;
}

unsigned char KheperaVisionPicExperiment::GetNumOutputNeurons()
{
    return NUM_OUTPUTS;
}

bool KheperaVisionPicExperiment::SetMotorScale(int motorScale)
{
    if (motorScale < 1 || motorScale > MAX_MOTOR_SCALE)
        return false;
    mMotorScale = (unsigned char)motorScale;
    return true;
}

// --- run ---

signed char KheperaVisionPicExperiment::InitRobot()
{
    mKhepera = dynamic_cast<Khepera*>(mRobot);
    if (!mKhepera)
    {
        StatusLine(wxString(WHO) + " - The robot is not a Khepera; choose the Khepera in Options > Robot.");
        return ERR_NOT_KHEPERA;
    }
    // The old setting is read before the mask is replaced, so that delta positions stay enabled
    // for the odometry track if they were on.
    const bool deltaPositions = mKhepera->GetSensorEnabled(SENSOR_DELTA_POSITION);
    unsigned int mask = SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_VISION;
    if (deltaPositions)
        mask |= SENSOR_DELTA_POSITION;
    mKhepera->SetSensorMask(mask);
    const unsigned pixels = mKhepera->GetNumVision();
    // Fewer pixels than inputs can be padded, but surplus pixels would have no input to go to, so
    // the robot is refused.
    if (pixels > NumPixels)
    {
        StatusLine(wxString(WHO) + " - Error: the PIC-NN has only 32 inputs.");
        // Forgetting the robot makes the other methods take their path for no robot instead of
        // driving one that was refused.
        mKhepera = nullptr;
        return ERR_TOO_MANY_PIXELS;
    }
    // The test above guarantees that the subtraction cannot wrap. With 32 inputs, a robot
    // delivering 25 values leaves 7 dummies.
    mNumDummyInputs = (unsigned char)(NumPixels - pixels);
    StatusLine(wxString::Format("%s - %d pixels are dummy inputs", WHO, (int)mNumDummyInputs));
    return 0;
}

signed char KheperaVisionPicExperiment::InitEpoch(unsigned short cycle)
{
    return KheperaReflexEpochStart(mKhepera, cycle, REFLEX_CYCLES);
}

signed char KheperaVisionPicExperiment::SetNNInput()
{
    const unsigned char* vision = mKhepera ? mKhepera->GetVisionData() : nullptr;
    for (unsigned i = 0; i < NumPixels; ++i)
    {
        // The pointer is tested first, so without a robot every input becomes a dummy and no
        // vision data is touched. A byte of 51 gives 0.2; unlike a dummy, it is not inverted or
        // filtered either.
        mVisionInput[i] = vision && i < RealPixels() ? (float)vision[i] / 255.0f : DUMMY_INPUT;
        mNeuronInput[i] = mVisionInput[i];
    }
    if (mNeuralNetwork)
        mNeuralNetwork->SetInput(mNeuronInput.data());
    SetChanged();
    return 0;
}

signed char KheperaVisionPicExperiment::ProcessNNOutput()
{
    mOutput = NetworkOutputs(mNeuralNetwork, NUM_OUTPUTS);
    signed char left, right;
    // The two wheel variables have no value until this call fills them.
    KheperaVisionWheels(mOutput, false, mMotorScale, left, right);
    SetChanged();
    // The outputs are stored before this test, so they can be logged even when there is no robot
    // and the result is 1.
    if (!mKhepera)
        return 1;
    return mKhepera->SetMotors(left, right);
}

float KheperaVisionPicExperiment::ComputeFitness()
{
    if (!mKhepera)
        return 0.0f;
    // The mean wheel speed over the motor scale: 6 and -2 at scale 10 give 0.2. One wheel may turn
    // back as long as the mean is forward; a negative mean is cut to 0.
    const float fitness =
        ((float)mKhepera->GetSpeedLeft() + (float)mKhepera->GetSpeedRight()) / (float)mMotorScale / 2.0f;
    return fitness < 0.0f ? 0.0f : fitness;
}

// --- embedded network ---

signed char KheperaVisionPicExperiment::SetEmbeddedGenome()
{
    // The cast is null both for a missing network and for one that cannot be embedded, and the
    // buffer is asked for only when it succeeded.
    IEmbeddedNN* embedded = dynamic_cast<IEmbeddedNN*>(mNeuralNetwork);
    if (!embedded || !embedded->GetEmbeddedGenomeBuffer())
    {
        StatusLine(wxString(WHO) + " - This NN has no IEmbeddedNN interface.");
        return ERR_NOT_EMBEDDED;
    }
    if (!mKhepera)
        return 1;
    return mKhepera->SetEmbeddedGenome(embedded->GetEmbeddedGenomeBuffer(), embedded->GetEmbeddedGenomeBufferSize());
}

signed char KheperaVisionPicExperiment::StartEmbeddedEpoch(unsigned short numCycles, unsigned short cycleTime)
{
    if (!mKhepera)
        return 1;
    return mKhepera->StartEmbeddedEpoch(numCycles, cycleTime);
}

float KheperaVisionPicExperiment::GetEmbeddedFitness()
{
    if (!mKhepera)
        return 0.0f;
    // Divides by twice the motor scale as ComputeFitness does, so a value of 12 at scale 10 gives
    // 0.6. A negative value is passed on here rather than cut to 0.
    return (float)mKhepera->GetEmbeddedFitness() / (float)mMotorScale / 2.0f;
}

unsigned short KheperaVisionPicExperiment::GetActualEmbeddedNumCycles()
{
    return mKhepera ? mKhepera->GetActualEmbeddedNumCycles() : 0;
}

// --- log and drawing ---

void KheperaVisionPicExperiment::LogLegenda(Logger* logger)
{
    logger->WriteString("NeuronInput[0..32] Output[0..2]\n");
}

void KheperaVisionPicExperiment::Log(Logger* logger)
{
    LogInputsAndOutputs(logger, mOutput, NUM_OUTPUTS);
}

void KheperaVisionPicExperiment::PaintExperiment(wxDC& dc, wxPoint& position, wxSize&)
{
    // Before a successful InitRobot nothing is drawn, not even the labels.
    if (!mKhepera)
        return;
    const int x = position.x, y = position.y;
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText("Visual input", x + 150, y);
    // Only the real pixels are shown; the dummy inputs behind them are left out.
    PaintGreyRow(dc, x + 150, y + 20, mVisionInput.data(), RealPixels(), 15, 30, 14);
    // The robot the experiment was given this run; none once the settings
    // replaced it.
    mTrack.ExtendAndPaint(dc, dynamic_cast<Khepera*>(mRobot), x, y);
}

// --- settings ---

void KheperaVisionPicExperiment::Load(XMLElement* element, XMLLoader* loader)
{
    Experiment::Load(element, loader);
    if (!element)
        return;
    // Uses the same limits as SetMotorScale. The lower limit of 1 also keeps the fitness divisions
    // away from zero.
    ReadSettingInRange(element, "motor_scale", WHO, 1, MAX_MOTOR_SCALE, mMotorScale);
}

XMLElement* KheperaVisionPicExperiment::SaveSelf()
{
    XMLElement* element = Experiment::SaveSelf();
    element->SetName(GetStaticXMLType());
    element->AddAttribute(new XMLAttribute("motor_scale", mMotorScale));
    return element;
}

wxString KheperaVisionPicExperiment::GetXMLName()
{
    return GetShortXMLName();
}

wxString KheperaVisionPicExperiment::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString KheperaVisionPicExperiment::GetDesc() const
{
    return ItemDesc;
}
