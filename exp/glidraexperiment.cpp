/*
 * Takes Glidra through the experiment cycle without steering it. InitRobot must succeed first, as
 * it selects the speed and vision sensors; InitEpoch then lets the preparation cycles pass, and
 * SetNNInput gives the network the zero vector that the constructor allocated. The XML methods
 * replace the base's type name with this class's own.
 */
#include "exp/glidraexperiment.h"

#include "nn/neuralnetwork.h"
#include "robot/glidra.h"
#include "utils/logger.h"
#include "utils/statusline.h"
#include "utils/xml/xmlelement.h"

const wxString GlidraExperiment::ItemDesc = "Vision-based navigation with Glidra";

GlidraExperiment::GlidraExperiment() : mGlidra(nullptr)
{
    // The network reads its inputs every cycle: without a vector of its own
    // it would compute on whatever it was last given.
    AllocNeuronInput(NumPixels);
}

GlidraExperiment::~GlidraExperiment() = default;

unsigned char GlidraExperiment::GetNumSensorNeurons()
{
    return NumPixels;
}

unsigned char GlidraExperiment::GetNumOutputNeurons()
{
    return NUM_OUTPUTS;
}

signed char GlidraExperiment::InitRobot()
{
    // The cast yields null both for a missing robot and for one of another kind, so both end in
    // the same error and leave mGlidra null.
    mGlidra = dynamic_cast<Glidra*>(mRobot);
    if (!mGlidra)
    {
        StatusLine("GlidraExperiment - The robot is not Glidra; choose it in Options > Robot.");
        return ERR_NOT_GLIDRA;
    }
    mGlidra->SetSensorMask(SENSOR_SPEED | SENSOR_VISION);
    return 0;
}

signed char GlidraExperiment::InitEpoch(unsigned short cycle)
{
    // Cycles 0 to 9 return 1 and cycle 10 returns 0, so the caller asks eleven times before the
    // epoch is ready.
    return cycle < PREPARATION_CYCLES ? 1 : 0;
}

signed char GlidraExperiment::SetNNInput()
{
    // There may be no network, as it is set for the individual under test. Only a raw pointer is
    // passed, so the vector must hold the number of values GetNumSensorNeurons announces.
    if (mNeuralNetwork)
        mNeuralNetwork->SetInput(mNeuronInput.data());
    SetChanged();
    return 0;
}

signed char GlidraExperiment::ProcessNNOutput()
{
    SetChanged();
    return 0;
}

float GlidraExperiment::ComputeFitness()
{
    return 0.0f;
}

void GlidraExperiment::LogLegenda(Logger* logger)
{
    logger->WriteString("NeuronInput[0..24] Output[0..2]\n");
}

void GlidraExperiment::Log(Logger*) {}

XMLElement* GlidraExperiment::SaveSelf()
{
    XMLElement* element = Experiment::SaveSelf();
    // The base has named the element "experiment", so it is renamed here to "experiment-glidra".
    element->SetName(GetStaticXMLType());
    return element;
}

wxString GlidraExperiment::GetXMLName()
{
    return GetShortXMLName();
}

wxString GlidraExperiment::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString GlidraExperiment::GetDesc() const
{
    return ItemDesc;
}
