#include "exp/mirabelexperiment.h"

#include "nn/neuralnetwork.h"
#include "robot/mirabel.h"
#include "utils/statusline.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

const wxString MirabelExperiment::ItemDesc = "Default";

MirabelExperiment::MirabelExperiment() : mMotorScale(50), mMotorSpeeds{0.0f, 0.0f, 1.0f}, mMirabel(nullptr)
{
    AllocNeuronInput(NUM_INPUTS);
}

MirabelExperiment::~MirabelExperiment() = default;

unsigned char MirabelExperiment::GetNumSensorNeurons()
{
    return NUM_INPUTS;
}

unsigned char MirabelExperiment::GetNumOutputNeurons()
{
    return NUM_OUTPUTS;
}

signed char MirabelExperiment::InitRobot()
{
    mMirabel = dynamic_cast<Mirabel*>(mRobot);
    if (!mMirabel)
    {
        StatusLineErr("MirabelExperiment - The robot is not Mirabel.", 1);
        return 1;
    }
    return 0;
}

signed char MirabelExperiment::InitEpoch(unsigned short)
{
    return 0;
}

signed char MirabelExperiment::SetNNInput()
{
    if (mRobot)
        mRobot->ReadSensors(); // the altitude is not an input; the result does not matter
    for (float& input : mNeuronInput)
        input = 0.0f;
    if (mNeuralNetwork)
        mNeuralNetwork->SetInput(mNeuronInput.data());
    return 0;
}

signed char MirabelExperiment::ProcessNNOutput()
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

float MirabelExperiment::ComputeFitness()
{
    return 0.0f;
}

void MirabelExperiment::Load(XMLElement* element, XMLLoader* loader)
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

XMLElement* MirabelExperiment::SaveSelf()
{
    XMLElement* element = Experiment::SaveSelf();
    element->SetName(GetStaticXMLType());
    element->AddAttribute(new XMLAttribute("motor_scale", (int)mMotorScale));
    return element;
}

wxString MirabelExperiment::GetXMLName()
{
    return GetShortXMLName();
}

wxString MirabelExperiment::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString MirabelExperiment::GetDesc() const
{
    return ItemDesc;
}
