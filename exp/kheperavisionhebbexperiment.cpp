/*
 * Prepares a Khepera by a random wander, then lets a network drive it on proximity and on
 * projections of its camera row, scored by floor brightness. InitEpoch moves the robot off marked
 * floor and restarts the frame record. In each driven cycle SetNNInput records the row, refreshes
 * the analysis when due and projects it, ProcessNNOutput sets the wheels, and ComputeFitness
 * grades the last floor reading. InitEpoch also calls ComputeFitness to detect the marked zones.
 * The vision pointers refer to buffers of mSangerRule, which this object owns.
 */
#include "exp/kheperavisionhebbexperiment.h"

#include <algorithm>

#include <wx/dc.h>

#include "exp/experimentsettings.h"
#include "exp/greyrow.h"
#include "exp/kheperadrive.h"
#include "nn/neuralnetwork.h"
#include "robot/khepera.h"
#include "utils/logger.h"
#include "utils/pca/sangerrule.h"
#include "utils/randomtools.h"
#include "utils/statusline.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

const wxString KheperaVisionHebbExperiment::ItemDesc = "Vision-based object distinction with hebbian learning";

namespace
{
// Virtual wall of the extension board: off while the robot wanders before
// an epoch, on while the network drives.
const unsigned char FLAG_VIRTUAL_WALL = 0;

// The preparation: at least this many wander cycles (plus a random 0 ... 29) ...
const unsigned short WANDER_CYCLES = 50;
const unsigned short WANDER_EXTRA = 30;
// ... more while on a marked zone, up to this cycle ...
const unsigned short LAST_ZONE_CYCLE = 114;
// ... then this many wall-leaving steps, up to this cycle.
const unsigned char WALL_STEPS = 5;
const unsigned short LAST_WALL_CYCLE = 119;
} // namespace

KheperaVisionHebbExperiment::KheperaVisionHebbExperiment()
    : mNumNeurons(NumDistance + NumNeuronsSanger), mMotorScale(DEFAULT_MOTOR_SCALE), mFloorInput(0),
      mKhepera(nullptr), mSangerRule(new SangerRule(NumPixels, NumNeuronsSanger, NUM_MAX_CYCLE)),
      mDistanceInput(NumDistance, 0.0f), mNumMaxCycle(NUM_MAX_CYCLE), mNumCycleSanger(0), mStateCycle(0),
      mCycleMotion(0), mSpeedBrown{0, 0}, mLWB_active(false), mLW_active(false), mRecordEndReported(false)
{
    AllocNeuronInput(mNumNeurons);
    // Both pointers are set here so that drawing works before the first projection has been made.
    mVisionInput = mSangerRule->GetVisionStandardised();
    mVisionOutput = mSangerRule->GetOutput().data();
    mSangerRule->SetReport([](const std::string& message) { StatusLine(wxString(message)); });
}

KheperaVisionHebbExperiment::~KheperaVisionHebbExperiment() = default;

unsigned char KheperaVisionHebbExperiment::GetNumSensorNeurons()
{
    return mNumNeurons;
}

unsigned char KheperaVisionHebbExperiment::GetNumOutputNeurons()
{
    return 2;
}

bool KheperaVisionHebbExperiment::SetMotorScale(int motorScale)
{
    if (motorScale < 1 || motorScale > MAX_MOTOR_SCALE)
        return false;
    mMotorScale = (unsigned char)motorScale;
    return true;
}

// --- run ---

signed char KheperaVisionHebbExperiment::InitRobot()
{
    // Cleared at each InitRobot, so the notice about an overlong epoch can appear once more in the
    // new run.
    mRecordEndReported = false;
    return TakeKheperaWithCamera(mRobot, "KheperaVisionHebbExperiment",
                                 SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_VISION | SENSOR_FLOOR, false, NumPixels,
                                 "the principal components are computed from", mKhepera);
}

bool KheperaVisionHebbExperiment::LeaveWallBrownian(const unsigned char* d)
{
    mLWB_active = std::any_of(d, d + 8, [](unsigned char reading) { return reading > 230; });
    return mLWB_active;
}

bool KheperaVisionHebbExperiment::LeaveWall(const unsigned char* d)
{
    mLW_active = false;
    // Checks the neighbouring pairs (0,1) to (4,5) and stops at the first hit. One high reading
    // alone, such as 255 beside 240, is not enough.
    for (int i = 0; i < 5 && !mLW_active; ++i)
        mLW_active = d[i] > 250 && d[i + 1] > 250;
    return mLW_active;
}

void KheperaVisionHebbExperiment::BrownianMotion(signed char* speed)
{
    // This draw is shared by both wheels and pushes them forward together; the separate noise
    // below is what makes the robot turn.
    const float t = (float)RandomTools::RandInt16(3);
    const float limit = mMotorScale;
    for (int s = 0; s < 2; ++s)
    {
        const float value = (float)speed[s] + RandomTools::RandFloat(8.0f) + 3.0f + t;
        // The limited value is stored and becomes the base of the next step, so the walk cannot
        // build up speed beyond the scale. At scale 10, a speed of 6 with noise 5 and a shared
        // draw of 2 gives 16 and is cut to 10.
        speed[s] = KheperaWheelCommand(std::max(-limit, std::min(limit, value)));
    }
}

void KheperaVisionHebbExperiment::BrownianStep()
{
    BrownianMotion(mSpeedBrown);
    mKhepera->SetMotors(mSpeedBrown[0], mSpeedBrown[1]);
}

void KheperaVisionHebbExperiment::WanderStep(const unsigned char* d)
{
    // The reflex leaves mSpeedBrown untouched, so the random walk later resumes from the speeds it
    // had before the wall.
    if (LeaveWallBrownian(d))
        KheperaBraitenbergCommand(mKhepera);
    else
        BrownianStep();
}

signed char KheperaVisionHebbExperiment::InitEpoch(unsigned short cycle)
{
    // Without a robot there is nothing to prepare, and 0 lets the epoch begin at once.
    if (!mKhepera)
        return 0;
    mKhepera->ReadDistanceSensors();
    const unsigned char* d = mKhepera->GetDistanceData();
    if (cycle == 0)
    {
        mKhepera->SetFlag(FLAG_VIRTUAL_WALL, false);
        StatusLine("ktervix - virtual_wall disactive.");
        mSpeedBrown[0] = mSpeedBrown[1] = 0;
        // Drawn once per epoch and kept, so that the end of the wander does not shift from cycle
        // to cycle.
        mCycleMotion = RandomTools::RandInt16(WANDER_EXTRA);
    }
    // With a draw of 12 the plain wander covers cycles 0 to 61.
    if (cycle < mCycleMotion + WANDER_CYCLES)
    {
        WanderStep(d);
        return 1;
    }
    // The floor must be read before ComputeFitness, which works on the robot's stored reading.
    mKhepera->ReadFloorSensor();
    const float floor = ComputeFitness();
    // Exact comparison is fine because FloorFitness returns these very constants. Only the
    // extremes, readings from 210 up or below 62, count as marked zones; the graded values between
    // them do not prolong the wander.
    if ((floor == 1.0f || floor == -1.0f) && cycle <= LAST_ZONE_CYCLE)
    {
        WanderStep(d);
        // Being on a zone restarts the count, so the wall-leaving steps begin anew once the robot
        // is off it.
        mStateCycle = 0;
        return 1;
    }
    // The two cycle limits leave room for five steps, 115 to 119, even after a stay on a zone up
    // to cycle 114. Preparation therefore ends at cycle 120 at the latest.
    if (mStateCycle < WALL_STEPS && cycle <= LAST_WALL_CYCLE)
    {
        if (LeaveWall(d))
            KheperaBraitenbergCommand(mKhepera);
        else
            BrownianStep();
        ++mStateCycle;
        return 1;
    }
    // Recording starts again at frame 0, so the frames of the last epoch are overwritten one by
    // one.
    mNumCycleSanger = 0;
    mKhepera->SetFlag(FLAG_VIRTUAL_WALL, true);
    StatusLine("ktervix - virtual_wall active.");
    return 0;
}

void KheperaVisionHebbExperiment::ProjectVision()
{
    const unsigned char* vision = mKhepera->GetVisionData();
    // InitRobot made sure the interval is at least 1.
    const unsigned interval = mKhepera->GetNumVision() / NumPixels;
    // This bound keeps the frame index inside the record, which was created for the same number of
    // cycles.
    if (mNumCycleSanger < mNumMaxCycle)
    {
        mSangerRule->SaveVisualData(vision, mNumCycleSanger, interval);
        // The first frame only initialises the rule; an analysis has to wait for more frames.
        if (mNumCycleSanger == 0)
        {
            mSangerRule->InitialisationValues();
        }
        else if (mNumCycleSanger % ANALYSIS_PERIOD == 0 || mNumCycleSanger == mNumMaxCycle - 1)
        {
            // The analysis comes first, since the next call takes over its result. The last frame,
            // index 299, is no multiple of 10 and so needs its own condition.
            mSangerRule->ApplyPCAnalytic(mNumCycleSanger);
            mSangerRule->SangerWeightComePCAnalytic();
        }
        ++mNumCycleSanger;
    }
    else if (!mRecordEndReported)
    {
        mRecordEndReported = true;
        StatusLine(wxString::Format("KheperaVisionHebbExperiment - The epoch is longer than the %u cycles whose "
                                    "frames the principal components are computed from: later frames are projected "
                                    "but not recorded. Shorten the lifetime or lengthen the cycle time.",
                                    (unsigned)mNumMaxCycle));
    }
    // Projecting after the analysis lets this cycle already use directions that were just
    // recomputed. Both pointers are fetched again to match this projection.
    mVisionOutput = mSangerRule->ProjectionPC(vision, interval);
    mVisionInput = mSangerRule->GetVisionStandardised();
}

signed char KheperaVisionHebbExperiment::SetNNInput()
{
    if (mKhepera)
    {
        const unsigned char* d = mKhepera->GetDistanceData();
        // Each input takes the nearer of two adjacent sensors, that is the higher reading: 40 and
        // 204 give 0.8.
        for (unsigned i = 0; i < NumDistance; ++i)
            mDistanceInput[i] = (float)std::max(d[2 * i], d[2 * i + 1]) / 255.0f;
        ProjectVision();
        // Inputs 0 to 3 are proximity and 4 to 8 the projections, together the nine neurons
        // reported to the network. Changing this order would change what trained weights mean.
        std::copy(mDistanceInput.begin(), mDistanceInput.end(), mNeuronInput.begin());
        std::copy(mVisionOutput, mVisionOutput + NumNeuronsSanger, mNeuronInput.begin() + NumDistance);
    }
    // Without a robot the network still gets its inputs, with the values they last had.
    if (mNeuralNetwork)
        mNeuralNetwork->SetInput(mNeuronInput.data());
    SetChanged();
    return 0;
}

signed char KheperaVisionHebbExperiment::ProcessNNOutput()
{
    mOutput = NetworkOutputs(mNeuralNetwork, GetNumOutputNeurons());
    const float scale = mMotorScale;
    // An output of 0.5 stops the wheel. At scale 10, 0.9 commands 4 and 1.0 commands 5, so outputs
    // between 0 and 1 reach at most half the scale in either direction.
    const signed char left = KheperaWheelCommand(scale * (mOutput[0] - 0.5f));
    const signed char right = KheperaWheelCommand(scale * (mOutput[1] - 0.5f));
    SetChanged();
    if (!mKhepera)
        return 1;
    return mKhepera->SetMotors(left, right);
}

float KheperaVisionHebbExperiment::FloorFitness(unsigned char floor)
{
    // The tests run from bright to dark, and each relies on the ones before it having failed. A
    // reading of 100 is neutral and earns 0, while 80 earns -0.5.
    if (floor >= 210)
        return 1.0f;
    if (floor >= 150)
        return 0.75f;
    if (floor >= 120)
        return 0.5f;
    if (floor >= 95)
        return 0.0f;
    if (floor >= 75)
        return -0.5f;
    if (floor >= 62)
        return -0.75f;
    return -1.0f;
}

float KheperaVisionHebbExperiment::ComputeFitness()
{
    if (!mKhepera)
        return 0.0f;
    const unsigned char floor = mKhepera->GetFloorData()[0];
    // The inverted value is kept for display and does not enter the score.
    mFloorInput = (unsigned char)(255 - floor);
    return FloorFitness(floor);
}

// --- log and drawing ---

void KheperaVisionHebbExperiment::LogLegenda(Logger* logger)
{
    logger->WriteString("NeuronInput[0..8] Output[0..1]\n");
}

void KheperaVisionHebbExperiment::Log(Logger* logger)
{
    LogInputsAndOutputs(logger, mOutput, GetNumOutputNeurons());
}

void KheperaVisionHebbExperiment::PaintExperiment(wxDC& dc, wxPoint& position, wxSize&)
{
    const int x = position.x, y = position.y, left = x + 150;
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText("Selected vision", x, y);
    PaintGreyRow(dc, left, y + 20, mVisionInput, NumPixels);
    dc.DrawText("Modified Vision ", x, y + 80);
    PaintGreyRow(dc, left, y + 100, mVisionOutput, NumNeuronsSanger);
    dc.DrawText("Selected distance", x, y + 160);
    PaintGreyRow(dc, left, y + 180, mDistanceInput.data(), mDistanceInput.size());
    dc.DrawText("Selected floor vision", x, y + 240);
    // The single floor byte is drawn as a row of length one.
    PaintGreyRow(dc, left + 14, y + 260, &mFloorInput, 1);
}

// --- settings ---

void KheperaVisionHebbExperiment::Load(XMLElement* element, XMLLoader* loader)
{
    Experiment::Load(element, loader);
    if (element)
        ReadSettingInRange(element, "motor_scale", "KheperaVisionHebbExperiment", 1, MAX_MOTOR_SCALE, mMotorScale);
}

XMLElement* KheperaVisionHebbExperiment::SaveSelf()
{
    XMLElement* element = Experiment::SaveSelf();
    element->SetName(GetStaticXMLType());
    element->AddAttribute(new XMLAttribute("motor_scale", mMotorScale));
    return element;
}

wxString KheperaVisionHebbExperiment::GetXMLName()
{
    return GetShortXMLName();
}

wxString KheperaVisionHebbExperiment::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString KheperaVisionHebbExperiment::GetDesc() const
{
    return ItemDesc;
}
