#include "exp/kheperaobstacleavoidexperiment.h"

#include "comm/webots.h"
#include "exp/greyrow.h"
#include "exp/kheperadrive.h"
#include "nn/neuralnetwork.h"
#include "robot/khepera.h"
#include "utils/logger.h"
#include "utils/statusline.h"
#include "utils/vision/laplacefilter.h"
#include "utils/xml/xmlelement.h"

const wxString KheperaObstacleAvoidExperiment::ItemDesc = "Vision-based avoidance of a moving obstacle";

namespace
{
// Virtual wall of the extension board, on once the epoch is prepared.
const unsigned char FLAG_VIRTUAL_WALL = 0;
} // namespace

KheperaObstacleAvoidExperiment::KheperaObstacleAvoidExperiment()
    : mNumPixels(KheperaVisionSettings::MOTION_DETECTOR_PIXELS), mMotorScale(DEFAULT_MOTOR_SCALE), mPushPull(true),
      mMotion(false), mKhepera(nullptr), mFloorInput(0), mStatus(STATUS_PREPARED)
{
    AllocNeuronInput(mNumPixels);
}

KheperaObstacleAvoidExperiment::~KheperaObstacleAvoidExperiment() = default;

unsigned char KheperaObstacleAvoidExperiment::GetNumSensorNeurons()
{
    return mNumPixels;
}

unsigned char KheperaObstacleAvoidExperiment::GetNumOutputNeurons()
{
    return mPushPull ? 4 : 2;
}

void KheperaObstacleAvoidExperiment::Unprepare()
{
    mLaplaceFilter.reset();
    mVisionSelection.clear();
    AllocNeuronInput(mNumPixels);
}

void KheperaObstacleAvoidExperiment::SetMotion(bool motion)
{
    mMotion = motion;
    KheperaVisionSettings settings = Settings();
    if (settings.NumPixels() != mNumPixels)
    {
        mNumPixels = settings.NumPixels();
        // The selection was made for the other count: the next run's
        // InitRobot makes a new one.
        Unprepare();
    }
}

bool KheperaObstacleAvoidExperiment::SetMotorScale(int motorScale)
{
    if (motorScale < 1 || motorScale > KheperaVisionSettings::MAX_MOTOR_SCALE)
        return false;
    mMotorScale = (unsigned char)motorScale;
    return true;
}

void KheperaObstacleAvoidExperiment::Apply(const KheperaVisionSettings& settings)
{
    mPushPull = settings.pushPull;
    SetMotion(settings.motion);
    SetMotorScale(settings.motorScale);
}

bool KheperaObstacleAvoidExperiment::OnSimulatorLink() const
{
    return mKhepera && dynamic_cast<Webots*>(mKhepera->GetCommLink()) != nullptr;
}

// --- run ---

signed char KheperaObstacleAvoidExperiment::InitRobot()
{
    Unprepare();
    mKhepera = dynamic_cast<Khepera*>(mRobot);
    if (!mKhepera)
    {
        StatusLineErr("KheperaObstacleAvoidExperiment - The robot is not a Khepera.", ERR_NOT_KHEPERA);
        return ERR_NOT_KHEPERA;
    }
    const bool deltaPositions = mKhepera->GetSensorEnabled(SENSOR_DELTA_POSITION);
    mKhepera->SetSensorMask(SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_VISION | SENSOR_FLOOR |
                            (deltaPositions ? SENSOR_DELTA_POSITION : 0));
    const unsigned delivered = mKhepera->GetNumVision();
    if (delivered < mNumPixels)
    {
        StatusLineErr(wxString::Format("KheperaObstacleAvoidExperiment - The robot delivers %u vision values, fewer "
                                       "than the %u pixels of the %s; choose a camera that has them.",
                                       delivered, (unsigned)mNumPixels,
                                       mMotion ? "motion detector" : "linear camera"),
                      ERR_TOO_FEW_PIXELS);
        mKhepera = nullptr;
        return ERR_TOO_FEW_PIXELS;
    }
    if (!OnSimulatorLink())
        StatusLine("KheperaObstacleAvoidExperiment - The robot is not reached through the simulator link: it "
                   "cannot be put back at its start, so each epoch begins where the last one ended.");
    mVisionSelection.assign(mNumPixels, 0);
    mLaplaceFilter.reset(new LaplaceFilter(mNumPixels, 0, nullptr));
    mLaplaceFilter->Apply(mVisionSelection.data());
    return 0;
}

signed char KheperaObstacleAvoidExperiment::InitEpoch(unsigned short cycle)
{
    if (cycle == 0)
    {
        if (mKhepera)
        {
            mKhepera->ReadFloorSensor();
            if (OnSimulatorLink())
                mKhepera->ResetPos();
        }
        mStatus = STATUS_PREPARED;
        return 1;
    }
    if (mKhepera)
        mKhepera->SetFlag(FLAG_VIRTUAL_WALL, true);
    mStatus = STATUS_STARTING;
    return 0;
}

signed char KheperaObstacleAvoidExperiment::SetNNInput()
{
    const unsigned char* vision = mKhepera ? mKhepera->GetVisionData() : nullptr;
    if (vision && mVisionSelection.size() == mNumPixels)
    {
        // InitRobot made sure there are enough vision values.
        const unsigned step = mKhepera->GetNumVision() / mNumPixels;
        for (unsigned i = 0; i < mNumPixels; ++i)
        {
            mVisionSelection[i] = vision[i * step];
            mNeuronInput[i] = 1.0f - (float)mVisionSelection[i] / 255.0f;
        }
    }
    if (mNeuralNetwork)
        mNeuralNetwork->SetInput(mNeuronInput.data());
    SetChanged();
    return 0;
}

signed char KheperaObstacleAvoidExperiment::ProcessNNOutput()
{
    mOutput = NetworkOutputs(mNeuralNetwork, GetNumOutputNeurons());
    signed char left, right;
    KheperaVisionWheels(mOutput, mPushPull, mMotorScale, left, right);
    SetChanged();
    if (!mKhepera)
        return 1;
    return mKhepera->SetMotors(left, right);
}

float KheperaObstacleAvoidExperiment::ComputeFitness()
{
    switch (mStatus)
    {
    case STATUS_STARTING:
        mStatus = STATUS_DRIVING;
        return 0.0f;
    case STATUS_COLLIDED:
        return 0.0f;
    case STATUS_ON_BLACK:
        return 1.0f;
    case STATUS_PREPARED:
    case STATUS_DRIVING:
        break;
    default:
        return 0.0f;
    }
    if (!mKhepera)
        return 0.0f;
    const unsigned char floor = mKhepera->GetFloorData()[0];
    const unsigned char* d = mKhepera->GetDistanceData();
    const bool front = d[1] > 100 || d[2] > 150 || d[3] > 150 || d[4] > 150;
    if (front && floor < FLOOR_BLACK)
    {
        StatusLine("Oh ! a robot (fitness 0) or maybe a wall");
        mStatus = STATUS_COLLIDED;
        return 0.0f;
    }
    if (floor >= FLOOR_BLACK)
    {
        StatusLine("Black :-)");
        mStatus = STATUS_ON_BLACK;
        return 1.0f;
    }
    return 0.0f;
}

// --- dialog and log ---

void KheperaObstacleAvoidExperiment::Configure()
{
    KheperaVisionSettings settings = Settings();
    settings.Ask();
    Apply(settings);
}

void KheperaObstacleAvoidExperiment::LogLegenda(Logger* logger)
{
    logger->WriteString(
        wxString::Format("NeuronInput#%d Output#%d\n", (int)GetNumSensorNeurons(), (int)GetNumOutputNeurons()));
}

void KheperaObstacleAvoidExperiment::Log(Logger* logger)
{
    LogInputsAndOutputs(logger, mOutput, GetNumOutputNeurons());
}

void KheperaObstacleAvoidExperiment::PaintExperiment(wxDC& dc, wxPoint& position, wxSize&)
{
    if (mVisionSelection.size() != mNumPixels)
        return;
    PaintSelectedAndPreprocessed(dc, position.x, position.y, mVisionSelection.data(), mVisionSelection.size(),
                                 mNeuronInput.data(), mNeuronInput.size());
    mTrack.ExtendAndPaint(dc, dynamic_cast<Khepera*>(mRobot), position.x, position.y);
}

// --- settings ---

void KheperaObstacleAvoidExperiment::Load(XMLElement* element, XMLLoader* loader)
{
    Experiment::Load(element, loader);
    if (!element)
        return;
    KheperaVisionSettings settings = Settings();
    settings.Load(element, "KheperaObstacleAvoidExperiment");
    Apply(settings);
}

XMLElement* KheperaObstacleAvoidExperiment::SaveSelf()
{
    XMLElement* element = Experiment::SaveSelf();
    element->SetName(GetStaticXMLType());
    Settings().Save(element);
    return element;
}

wxString KheperaObstacleAvoidExperiment::GetXMLName()
{
    return GetShortXMLName();
}

wxString KheperaObstacleAvoidExperiment::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString KheperaObstacleAvoidExperiment::GetDesc() const
{
    return ItemDesc;
}
