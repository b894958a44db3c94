/*
 * Runs both halves of a network-driven cycle: SetNNInput refreshes the sensors and passes the
 * inputs on, then ProcessNNOutput turns pairs of outputs into motor values for the robot.
 * Subclasses plug in through NextInput and GetShortXMLName. Network and robot may each be absent,
 * but only a missing robot makes a step fail, and only when the motors are due.
 */
#include "exp/outputdifferenceexperiment.h"

#include "nn/neuralnetwork.h"
#include "robot/robot.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

OutputDifferenceExperiment::OutputDifferenceExperiment() : mMotorScale(50), mMotorSpeeds{0.0f, 0.0f, 1.0f}
{
    AllocNeuronInput(NUM_INPUTS);
}

OutputDifferenceExperiment::~OutputDifferenceExperiment() = default;

unsigned char OutputDifferenceExperiment::GetNumSensorNeurons()
{
    return NUM_INPUTS;
}

unsigned char OutputDifferenceExperiment::GetNumOutputNeurons()
{
    return NUM_OUTPUTS;
}

signed char OutputDifferenceExperiment::InitEpoch(unsigned short)
{
    return 0;
}

signed char OutputDifferenceExperiment::SetNNInput()
{
    // Sensors are read before the loop so that a NextInput built on them sees the current cycle.
    if (mRobot)
        mRobot->ReadSensors();
    for (float& input : mNeuronInput)
        input = NextInput();
    if (mNeuralNetwork)
        mNeuralNetwork->SetInput(mNeuronInput.data());
    return 0;
}

signed char OutputDifferenceExperiment::ProcessNNOutput()
{
    // Without a network the previous speeds remain and are sent again; at the start these are 0, 0
    // and 1.
    if (mNeuralNetwork)
    {
        // GetOutputValue gives 0 for outputs a network does not have.
        mMotorSpeeds[0] = mNeuralNetwork->GetOutputValue(0) - mNeuralNetwork->GetOutputValue(1);
        // Equal outputs cancel out to 0, while 0.2 and 0.9 give -0.7, so the sign carries the
        // direction.
        mMotorSpeeds[1] = mNeuralNetwork->GetOutputValue(2) - mNeuralNetwork->GetOutputValue(3);
    }
    if (!mRobot)
        return 1;
    return mRobot->SetMotors(mMotorSpeeds);
}

float OutputDifferenceExperiment::ComputeFitness()
{
    return 0.0f;
}

void OutputDifferenceExperiment::Load(XMLElement* element, XMLLoader* loader)
{
    Experiment::Load(element, loader);
    if (!element)
        return;
    // Read into a local because ReadByte fills a byte while the member is wider; the member
    // changes only on success.
    unsigned char motorScale;
    if (element->ReadByte("motor_scale", motorScale))
        mMotorScale = motorScale;
    else
        XMLElement::ReportMissing(element, "motor_scale");
}

XMLElement* OutputDifferenceExperiment::SaveSelf()
{
    XMLElement* element = Experiment::SaveSelf();
    // This virtual call lets one SaveSelf serve all subclasses, each under its own element name.
    element->SetName(GetShortXMLName());
    element->AddAttribute(new XMLAttribute("motor_scale", (int)mMotorScale));
    return element;
}

wxString OutputDifferenceExperiment::GetXMLName()
{
    return GetShortXMLName();
}
