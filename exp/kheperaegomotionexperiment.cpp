/*
 * Has a network estimate how fast a robot moves while a separate noisy controller moves it, and
 * scores the estimates. In each cycle SetNNInput turns the camera row into edge tokens,
 * ProcessNNOutput decodes the outputs into the detected speeds and sends the wheel speeds from
 * CalcBraitenberg, and ComputeFitness compares the detected speeds with the measured ones. These
 * steps work on the mKhepera that InitRobot sets. The noise state sNoise is shared by all
 * instances, whereas the settings belong to each one and are kept consistent by LimitNoise.
 */
#include "exp/kheperaegomotionexperiment.h"

#include <algorithm>
#include <cmath>

#include <wx/arrstr.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include "exp/experimentsettings.h"
#include "exp/greyrow.h"
#include "exp/kheperadrive.h"
#include "nn/neuralnetwork.h"
#include "robot/khepera.h"
#include "utils/logger.h"
#include "utils/prompt.h"
#include "utils/randomtools.h"
#include "utils/statusline.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

const wxString KheperaEgomotionExperiment::ItemDesc = "Vision-based egomotion estimation with Khepera";

namespace
{
const char* const kCaption = "Configure Egomotion";
const char* const kWho = "KheperaEgomotionExperiment";
const unsigned char FLAG_VIRTUAL_WALL = 0;

// The weights of the driving controller, per wheel and proximity sensor.
const float BRAITENBERG_WEIGHTS[2][8] = {{4, 4, 6, -18, -15, -5, 5, 3}, {-5, -15, -18, 6, 4, 4, 3, 5}};

// 1 / (e^7 - 1): a perfect differential-speed estimate scores e^4 - 1 times it.
const float DIFF_SPEED_FACTOR = 0.0009127142532217f;

// The noise interval of the program run (used by the evaluating thread only).
struct NoiseInterval
{
    int cycle = 0;
    float leftNoise = 0.0f;
    float rightNoise = 0.0f;
};
NoiseInterval sNoise;
} // namespace

// The defaults already satisfy the limits of the setters: noise 4 is within scale 5, and variation
// 10 is below period 30. Pixels and tokens get their full size here, so painting can index them
// before the first SetNNInput.
KheperaEgomotionExperiment::KheperaEgomotionExperiment()
    : mMotorScale(5), mMotorNoise(4), mNoisePeriod(30), mNoisePeriodNoise(10), mPushPull(false),
      mEvaluateSpeed(true), mEvaluateDiffSpeed(true), mKhepera(nullptr), mVisionValues(NumPixels, 0.0f),
      mVisionToken(NUM_TOKENS, false), mDetectedSpeed(0.0f), mDetectedDiffSpeed(0.0f), mSpeed(0.0f),
      mDiffSpeed(0.0f), mSpeedError(0.0f), mDiffSpeedError(0.0f)
{
    AllocNeuronInput(NUM_TOKENS);
}

KheperaEgomotionExperiment::~KheperaEgomotionExperiment() = default;

unsigned char KheperaEgomotionExperiment::GetNumSensorNeurons()
{
    return NUM_TOKENS;
}

unsigned char KheperaEgomotionExperiment::GetNumOutputNeurons()
{
    // This must agree with how ProcessNNOutput consumes the outputs: both speeds need 2 single
    // outputs or 4 push-pull ones, and with no speed evaluated the count is 0.
    const unsigned char speeds = (mEvaluateSpeed ? 1 : 0) + (mEvaluateDiffSpeed ? 1 : 0);
    return mPushPull ? 2 * speeds : speeds;
}

// The range is checked on the int, before narrowing to a byte could turn 300 into 44. The noise is
// not adjusted here, so a caller that lowers the scale has to follow with LimitNoise, as Configure
// does.
bool KheperaEgomotionExperiment::SetMotorScale(int motorScale)
{
    if (motorScale < 1 || motorScale > MAX_MOTOR_SCALE)
        return false;
    mMotorScale = (unsigned char)motorScale;
    return true;
}

bool KheperaEgomotionExperiment::SetMotorNoise(int motorNoise)
{
    if (motorNoise < 0 || motorNoise > mMotorScale)
        return false;
    mMotorNoise = (unsigned char)motorNoise;
    return true;
}

bool KheperaEgomotionExperiment::SetNoisePeriod(int noisePeriod)
{
    if (noisePeriod < 1 || noisePeriod > MAX_NOISE_PERIOD)
        return false;
    mNoisePeriod = (unsigned short)noisePeriod;
    return true;
}

bool KheperaEgomotionExperiment::SetNoisePeriodNoise(int noisePeriodNoise)
{
    // Strictly below the period, so that period minus variation stays at least 1: a period of 30
    // allows a variation of up to 29.
    if (noisePeriodNoise < 0 || noisePeriodNoise >= mNoisePeriod)
        return false;
    mNoisePeriodNoise = (unsigned short)noisePeriodNoise;
    return true;
}

void KheperaEgomotionExperiment::SetEvaluate(bool speed, bool diffSpeed)
{
    mEvaluateSpeed = speed;
    mEvaluateDiffSpeed = diffSpeed;
}

// Brings the dependent values down after a scale or period has shrunk: noise 4 with a new scale of
// 3 becomes 3, and variation 10 with a new period of 10 becomes 9. The period is at least 1, so
// the subtraction cannot go below 0.
void KheperaEgomotionExperiment::LimitNoise()
{
    if (mMotorNoise > mMotorScale)
        mMotorNoise = mMotorScale;
    if (mNoisePeriodNoise >= mNoisePeriod)
        mNoisePeriodNoise = (unsigned short)(mNoisePeriod - 1);
}

int KheperaEgomotionExperiment::GetNoiseCyclesLeft()
{
    return sNoise.cycle;
}

void KheperaEgomotionExperiment::RestartNoiseInterval()
{
    sNoise = NoiseInterval();
}

// --- run ---

signed char KheperaEgomotionExperiment::InitRobot()
{
    const signed char result =
        TakeKheperaWithCamera(mRobot, kWho, SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_VISION, true, NumPixels,
                              "the edge tokens are taken from", mKhepera);
    // On failure mKhepera is null, which the later methods test before they use the robot.
    if (result != 0)
        return result;
    mKhepera->SetFlag(FLAG_VIRTUAL_WALL, false);
    return 0;
}

signed char KheperaEgomotionExperiment::InitEpoch(unsigned short)
{
    mPlot.RequestClear();
    return 0;
}

signed char KheperaEgomotionExperiment::SetNNInput()
{
    // Without a robot the inputs keep their previous values and are still passed to the network.
    if (mKhepera)
    {
        const unsigned char* vision = mKhepera->GetVisionData();
        // Spreads the 25 samples over a longer camera row: 64 values give step 64 / 25 = 2 and
        // pixels 0, 2 ... 48. InitRobot accepts no fewer than 25 values, so the step is at least
        // 1, and the last index, 24 x step, stays inside the row.
        const unsigned step = mKhepera->GetNumVision() / NumPixels;
        for (unsigned p = 0; p < NumPixels; ++p)
            mVisionValues[p] = (float)vision[step * p] / 255.0f;
        // Two passes are needed, because the threshold depends on the largest contrast of the
        // whole row.
        float contrast[NUM_TOKENS];
        float largest = 0.0f;
        for (unsigned p = 0; p < NUM_TOKENS; ++p)
        {
            contrast[p] = std::fabs(mVisionValues[p] - mVisionValues[p + 1]);
            largest = std::max(largest, contrast[p]);
        }
        for (unsigned p = 0; p < NUM_TOKENS; ++p)
        {
            // The threshold follows the row's own contrast, so dim and bright scenes are treated
            // alike: with a largest contrast of 0.4, a pair at 0.3 is a token and one at 0.1 is
            // not. The strict comparison leaves a uniform row without tokens, since 0 is not above
            // 0.
            mVisionToken[p] = contrast[p] > largest / 2.0f;
            mNeuronInput[p] = mVisionToken[p] ? 1.0f : 0.5f;
        }
    }
    if (mNeuralNetwork)
        mNeuralNetwork->SetInput(mNeuronInput.data());
    SetChanged();
    return 0;
}

signed char KheperaEgomotionExperiment::ProcessNNOutput()
{
    // NetworkOutputs fills the full count even without a network, so the indexing below stays in
    // range.
    mOutput = NetworkOutputs(mNeuralNetwork, GetNumOutputNeurons());
    // Position of the next unread output, advanced by each call of the lambda.
    size_t next = 0;
    // Each estimate is a push-pull difference, or one output around 0.5.
    const auto estimate = [&]() {
        float value;
        if (mPushPull)
        {
            // Outputs 0.75 and 0.25 give 0.5, the same estimate as a single output of 0.75 gives
            // below. Outputs within [0, 1] lead to estimates within [-1, 1] in both schemes.
            value = mOutput[next] - mOutput[next + 1];
            next += 2;
        }
        else
        {
            value = (mOutput[next] - 0.5f) * 2.0f;
            next += 1;
        }
        return value;
    };
    // The order fixes the output layout: forward speed first, then differential speed, which moves
    // to output 0 when it is evaluated alone. A speed that is not evaluated keeps its last
    // estimate.
    if (mEvaluateSpeed)
        mDetectedSpeed = estimate();
    if (mEvaluateDiffSpeed)
        mDetectedDiffSpeed = estimate();
    SetChanged();

    if (!mKhepera)
        return 1;
    // Without fresh distances the wheels keep their last command.
    const signed char read = mKhepera->ReadDistanceSensors();
    // Returning here also skips CalcBraitenberg, so a failed reading does not use up a cycle of
    // the noise interval.
    if (read != 0)
        return read;
    // CalcBraitenberg writes only the first two entries; the third reaches SetMotors as the 1.0
    // set here.
    float motorSpeeds[3] = {0.0f, 0.0f, 1.0f};
    CalcBraitenberg(motorSpeeds);
    return mKhepera->SetMotors(motorSpeeds);
}

// Each call uses up one cycle of the shared noise interval, so it should run once per driven
// cycle. An extra call, even from another instance, shortens the interval for everyone.
void KheperaEgomotionExperiment::CalcBraitenberg(float* motorSpeeds)
{
    if (sNoise.cycle <= 0)
    {
        // The span covers the variation on both sides of the period: variation 10 gives 21, so
        // with period 30 a draw of 0 means 20 cycles and a draw of 20 means 40. The sum is done in
        // int, where a negative intermediate result cannot wrap.
        const int span = std::min(2 * (int)mNoisePeriodNoise + 1, 65535);
        sNoise.cycle = (int)mNoisePeriod + (int)RandomTools::RandInt16((unsigned short)span) - (int)mNoisePeriodNoise;
        // A variation of the period as large as the period itself would give
        // an empty interval, whose count would never come back to 0.
        if (sNoise.cycle < 1)
            sNoise.cycle = 1;
        // Drawn separately for the two wheels and held for the whole interval, so the noise
        // disturbs the differential speed as well as the forward speed.
        sNoise.leftNoise = RandomTools::RandFloat(mMotorNoise);
        sNoise.rightNoise = RandomTools::RandFloat(mMotorNoise);
    }
    // Counted after the draw, so the current call is the first cycle of a new interval and a
    // length of 1 lasts for just this call.
    sNoise.cycle -= 1;

    const float offset[2] = {mMotorScale + sNoise.leftNoise, mMotorScale + sNoise.rightNoise};
    const unsigned char* d = mKhepera ? mKhepera->GetDistanceData() : nullptr;
    for (int s = 0; s < 2; ++s)
    {
        // Without a robot the sum stays 0 and the wheel gets only its offset. As an example, a
        // reading of 200 on sensor 3 alone gives 200 x 8 x -18 / 1600 = -18 for the left wheel and
        // +6 for the right. With offset 5 the speeds become -0.13 and 0.11, and the robot turns
        // left.
        float sum = 0.0f;
        for (int i = 0; d && i < 8; ++i)
            sum += (float)(d[i] * 8) * BRAITENBERG_WEIGHTS[s][i];
        motorSpeeds[s] = (sum / 1600.0f + offset[s]) / 100.0f;
    }
}

float KheperaEgomotionExperiment::ComputeFitness()
{
    // Scale plus noise serves as full speed: with 5 and 4, a measured wheel speed of 9 counts as
    // 1. The scale is at least 1, so the division is defined.
    const float range = (float)mMotorScale + (float)mMotorNoise;
    const float sl = mKhepera ? (float)mKhepera->GetSpeedLeft() / range : 0.0f;
    const float sr = mKhepera ? (float)mKhepera->GetSpeedRight() / range : 0.0f;
    // Wheels at 1 and 0.5 give a forward speed of 0.75 and a differential speed of 0.25, positive
    // when the left wheel is faster.
    mSpeed = (sl + sr) * 0.5f;
    mDiffSpeed = (sl - sr) * 0.5f;
    float fitness = 1.0f;
    if (mEvaluateSpeed)
    {
        // Two values within [-1, 1] differ by at most 2, so halving brings the error into [0, 1].
        mSpeedError = std::fabs(mDetectedSpeed - mSpeed) * 0.5f;
        fitness *= 1.0f - mSpeedError;
    }
    if (mEvaluateDiffSpeed)
    {
        mDiffSpeedError = std::fabs(mDetectedDiffSpeed - mDiffSpeed) * 0.5f;
        // The exponential rewards precision steeply: error 0 gives about 0.049, error 0.5 about
        // 0.006 and error 1 gives 0. Fitness values are therefore comparable only between runs
        // that evaluate the same speeds.
        fitness *= (std::exp(4.0f * (1.0f - mDiffSpeedError)) - 1.0f) * DIFF_SPEED_FACTOR;
    }
    return fitness;
}

// --- dialog and log ---

void KheperaEgomotionExperiment::Configure()
{
    wxArrayString outputs;
    outputs.Add("Single output neuron");
    outputs.Add("Push-pull output");
    const int scheme = iGetSingleChoiceIndex("Please select output scheme:", kCaption, outputs, mPushPull ? 1 : 0);
    // A negative choice leaves the scheme as it was.
    if (scheme >= 0)
        mPushPull = scheme == 1;

    wxArrayString speeds;
    speeds.Add("Evaluate speed");
    speeds.Add("Evaluate differential speed");
    speeds.Add("Evaluate both");
    // Evaluating neither speed has no entry of its own and is preselected as "both", so confirming
    // the dialog then switches both on.
    const int current = mEvaluateSpeed && !mEvaluateDiffSpeed ? 0 : (!mEvaluateSpeed && mEvaluateDiffSpeed ? 1 : 2);
    const int evaluate = iGetSingleChoiceIndex("Select speeds to evaluate:", kCaption, speeds, current);
    // Choice 0 leaves only the speed on, 1 only the differential speed, and 2 both.
    if (evaluate >= 0)
        SetEvaluate(evaluate != 1, evaluate != 0);

    const long scale = iGetNumberFromUser("Enter the motor scale (max speed used for Braitenberg).", "motor scale",
                                          kCaption, mMotorScale, 1, MAX_MOTOR_SCALE);
    if (scale > 0)
        SetMotorScale((int)scale);
    // Run before the noise is asked for, so that the value offered lies within the dialog's new
    // upper limit.
    LimitNoise();
    const long noise =
        iGetNumberFromUser("Enter the motor noise (noise is uniform in range [-motor noise;motor Noise]).",
                           "motor noise", kCaption, mMotorNoise, 0, mMotorScale);
    // Zero is a valid noise, so only a negative result counts as no answer; scale and period start
    // at 1 and can test for above 0.
    if (noise >= 0)
        SetMotorNoise((int)noise);
    const long period = iGetNumberFromUser("Enter the number of cycles before changing motor noise value.",
                                           "noise period", kCaption, mNoisePeriod, 1, MAX_NOISE_PERIOD);
    if (period > 0)
        SetNoisePeriod((int)period);
    LimitNoise();
    const long periodNoise =
        iGetNumberFromUser("Enter the noise on the noise period (uniforme centered distribution).", "noise on period",
                           kCaption, mNoisePeriodNoise, 0, mNoisePeriod - 1);
    if (periodNoise >= 0)
        SetNoisePeriodNoise((int)periodNoise);
}

void KheperaEgomotionExperiment::LogLegenda(Logger* logger)
{
    logger->WriteString("Speed\tDiffSpeed\tEstimSpeed\tEstimDiffSpeed\n");
}

void KheperaEgomotionExperiment::Log(Logger* logger)
{
    logger->WriteString(
        wxString::Format("%.2f\t%.2f\t%.2f\t%.2f\n", mSpeed, mDiffSpeed, mDetectedSpeed, mDetectedDiffSpeed));
}

void KheperaEgomotionExperiment::PaintExperiment(wxDC& dc, wxPoint& position, wxSize& size)
{
    const int x = position.x, y = position.y;
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText("Vision", x + 150, y);
    PaintGreyRow(dc, x + 150, y + 20, mVisionValues.data(), mVisionValues.size(), 15, 15);
    dc.SetPen(*wxBLACK_PEN);
    for (unsigned p = 0; p < NUM_TOKENS; ++p)
    {
        dc.SetBrush(mVisionToken[p] ? *wxBLACK_BRUSH : *wxWHITE_BRUSH);
        dc.DrawRectangle(x + 157 + 14 * (int)p, y + 40, 15, 10);
    }
    const EgomotionPlot::Values values = {mSpeed,     mDetectedSpeed,     mSpeedError,
                                          mDiffSpeed, mDetectedDiffSpeed, mDiffSpeedError};
    mPlot.Paint(dc, x, y, size.GetWidth(), values, mEvaluateSpeed, mEvaluateDiffSpeed);
}

// --- settings ---

void KheperaEgomotionExperiment::Load(XMLElement* element, XMLLoader* loader)
{
    Experiment::Load(element, loader);
    if (!element)
        return;
    // Each range as the dialog gives it, against the values read before it.
    ReadSettingInRange(element, "motor_scale", kWho, 1, MAX_MOTOR_SCALE, mMotorScale);
    ReadSettingInRange(element, "motor_noise", kWho, 0, mMotorScale, mMotorNoise);
    ReadSettingInRange(element, "noise_period", kWho, 1, MAX_NOISE_PERIOD, mNoisePeriod);
    ReadSettingInRange(element, "noise_period_noise", kWho, 0, mNoisePeriod - 1, mNoisePeriodNoise);
    // Remembered for the message. A refused attribute keeps its old value, which may not fit the
    // newly read scale or period: with noise 4 in use, a file with scale 3 and noise 9 leaves 4,
    // which LimitNoise then cuts to 3.
    const unsigned char noise = mMotorNoise;
    const unsigned short periodNoise = mNoisePeriodNoise;
    LimitNoise();
    if (mMotorNoise != noise || mNoisePeriodNoise != periodNoise)
        StatusLine(wxString::Format("KheperaEgomotionExperiment - motor_noise %d and noise_period_noise %d do not "
                                    "fit motor_scale %d and noise_period %d, using %d and %d.",
                                    (int)noise, (int)periodNoise, (int)mMotorScale, (int)mNoisePeriod,
                                    (int)mMotorNoise, (int)mNoisePeriodNoise));
    if (!element->ReadBool("push_pull", mPushPull))
        XMLElement::ReportMissing(element, "push_pull");
    if (!element->ReadBool("eval_speed", mEvaluateSpeed))
        XMLElement::ReportMissing(element, "eval_speed");
    if (!element->ReadBool("eval_diff_speed", mEvaluateDiffSpeed))
        XMLElement::ReportMissing(element, "eval_diff_speed");
}

XMLElement* KheperaEgomotionExperiment::SaveSelf()
{
    XMLElement* element = Experiment::SaveSelf();
    element->SetName(GetStaticXMLType());
    // The attribute names have to match those in Load, or a saved setting is reported missing when
    // it is read back.
    element->AddAttribute(new XMLAttribute("motor_scale", mMotorScale));
    element->AddAttribute(new XMLAttribute("motor_noise", mMotorNoise));
    element->AddAttribute(new XMLAttribute("noise_period", (int)mNoisePeriod));
    element->AddAttribute(new XMLAttribute("noise_period_noise", (int)mNoisePeriodNoise));
    element->AddAttribute(new XMLAttribute("push_pull", (int)mPushPull));
    element->AddAttribute(new XMLAttribute("eval_speed", (int)mEvaluateSpeed));
    element->AddAttribute(new XMLAttribute("eval_diff_speed", (int)mEvaluateDiffSpeed));
    return element;
}

wxString KheperaEgomotionExperiment::GetXMLName()
{
    return GetShortXMLName();
}

wxString KheperaEgomotionExperiment::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString KheperaEgomotionExperiment::GetDesc() const
{
    return ItemDesc;
}
