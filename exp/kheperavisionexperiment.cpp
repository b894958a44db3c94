/*
 * Turns a row of vision values into network inputs and scores the measured wheel speeds by one of
 * four formulas. InitRobot prepares the pixel selection and filter, InitEpoch runs the reflex
 * phase, then SetNNInput feeds the network and ComputeFitness rates the motion. Camera pixels pass
 * through the Laplace filter, while motion values bypass it. mVisionInput points into the filter's
 * own buffer, so it can be used only while that filter exists.
 */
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

KheperaVisionExperiment::KheperaVisionExperiment()
    : KheperaCameraExperiment("KheperaVisionExperiment"), mFitnessType(KHEPVIS_FITNESS_NO_BACK_MOTOR),
      mVisionInput(nullptr)
{
}

KheperaVisionExperiment::~KheperaVisionExperiment() = default;

void KheperaVisionExperiment::Unprepare()
{
    // The pointer is dropped before the base class undoes its preparation, so it cannot outlive
    // the buffer it refers to.
    mVisionInput = nullptr;
    KheperaCameraExperiment::Unprepare();
}

bool KheperaVisionExperiment::SetFitnessType(int fitnessType)
{
    // The range test is enough because the enum values run from 0 to 3 without gaps; it must come
    // before the cast.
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
    const signed char result = TakeKheperaCamera(SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_VISION);
    // Filtering once here gives the drawing a valid row before the first SetNNInput.
    if (result == 0)
        mVisionInput = mLaplaceFilter->Apply(mVisionSelection.data());
    return result;
}

signed char KheperaVisionExperiment::InitEpoch(unsigned short cycle)
{
    return KheperaReflexEpochStart(mKhepera, cycle, REFLEX_CYCLES);
}

signed char KheperaVisionExperiment::SetNNInput()
{
    if (SelectPixels())
    {
        if (mMotion)
        {
            // The byte is reinterpreted as signed before scaling: 64 gives 0.5, while 200 is read
            // as -56 and gives -0.4375. Without the inner cast negative motion would appear as
            // large positive values.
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

float KheperaVisionExperiment::Fitness(KhepVisFitnessType type, float vl, float vr)
{
    const float mean = (vl + vr) * 0.5f;
    switch (type)
    {
    case KHEPVIS_FITNESS_NO_BACK_MOTOR:
        // One wheel turning back is enough for 0. Speeds 0.8 and -0.1 score 0 here but 0.35 under
        // the next type, which looks at the mean alone.
        return vl < 0.0f || vr < 0.0f ? 0.0f : mean;
    case KHEPVIS_FITNESS_NO_BACK_MOTION:
        return mean >= 0.0f ? mean : 0.0f;
    case KHEPVIS_FITNESS_EXPLICIT:
        // The weights add up to 1, which both wheels at 1 reach. Standing still earns 0.5 from the
        // straightness term, and spinning at 1 and -1 earns 0.1 + 0 + 0.2 = 0.3.
        return 0.1f * (std::fabs(vl) + std::fabs(vr)) * 0.5f + 0.5f * (1.0f - std::fabs(vl - vr) * 0.5f) +
               0.4f * (std::max(vl, 0.0f) + std::max(vr, 0.0f)) * 0.5f;
    case KHEPVIS_FITNESS_STRAIGHT_MOVE_ONLY_SIMPLE:
        // Even at motor scale 128 a difference of one speed unit is about 0.0078 and exceeds the
        // tolerance, so whole-numbered speeds must be equal to score.
        return mean < 0.0f || std::fabs(vl - vr) > 0.005f ? 0.0f : mean;
    }
    return 0.0f;
}

float KheperaVisionExperiment::ComputeFitness()
{
    if (!mKhepera)
        return 0.0f;
    // Uses the speeds read from the robot, not the commands sent. At scale 10 a speed of 5 becomes
    // 0.5.
    const float vl = (float)mKhepera->GetSpeedLeft() / (float)mMotorScale;
    const float vr = (float)mKhepera->GetSpeedRight() / (float)mMotorScale;
    return Fitness(mFitnessType, vl, vr);
}

// --- dialog and log ---

void KheperaVisionExperiment::Configure()
{
    AskCameraSettings();
    wxArrayString fitness;
    fitness.Add("Both motor must be forward (standard fitness)");
    fitness.Add("Motion must be forward");
    fitness.Add("Explicit fitness implementation");
    fitness.Add("Motion must be forward and trajectory straight");
    // The chosen index is used directly as the fitness type, so the entries must stay in the order
    // of the enum. A negative index leaves the type as it was.
    const int type = iGetSingleChoiceIndex("Select fitness type:", CONFIGURE_CAPTION, fitness, (int)mFitnessType);
    if (type >= 0)
        SetFitnessType(type);
}

// --- drawing ---

void KheperaVisionExperiment::PaintExperiment(wxDC& dc, wxPoint& position, wxSize&)
{
    PaintCamera(dc, position, GetVisionInput());
}

// --- settings ---

void KheperaVisionExperiment::Load(XMLElement* element, XMLLoader* loader)
{
    Experiment::Load(element, loader);
    if (!element)
        return;
    LoadCameraSettings(element);
    int fitnessType;
    // A missing attribute and a value out of range get different reports, but both leave the
    // current type in force.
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
    SaveCameraSettings(element);
    // The type is stored as its number, so renumbering the enum would change the meaning of saved
    // experiments.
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
