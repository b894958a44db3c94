/*
 * Supplies the defaults that concrete factories inherit: nothing to save below them, no log
 * failures, and networks deleted when handed back.
 */
#include "nn/neuralnetworkfactory.h"

#include "nn/neuralnetwork.h"

NeuralNetworkFactory::NeuralNetworkFactory(INNContext* modelSettings) : mModelSettings(modelSettings)
{
}

NeuralNetworkFactory::~NeuralNetworkFactory() = default;

void NeuralNetworkFactory::SaveChilds(XMLSaver*)
{
}

void NeuralNetworkFactory::Recycle(NeuralNetwork* network)
{
    delete network;
}

bool NeuralNetworkFactory::TakeLogFailure(wxString&)
{
    return false;
}

void NeuralNetworkFactory::SetParentName(const wxString&)
{
}

INNContext* NeuralNetworkFactory::GetModelSettings()
{
    return mModelSettings;
}

void NeuralNetworkFactory::SetModelSettings(INNContext* modelSettings)
{
    mModelSettings = modelSettings;
}

unsigned char NeuralNetworkFactory::GetNumTypes()
{
    // Equals the highest NeuralNetworkType value, NN_PIC_SIGM = 5, so adding a kind means raising
    // this number too.
    return 5;
}
