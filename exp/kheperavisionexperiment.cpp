#include "exp/kheperavisionexperiment.h"

#include <algorithm>
#include <cmath>

#include <wx/arrstr.h>
#include <wx/dc.h>

#include "exp/greyrow.h"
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
} // namespace

KheperaVisionExperiment::KheperaVisionExperiment()
    : mNumPixels(MOTION_DETECTOR_PIXELS), mMotorScale(DEFAULT_MOTOR_SCALE), mPushPull(true), mMotion(false),
      mFitnessType(KHEPVIS_FITNESS_NO_BACK_MOTOR), mKhepera(nullptr), mVisionInput(nullptr)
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
    mOutput = NetworkOutputs(mNeuralNetwork, GetNumOutputNeurons());
    signed char left, right;
    KheperaVisionWheels(mOutput, mPushPull, mMotorScale, left, right);
    SetChanged();
    if (!mKhepera)
        return 1;
    return mKhepera->SetMotors(left, right);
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

void KheperaVisionExperiment::Apply(const KheperaVisionSettings& settings)
{
    mPushPull = settings.pushPull;
    SetMotion(settings.motion);
    SetMotorScale(settings.motorScale);
}

void KheperaVisionExperiment::Configure()
{
    KheperaVisionSettings settings = Settings();
    settings.Ask();
    Apply(settings);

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
    LogInputsAndOutputs(logger, mOutput, GetNumOutputNeurons());
}

// --- drawing ---

void KheperaVisionExperiment::PaintExperiment(wxDC& dc, wxPoint& position, wxSize&)
{
    if (!mLaplaceFilter)
        return;
    const std::vector<float> preprocessed = GetVisionInput();
    PaintSelectedAndPreprocessed(dc, position.x, position.y, mVisionSelection.data(), mVisionSelection.size(),
                                 preprocessed.data(), preprocessed.size());
    // The robot the experiment was given this run; none once the settings
    // replaced it.
    mTrack.ExtendAndPaint(dc, dynamic_cast<Khepera*>(mRobot), position.x, position.y);
}

// --- settings ---

void KheperaVisionExperiment::Load(XMLElement* element, XMLLoader* loader)
{
    Experiment::Load(element, loader);
    if (!element)
        return;
    KheperaVisionSettings settings = Settings();
    settings.Load(element, "KheperaVisionExperiment");
    Apply(settings);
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
    Settings().Save(element);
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
