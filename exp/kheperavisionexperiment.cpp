#include "exp/kheperavisionexperiment.h"

#include <algorithm>
#include <cmath>

#include <wx/arrstr.h>
#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include "exp/kheperadrive.h"
#include "nn/neuralnetwork.h"
#include "robot/khepera.h"
#include "utils/logger.h"
#include "utils/prompt.h"
#include "utils/statusline.h"
#include "utils/vision/laplacefilter.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

const wxString KheperaVisionExperiment::ItemDesc = "Vision-based navigation with Khepera";

namespace
{
const char* const kCaption = "Configure Khepera Vision";
// Virtual wall of the extension board: off while the reflex prepares an
// epoch, on while the network drives.
const unsigned char FLAG_VIRTUAL_WALL = 0;

// Grey square of the pixel drawing, and the spacing of their columns.
const int PIXEL_WIDTH = 15;
const int PIXEL_HEIGHT = 20;
const int PIXEL_STEP = 14;
const int PIXEL_LEFT = 150;

// A value in [0, 1] as a grey level; anything else is limited (NaN is black).
unsigned char GreyOf(float value)
{
    const float level = value * 255.0f;
    if (!(level > 0.0f))
        return 0;
    return level >= 255.0f ? 255 : (unsigned char)level;
}
} // namespace

KheperaVisionExperiment::KheperaVisionExperiment()
    : mNumPixels(MOTION_DETECTOR_PIXELS), mMotorScale(DEFAULT_MOTOR_SCALE), mPushPull(true), mMotion(false),
      mFitnessType(KHEPVIS_FITNESS_NO_BACK_MOTOR), mKhepera(nullptr), mVisionInput(nullptr), X(0.0f), Y(0.0f),
      Theta(0.0f)
{
    AllocNeuronInput(mNumPixels);
}

KheperaVisionExperiment::~KheperaVisionExperiment() = default;

unsigned char KheperaVisionExperiment::GetNumSensorNeurons()
{
    return mNumPixels;
}

unsigned char KheperaVisionExperiment::GetNumOutputNeurons()
{
    return mPushPull ? 4 : 2;
}

void KheperaVisionExperiment::Unprepare()
{
    mVisionInput = nullptr;
    mLaplaceFilter.reset();
    mVisionSelection.clear();
    AllocNeuronInput(mNumPixels);
}

void KheperaVisionExperiment::SetMotion(bool motion)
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

bool KheperaVisionExperiment::SetMotorScale(int motorScale)
{
    if (motorScale < 1 || motorScale > MAX_MOTOR_SCALE)
        return false;
    mMotorScale = (unsigned char)motorScale;
    return true;
}

bool KheperaVisionExperiment::SetFitnessType(int fitnessType)
{
    if (fitnessType < KHEPVIS_FITNESS_NO_BACK_MOTOR || fitnessType > KHEPVIS_FITNESS_STRAIGHT_MOVE_ONLY_SIMPLE)
        return false;
    mFitnessType = (KhepVisFitnessType)fitnessType;
    return true;
}

std::vector<float> KheperaVisionExperiment::GetVisionInput() const
{
    if (!mVisionInput || !mLaplaceFilter)
        return std::vector<float>();
    return std::vector<float>(mVisionInput, mVisionInput + mLaplaceFilter->GetSize());
}

// --- run ---

signed char KheperaVisionExperiment::InitRobot()
{
    Unprepare();
    mKhepera = dynamic_cast<Khepera*>(mRobot);
    if (!mKhepera)
    {
        StatusLineErr("KheperaVisionExperiment - The robot is not a Khepera.", ERR_NOT_KHEPERA);
        return ERR_NOT_KHEPERA;
    }
    const bool deltaPositions = mKhepera->GetSensorEnabled(SENSOR_DELTA_POSITION);
    mKhepera->SetSensorMask(SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_VISION |
                            (deltaPositions ? SENSOR_DELTA_POSITION : 0));
    const unsigned delivered = mKhepera->GetNumVision();
    if (delivered < mNumPixels)
    {
        StatusLineErr(wxString::Format("KheperaVisionExperiment - The robot delivers %u vision values, fewer than "
                                       "the %u pixels of the %s; choose a camera that has them.",
                                       delivered, (unsigned)mNumPixels,
                                       mMotion ? "motion detector" : "linear camera"),
                      ERR_TOO_FEW_PIXELS);
        mKhepera = nullptr;
        return ERR_TOO_FEW_PIXELS;
    }
    mVisionSelection.assign(mNumPixels, 0);
    mLaplaceFilter.reset(new LaplaceFilter(mNumPixels, 0, nullptr));
    mVisionInput = mLaplaceFilter->Apply(mVisionSelection.data());
    return 0;
}

signed char KheperaVisionExperiment::InitEpoch(unsigned short cycle)
{
    if (cycle >= REFLEX_CYCLES)
    {
        if (mKhepera)
            mKhepera->SetFlag(FLAG_VIRTUAL_WALL, true);
        return 0;
    }
    if (cycle == 0 && mKhepera)
        mKhepera->SetFlag(FLAG_VIRTUAL_WALL, false);
    KheperaReflexStep(mKhepera);
    return 1;
}

signed char KheperaVisionExperiment::SetNNInput()
{
    const unsigned char* vision = mKhepera ? mKhepera->GetVisionData() : nullptr;
    if (vision && mLaplaceFilter)
    {
        // InitRobot made sure there are enough vision values; a step of 0
        // (fewer values) would repeat pixel 0 and never read past the array.
        const unsigned step = mKhepera->GetNumVision() / mNumPixels;
        for (unsigned i = 0; i < mNumPixels; ++i)
            mVisionSelection[i] = vision[i * step];
        if (mMotion)
        {
            for (unsigned i = 0; i < mNumPixels; ++i)
                mNeuronInput[i] = (float)(signed char)mVisionSelection[i] / 128.0f;
        }
        else
        {
            mVisionInput = mLaplaceFilter->Apply(mVisionSelection.data());
            std::copy(mVisionInput, mVisionInput + mNumPixels, mNeuronInput.begin());
        }
    }
    if (mNeuralNetwork)
        mNeuralNetwork->SetInput(mNeuronInput.data());
    SetChanged();
    return 0;
}

signed char KheperaVisionExperiment::ProcessNNOutput()
{
    mOutput.assign(GetNumOutputNeurons(), 0.0f);
    if (mNeuralNetwork)
        for (unsigned char k = 0; k < mOutput.size(); ++k)
            mOutput[k] = mNeuralNetwork->GetOutputValue(k); // 0 for outputs a network lacks
    const float scale = mMotorScale;
    float left, right;
    if (mPushPull)
    {
        left = scale * (mOutput[3] - mOutput[2]);
        right = scale * (mOutput[1] - mOutput[0]);
    }
    else
    {
        left = 2.0f * scale * (mOutput[0] - 0.5f);
        right = 2.0f * scale * (mOutput[1] - 0.5f);
    }
    SetChanged();
    if (!mKhepera)
        return 1;
    return mKhepera->SetMotors(KheperaWheelCommand(left), KheperaWheelCommand(right));
}

float KheperaVisionExperiment::Fitness(KhepVisFitnessType type, float vl, float vr)
{
    const float mean = (vl + vr) * 0.5f;
    switch (type)
    {
    case KHEPVIS_FITNESS_NO_BACK_MOTOR:
        return vl < 0.0f || vr < 0.0f ? 0.0f : mean;
    case KHEPVIS_FITNESS_NO_BACK_MOTION:
        return mean >= 0.0f ? mean : 0.0f;
    case KHEPVIS_FITNESS_EXPLICIT:
        return 0.1f * (std::fabs(vl) + std::fabs(vr)) * 0.5f + 0.5f * (1.0f - std::fabs(vl - vr) * 0.5f) +
               0.4f * (std::max(vl, 0.0f) + std::max(vr, 0.0f)) * 0.5f;
    case KHEPVIS_FITNESS_STRAIGHT_MOVE_ONLY_SIMPLE:
        return mean < 0.0f || std::fabs(vl - vr) > 0.005f ? 0.0f : mean;
    }
    return 0.0f;
}

float KheperaVisionExperiment::ComputeFitness()
{
    if (!mKhepera)
        return 0.0f;
    const float vl = (float)mKhepera->GetSpeedLeft() / (float)mMotorScale;
    const float vr = (float)mKhepera->GetSpeedRight() / (float)mMotorScale;
    return Fitness(mFitnessType, vl, vr);
}

// --- dialog and log ---

void KheperaVisionExperiment::Configure()
{
    wxArrayString outputs;
    outputs.Add("Single output neuron");
    outputs.Add("Push-pull output");
    const int scheme = iGetSingleChoiceIndex("Select output scheme:", kCaption, outputs, mPushPull ? 1 : 0);
    if (scheme >= 0)
        mPushPull = scheme == 1;

    wxArrayString sensors;
    sensors.Add("Standard linear camera");
    sensors.Add("Motion detector");
    const int sensor = iGetSingleChoiceIndex("Select visual sensor type:", kCaption, sensors, mMotion ? 1 : 0);
    if (sensor >= 0)
        SetMotion(sensor == 1);

    const long scale = iGetNumberFromUser("Enter the motor scale (max speed):", "motor scale", kCaption,
                                          mMotorScale, 1, MAX_MOTOR_SCALE);
    if (scale > 0)
        SetMotorScale((int)scale);

    wxArrayString fitness;
    fitness.Add("Both motor must be forward (standard fitness)");
    fitness.Add("Motion must be forward");
    fitness.Add("Explicit fitness implementation");
    fitness.Add("Motion must be forward and trajectory straight");
    const int type = iGetSingleChoiceIndex("Select fitness type:", kCaption, fitness, (int)mFitnessType);
    if (type >= 0)
        SetFitnessType(type);
}

void KheperaVisionExperiment::LogLegenda(Logger* logger)
{
    logger->WriteString(
        wxString::Format("NeuronInput#%d Output#%d\n", (int)GetNumSensorNeurons(), (int)GetNumOutputNeurons()));
}

void KheperaVisionExperiment::Log(Logger* logger)
{
    wxString line;
    for (float value : mNeuronInput)
        line << wxString::Format("%.2f ", value);
    const unsigned outputs = GetNumOutputNeurons();
    for (unsigned k = 0; k < outputs; ++k)
        line << wxString::Format("%.2f ", k < mOutput.size() ? mOutput[k] : 0.0f);
    line << "\n";
    logger->WriteString(line);
}

// --- drawing ---

void KheperaVisionExperiment::PaintExperiment(wxDC& dc, wxPoint& position, wxSize&)
{
    if (!mLaplaceFilter)
        return;
    PaintPixels(dc, position);
    PaintTrack(dc, position);
}

void KheperaVisionExperiment::PaintPixels(wxDC& dc, const wxPoint& position)
{
    const int x = position.x, y = position.y;
    dc.SetPen(*wxBLACK_PEN);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText("Selected vision", x, y);
    for (size_t i = 0; i < mVisionSelection.size(); ++i)
    {
        const unsigned char grey = mVisionSelection[i];
        dc.SetBrush(wxBrush(wxColour(grey, grey, grey)));
        dc.DrawRectangle(x + PIXEL_LEFT + PIXEL_STEP * (int)i, y + 20, PIXEL_WIDTH, PIXEL_HEIGHT);
    }
    dc.DrawText("Preprocessed vision", x, y + 60);
    const std::vector<float> preprocessed = GetVisionInput();
    for (size_t i = 0; i < preprocessed.size(); ++i)
    {
        const unsigned char grey = GreyOf(preprocessed[i]);
        dc.SetBrush(wxBrush(wxColour(grey, grey, grey)));
        dc.DrawRectangle(x + PIXEL_LEFT + PIXEL_STEP * (int)i, y + 80, PIXEL_WIDTH, PIXEL_HEIGHT);
    }
    dc.DrawText("Black = 0%, white = 100%", x, y + 120);
}

void KheperaVisionExperiment::PaintTrack(wxDC& dc, const wxPoint& position)
{
    // The robot the experiment was given this run; none once the settings
    // replaced it.
    Khepera* khepera = dynamic_cast<Khepera*>(mRobot);
    if (!khepera || !khepera->GetSensorEnabled(SENSOR_DELTA_POSITION))
        return;
    const int dl = khepera->GetDeltaPositionLeft();
    const int dr = khepera->GetDeltaPositionRight();
    const int distance = (dl + dr) / 16;
    X += std::cos(Theta) * (float)distance;
    Y += std::sin(Theta) * (float)distance;
    Theta += (float)(dl - dr) * 0.16f / 53.0f;
    mPoints.push_back(wxPoint((int)X, (int)Y));
    if (mPoints.size() > MAX_TRACK_POINTS)
        mPoints.pop_front();

    dc.SetPen(*wxBLACK_PEN);
    const int ox = position.x + 400, oy = position.y + 400;
    for (size_t i = 1; i < mPoints.size(); ++i)
        dc.DrawLine(ox + mPoints[i - 1].x, oy + mPoints[i - 1].y, ox + mPoints[i].x, oy + mPoints[i].y);
}

// --- settings ---

void KheperaVisionExperiment::Load(XMLElement* element, XMLLoader* loader)
{
    Experiment::Load(element, loader);
    if (!element)
        return;
    // Read as whole numbers: as a byte, 300 would silently become 44.
    int motorScale;
    if (!element->ReadInt("motor_scale", motorScale))
        XMLElement::ReportMissing(element, "motor_scale");
    else if (!SetMotorScale(motorScale))
        StatusLine(wxString::Format("KheperaVisionExperiment - motor_scale %d is outside 1 ... %d, keeping %d.",
                                    motorScale, (int)MAX_MOTOR_SCALE, (int)mMotorScale));
    if (!element->ReadBool("push_pull", mPushPull))
        XMLElement::ReportMissing(element, "push_pull");
    bool motion = mMotion;
    if (!element->ReadBool("motion", motion))
        XMLElement::ReportMissing(element, "motion");
    SetMotion(motion);
    int fitnessType;
    if (!element->ReadInt("fitness_type", fitnessType))
        XMLElement::ReportMissing(element, "fitness_type");
    else if (!SetFitnessType(fitnessType))
        StatusLine(wxString::Format("KheperaVisionExperiment - fitness_type %d is not one of 0 ... 3, keeping %d.",
                                    fitnessType, (int)mFitnessType));
}

XMLElement* KheperaVisionExperiment::SaveSelf()
{
    XMLElement* element = Experiment::SaveSelf();
    element->SetName(GetStaticXMLType());
    element->AddAttribute(new XMLAttribute("motor_scale", mMotorScale));
    element->AddAttribute(new XMLAttribute("push_pull", (int)mPushPull));
    element->AddAttribute(new XMLAttribute("motion", (int)mMotion));
    element->AddAttribute(new XMLAttribute("fitness_type", (int)mFitnessType));
    return element;
}

wxString KheperaVisionExperiment::GetXMLName()
{
    return GetShortXMLName();
}

wxString KheperaVisionExperiment::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString KheperaVisionExperiment::GetDesc() const
{
    return ItemDesc;
}
