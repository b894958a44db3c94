/*
 * Implements the experiment steps so that they succeed without acting on the robot, and the score
 * stays 0. The only data that flows is the input vector, allocated once in the constructor and
 * handed on by SetNNInput. Saving and loading rely on the base class.
 */
#include "exp/koalaexperiment.h"

#include "nn/neuralnetwork.h"
#include "utils/xml/xmlelement.h"

const wxString KoalaExperiment::ItemDesc = "Default";

KoalaExperiment::KoalaExperiment()
{
    AllocNeuronInput(NUM_INPUTS);
}

KoalaExperiment::~KoalaExperiment() = default;

unsigned char KoalaExperiment::GetNumSensorNeurons()
{
    return NUM_INPUTS;
}

unsigned char KoalaExperiment::GetNumOutputNeurons()
{
    return NUM_OUTPUTS;
}

signed char KoalaExperiment::InitRobot()
{
    return 0;
}

signed char KoalaExperiment::InitEpoch(unsigned short)
{
    return 0;
}

signed char KoalaExperiment::SetNNInput()
{
    // Having no network is not an error here: the step is skipped and still reports success.
    if (mNeuralNetwork)
        mNeuralNetwork->SetInput(mNeuronInput.data());
    return 0;
}

signed char KoalaExperiment::ProcessNNOutput()
{
    return 0;
}

float KoalaExperiment::ComputeFitness()
{
    return 0.0f;
}

void KoalaExperiment::Load(XMLElement* element, XMLLoader* loader)
{
    Experiment::Load(element, loader);
}

XMLElement* KoalaExperiment::SaveSelf()
{
    XMLElement* element = Experiment::SaveSelf();
    // The base class builds the element; it is renamed so that it matches what GetXMLName returns.
    element->SetName(GetStaticXMLType());
    return element;
}

wxString KoalaExperiment::GetXMLName()
{
    return GetShortXMLName();
}

wxString KoalaExperiment::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString KoalaExperiment::GetDesc() const
{
    return ItemDesc;
}
