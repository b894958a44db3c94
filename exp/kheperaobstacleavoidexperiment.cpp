/*
 * Scores a camera-steered Khepera for reaching a black floor zone before anything shows up close
 * in front of it. InitRobot takes the robot with floor sensing besides speed, distance and vision.
 * InitEpoch spends one cycle on resetting and the next on arming, after which SetNNInput and
 * ComputeFitness serve the driven cycles. They are tied together by mStatus: InitEpoch sets the
 * first two states, ComputeFitness makes the later moves, and both end states hold until InitEpoch
 * runs again.
 */
#include "exp/kheperaobstacleavoidexperiment.h"

#include "comm/webots.h"
#include "nn/neuralnetwork.h"
#include "robot/khepera.h"
#include "utils/statusline.h"
#include "utils/xml/xmlelement.h"

const wxString KheperaObstacleAvoidExperiment::ItemDesc = "Vision-based avoidance of a moving obstacle";

namespace
{
// Virtual wall of the extension board, on once the epoch is prepared.
const unsigned char FLAG_VIRTUAL_WALL = 0;
} // namespace

KheperaObstacleAvoidExperiment::KheperaObstacleAvoidExperiment()
    : KheperaCameraExperiment("KheperaObstacleAvoidExperiment"), mFloorInput(0), mStatus(STATUS_PREPARED)
{
}

KheperaObstacleAvoidExperiment::~KheperaObstacleAvoidExperiment() = default;

bool KheperaObstacleAvoidExperiment::OnSimulatorLink() const
{
    // The cast yields null for a missing link as well as for another kind of link, so both count
    // as not being on the simulator.
    return mKhepera && dynamic_cast<Webots*>(mKhepera->GetCommLink()) != nullptr;
}

// --- run ---

signed char KheperaObstacleAvoidExperiment::InitRobot()
{
    const signed char result = TakeKheperaCamera(SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_VISION | SENSOR_FLOOR);
    // Another link is only reported: the result stays 0 and the run goes on.
    if (result == 0 && !OnSimulatorLink())
        StatusLine("KheperaObstacleAvoidExperiment - The robot is not reached through the simulator link: it "
                   "cannot be put back at its start, so each epoch begins where the last one ended.");
    return result;
}

signed char KheperaObstacleAvoidExperiment::InitEpoch(unsigned short cycle)
{
    // Result 1 asks for another preparation cycle, so the reset and the first driven cycle never
    // share a cycle.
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
    // When no pixels could be selected, the inputs of the previous cycle stay and are handed to
    // the network again. A byte of 51 becomes 1 - 0.2 = 0.8.
    if (SelectPixels())
        for (unsigned i = 0; i < mNumPixels; ++i)
            mNeuronInput[i] = 1.0f - (float)mVisionSelection[i] / 255.0f;
    if (mNeuralNetwork)
        mNeuralNetwork->SetInput(mNeuronInput.data());
    SetChanged();
    return 0;
}

float KheperaObstacleAvoidExperiment::ComputeFitness()
{
    switch (mStatus)
    {
    case STATUS_STARTING:
        // The first scored cycle earns 0 without a look at the sensors. A robot that already
        // stands on black therefore earns its first 1 in the second cycle.
        mStatus = STATUS_DRIVING;
        return 0.0f;
    case STATUS_COLLIDED:
        return 0.0f;
    // The goal is latched: leaving the zone or touching something later costs nothing.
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
    // Black floor wins over a near object: with a front reading of 200, floor 120 counts as the
    // goal and floor 40 as a collision.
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
    AskCameraSettings();
}

void KheperaObstacleAvoidExperiment::PaintExperiment(wxDC& dc, wxPoint& position, wxSize&)
{
    PaintCamera(dc, position, mNeuronInput);
}

// --- settings ---

void KheperaObstacleAvoidExperiment::Load(XMLElement* element, XMLLoader* loader)
{
    Experiment::Load(element, loader);
    if (!element)
        return;
    LoadCameraSettings(element);
}

XMLElement* KheperaObstacleAvoidExperiment::SaveSelf()
{
    XMLElement* element = Experiment::SaveSelf();
    element->SetName(GetStaticXMLType());
    SaveCameraSettings(element);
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
