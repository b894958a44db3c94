/*
 * Carries the camera side of a Khepera experiment from the settings to the wheels.
 * TakeKheperaCamera has to succeed first, since it makes the selection and the filter for the
 * current pixel count; after that SelectPixels thins the camera data to that count, and
 * ProcessNNOutput turns the network's outputs into motor commands and keeps a copy for Log. The
 * size of mVisionSelection doubles as the sign of being prepared. A change of sensor that alters
 * the pixel count undoes the preparation until the next InitRobot.
 */
#include "exp/kheperacameraexperiment.h"

#include <wx/arrstr.h>

#include "exp/experimentsettings.h"
#include "exp/greyrow.h"
#include "exp/kheperadrive.h"
#include "robot/khepera.h"
#include "utils/logger.h"
#include "utils/prompt.h"
#include "utils/statusline.h"
#include "utils/vision/laplacefilter.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

KheperaCameraExperiment::KheperaCameraExperiment(const wxString& who)
    : mWho(who), mNumPixels(MOTION_DETECTOR_PIXELS), mMotorScale(DEFAULT_MOTOR_SCALE), mPushPull(true),
      mMotion(false), mKhepera(nullptr)
{
    AllocNeuronInput(mNumPixels);
}

KheperaCameraExperiment::~KheperaCameraExperiment() = default;

unsigned char KheperaCameraExperiment::GetNumSensorNeurons()
{
    return mNumPixels;
}

unsigned char KheperaCameraExperiment::GetNumOutputNeurons()
{
    return mPushPull ? 4 : 2;
}

void KheperaCameraExperiment::Unprepare()
{
    // The emptied selection no longer matches mNumPixels, which is how SelectPixels and
    // PaintCamera notice that nothing is prepared. The input vector is not left empty but refilled
    // with zeros at the current count, so the network still has something valid to read.
    mLaplaceFilter.reset();
    mVisionSelection.clear();
    AllocNeuronInput(mNumPixels);
}

void KheperaCameraExperiment::SetMotion(bool motion)
{
    mMotion = motion;
    const unsigned char pixels = motion ? MOTION_DETECTOR_PIXELS : LINEAR_CAMERA_PIXELS;
    if (pixels != mNumPixels)
    {
        mNumPixels = pixels;
        // The selection and the filter were made for the other count: the
        // next run's InitRobot makes new ones, nothing reads the old ones.
        Unprepare();
    }
}

bool KheperaCameraExperiment::SetMotorScale(int motorScale)
{
    // The range is checked on the int, before narrowing: 257 would otherwise be stored as 1.
    if (motorScale < 1 || motorScale > MAX_MOTOR_SCALE)
        return false;
    mMotorScale = (unsigned char)motorScale;
    return true;
}

signed char KheperaCameraExperiment::TakeKheperaCamera(unsigned int mask)
{
    // Comes first so that a failed attempt leaves no selection or filter from an earlier run
    // behind.
    Unprepare();
    const signed char result =
        TakeKheperaWithCamera(mRobot, mWho, mask, true, mNumPixels,
                              mMotion ? "of the motion detector" : "of the linear camera", mKhepera);
    if (result != 0)
        return result;
    // The selection has to exist before the filter runs, because Apply gets only its raw pointer
    // while the filter is built for mNumPixels values.
    mVisionSelection.assign(mNumPixels, 0);
    mLaplaceFilter.reset(new LaplaceFilter(mNumPixels, 0, nullptr));
    mLaplaceFilter->Apply(mVisionSelection.data());
    return 0;
}

bool KheperaCameraExperiment::SelectPixels()
{
    const unsigned char* vision = mKhepera ? mKhepera->GetVisionData() : nullptr;
    // The size test covers both the time before preparation and a pixel count changed since then.
    if (!vision || mVisionSelection.size() != mNumPixels)
        return false;
    // TakeKheperaCamera made sure there are enough vision values; a step of
    // 0 (fewer values) would repeat pixel 0 and never read past the array.
    const unsigned step = mKhepera->GetNumVision() / mNumPixels;
    // With 64 vision values and 32 pixels the step is 2 and values 0, 2, ... 62 are taken; with 25
    // pixels the step is also 2, and the values after 48 go unused.
    for (unsigned i = 0; i < mNumPixels; ++i)
        mVisionSelection[i] = vision[i * step];
    return true;
}

signed char KheperaCameraExperiment::ProcessNNOutput()
{
    // Done before the robot is checked, so the log has this cycle's outputs even when no command
    // can be sent.
    mOutput = NetworkOutputs(mNeuralNetwork, GetNumOutputNeurons());
    signed char left, right;
    // In push-pull with scale 12, o3 = 0.75 and o2 = 0.25 give left = 6. At scale 128 a full
    // difference of 1 would give 128 and is limited to 127, which still fits a signed char.
    KheperaVisionWheels(mOutput, mPushPull, mMotorScale, left, right);
    SetChanged();
    if (!mKhepera)
        return 1;
    return mKhepera->SetMotors(left, right);
}

void KheperaCameraExperiment::LogLegenda(Logger* logger)
{
    logger->WriteString(
        wxString::Format("NeuronInput#%d Output#%d\n", (int)GetNumSensorNeurons(), (int)GetNumOutputNeurons()));
}

void KheperaCameraExperiment::Log(Logger* logger)
{
    // Before the first ProcessNNOutput the copy is empty, and the output columns are filled with
    // zeros.
    LogInputsAndOutputs(logger, mOutput, GetNumOutputNeurons());
}

void KheperaCameraExperiment::AskCameraSettings()
{
    wxArrayString outputs;
    outputs.Add("Single output neuron");
    outputs.Add("Push-pull output");
    // The list order matters: index 1 must remain push-pull, both for the preselected entry and
    // for the test below. A negative index means no choice was made.
    const int scheme = iGetSingleChoiceIndex("Select output scheme:", CONFIGURE_CAPTION, outputs, mPushPull ? 1 : 0);
    if (scheme >= 0)
        mPushPull = scheme == 1;

    wxArrayString sensors;
    sensors.Add("Standard linear camera");
    sensors.Add("Motion detector");
    const int sensor = iGetSingleChoiceIndex("Select visual sensor type:", CONFIGURE_CAPTION, sensors, mMotion ? 1 : 0);
    // Goes through SetMotion instead of assigning mMotion, so that the pixel count and the
    // prepared buffers follow the sensor.
    if (sensor >= 0)
        SetMotion(sensor == 1);

    const long scale = iGetNumberFromUser("Enter the motor scale (max speed):", "motor scale", CONFIGURE_CAPTION, mMotorScale,
                                          1, MAX_MOTOR_SCALE);
    // Valid scales start at 1, so a result of 0 or less can only mean that no number was entered.
    if (scale > 0)
        SetMotorScale((int)scale);
}

void KheperaCameraExperiment::LoadCameraSettings(const XMLElement* element)
{
    ReadSettingInRange(element, "motor_scale", mWho, 1, MAX_MOTOR_SCALE, mMotorScale);
    if (!element->ReadBool("push_pull", mPushPull))
        XMLElement::ReportMissing(element, "push_pull");
    // Read into a copy because SetMotion has to make the change: writing mMotion directly would
    // leave mNumPixels at the old sensor's count.
    bool motion = mMotion;
    if (!element->ReadBool("motion", motion))
        XMLElement::ReportMissing(element, "motion");
    SetMotion(motion);
}

void KheperaCameraExperiment::SaveCameraSettings(XMLElement* element) const
{
    element->AddAttribute(new XMLAttribute("motor_scale", mMotorScale));
    // The two switches are stored as the numbers 0 and 1.
    element->AddAttribute(new XMLAttribute("push_pull", (int)mPushPull));
    element->AddAttribute(new XMLAttribute("motion", (int)mMotion));
}

void KheperaCameraExperiment::PaintCamera(wxDC& dc, const wxPoint& position, const std::vector<float>& preprocessed)
{
    // Also skips drawing after a settings change has dropped the selection, until the next run
    // prepares a new one.
    if (mVisionSelection.size() != mNumPixels)
        return;
    PaintSelectedAndPreprocessed(dc, position.x, position.y, mVisionSelection.data(), mVisionSelection.size(),
                                 preprocessed.data(), preprocessed.size());
    // The robot the experiment was given this run; none once the settings
    // replaced it.
    mTrack.ExtendAndPaint(dc, dynamic_cast<Khepera*>(mRobot), position.x, position.y);
}
