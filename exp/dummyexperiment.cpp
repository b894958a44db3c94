#include "exp/dummyexperiment.h"

#include "nn/neuralnetwork.h"
#include "robot/dummy.h"
#include "utils/randomtools.h"
#include "utils/statusline.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

const wxString DummyExperiment::ItemDesc = "Dummy";

DummyExperiment::DummyExperiment() : mMotorScale(50), mMotorSpeeds{0.0f, 0.0f, 1.0f}, mDummy(nullptr)
{
    AllocNeuronInput(NUM_INPUTS);
}

DummyExperiment::~DummyExperiment() = default;

unsigned char DummyExperiment::GetNumSensorNeurons()
{
    return NUM_INPUTS;
}

unsigned char DummyExperiment::GetNumOutputNeurons()
{
    return NUM_OUTPUTS;
}

signed char DummyExperiment::InitRobot()
{
    mDummy = dynamic_cast<Dummy*>(mRobot);
    if (!mDummy)
    {
        StatusLineErr("DummyExperiment - The robot is not the Dummy robot.", 1);
        return 1;
    }
    return 0;
}

signed char DummyExperiment::InitEpoch(unsigned short)
{
    return 0;
}

signed char DummyExperiment::SetNNInput()
{
    if (mRobot)
        mRobot->ReadSensors(); // the dummy reads nothing; its result does not matter
    for (float& input : mNeuronInput)
        input = (float)RandomTools::RandUnityDouble();
    if (mNeuralNetwork)
        mNeuralNetwork->SetInput(mNeuronInput.data());
    return 0;
}

signed char DummyExperiment::ProcessNNOutput()
{
    if (mNeuralNetwork)
    {
        // GetOutputValue gives 0 for outputs a network does not have.
        mMotorSpeeds[0] = mNeuralNetwork->GetOutputValue(0) - mNeuralNetwork->GetOutputValue(1);
        mMotorSpeeds[1] = mNeuralNetwork->GetOutputValue(2) - mNeuralNetwork->GetOutputValue(3);
    }
    if (!mRobot)
        return 1;
    return mRobot->SetMotors(mMotorSpeeds);
}

float DummyExperiment::ComputeFitness()
{
    return 0.0f;
}

void DummyExperiment::Load(XMLElement* element, XMLLoader* loader)
{
    Experiment::Load(element, loader);
    if (!element)
        return;
    unsigned char motorScale;
    if (element->ReadByte("motor_scale", motorScale))
        mMotorScale = motorScale;
    else
        XMLElement::ReportMissing(element, "motor_scale");
}

XMLElement* DummyExperiment::SaveSelf()
{
    XMLElement* element = Experiment::SaveSelf();
    element->SetName(GetStaticXMLType());
    element->AddAttribute(new XMLAttribute("motor_scale", (int)mMotorScale));
    return element;
}

wxString DummyExperiment::GetXMLName()
{
    return GetShortXMLName();
}

wxString DummyExperiment::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString DummyExperiment::GetDesc() const
{
    return ItemDesc;
}
