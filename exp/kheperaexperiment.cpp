/*
 * Lets a network steer a Khepera from its distance readings and scores the resulting motion.
 * InitRobot sets the mKhepera that the other steps use, and InitEpoch returns 1 for as long as the
 * reflex is still driving. After that, SetNNInput passes the scaled readings to the network,
 * ProcessNNOutput turns output differences into wheel commands, and ComputeFitness judges the
 * measured wheel speeds. The motor scale links the last two: it sizes the commands and normalises
 * the speeds.
 */
#include "exp/kheperaexperiment.h"

#include <cmath>

#include "exp/kheperadrive.h"
#include "nn/neuralnetwork.h"
#include "robot/khepera.h"
#include "utils/statusline.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

const wxString KheperaExperiment::ItemDesc = "Infrared Braitenberg";

KheperaExperiment::KheperaExperiment() : mMotorScale(DEFAULT_MOTOR_SCALE), mKhepera(nullptr)
{
    AllocNeuronInput(NUM_INPUTS);
}

KheperaExperiment::~KheperaExperiment() = default;

unsigned char KheperaExperiment::GetNumSensorNeurons()
{
    return NUM_INPUTS;
}

unsigned char KheperaExperiment::GetNumOutputNeurons()
{
    return NUM_OUTPUTS;
}

signed char KheperaExperiment::InitRobot()
{
    // The cast also gives null for a null robot, which is then reported in the same way.
    mKhepera = dynamic_cast<Khepera*>(mRobot);
    if (!mKhepera)
    {
        StatusLineErr("KheperaExperiment - The robot is not a Khepera.", 1);
        return 1;
    }
    mKhepera->SetSensorMask(SENSOR_SPEED | SENSOR_DISTANCE);
    return 0;
}

signed char KheperaExperiment::InitEpoch(unsigned short cycle)
{
    if (cycle >= REFLEX_CYCLES)
        return 0;
    KheperaReflexStep(mKhepera);
    return 1;
}

signed char KheperaExperiment::SetNNInput()
{
    const unsigned char* distance = mKhepera ? mKhepera->GetDistanceData() : nullptr;
    // Without a robot the inputs become 0, so no old readings remain in them.
    for (int i = 0; i < NUM_INPUTS; ++i)
        mNeuronInput[i] = distance ? distance[i] / 255.0f : 0.0f;
    if (mNeuralNetwork)
        mNeuralNetwork->SetInput(mNeuronInput.data());
    return 0;
}

signed char KheperaExperiment::ProcessNNOutput()
{
    if (!mKhepera)
        return 1;
    float left = 0.0f, right = 0.0f;
    if (mNeuralNetwork)
    {
        // GetOutputValue gives 0 for outputs a network does not have.
        left = mNeuralNetwork->GetOutputValue(0) - mNeuralNetwork->GetOutputValue(1);
        right = mNeuralNetwork->GetOutputValue(2) - mNeuralNetwork->GetOutputValue(3);
    }
    // At scale 20, outputs 0.75 and 0.25 give a command of 10; swapped, they give -10 and the
    // wheel turns backwards.
    return mKhepera->SetMotors(KheperaWheelCommand((float)mMotorScale * left),
                              KheperaWheelCommand((float)mMotorScale * right));
}

float KheperaExperiment::ComputeFitness()
{
    if (!mKhepera)
        return 0.0f;
    // Divided by the scale that sized the command, so a wheel at full commanded speed counts as 1.
    // The setter keeps the scale at 1 or more, which rules out division by zero.
    const float vl = (float)mKhepera->GetSpeedLeft() / (float)mMotorScale;
    const float vr = (float)mKhepera->GetSpeedRight() / (float)mMotorScale;
    const float speed = (std::fabs(vl) + std::fabs(vr)) / 2.0f;
    const float straight = 1.0f - std::fabs(vl - vr) / 2.0f;
    const float forward = ((vl > 0.0f ? vl : 0.0f) + (vr > 0.0f ? vr : 0.0f)) / 2.0f;
    // With one wheel at 1 and the other at 0, all three terms are 0.5 and the fitness is 0.5. Full
    // speed backwards loses only the forward term and scores 0.6.
    return 0.1f * speed + 0.5f * straight + 0.4f * forward;
}

bool KheperaExperiment::SetMotorScale(int motorScale)
{
    if (motorScale < 1 || motorScale > MAX_MOTOR_SCALE)
        return false;
    mMotorScale = (unsigned char)motorScale;
    return true;
}

void KheperaExperiment::Load(XMLElement* element, XMLLoader* loader)
{
    Experiment::Load(element, loader);
    if (!element)
        return;
    // Read as a whole number: as a byte, 300 would silently become 44.
    int motorScale;
    if (!element->ReadInt("motor_scale", motorScale))
    {
        XMLElement::ReportMissing(element, "motor_scale");
        // A missing attribute leaves the scale as it was, and motorScale is not used.
        return;
    }
    if (!SetMotorScale(motorScale))
        StatusLine(wxString::Format("KheperaExperiment - motor_scale %d is outside 1 ... %d, keeping %d.",
                                    motorScale, (int)MAX_MOTOR_SCALE, (int)mMotorScale));
}

XMLElement* KheperaExperiment::SaveSelf()
{
    XMLElement* element = Experiment::SaveSelf();
    element->SetName(GetStaticXMLType());
    // Load reads this same name back, so the two must change together.
    element->AddAttribute(new XMLAttribute("motor_scale", mMotorScale));
    return element;
}

wxString KheperaExperiment::GetXMLName()
{
    return GetShortXMLName();
}

wxString KheperaExperiment::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString KheperaExperiment::GetDesc() const
{
    return ItemDesc;
}
