/*
 * Ties two neurons together by registering with both on construction, but unregisters only from
 * the pre-neuron on destruction, since the post-neuron owns the synapse. A pre-neuron destroyed
 * first must call DetachPreNeuron, or the destructor would reach into freed memory.
 */
#include "nn/synapse.h"

#include "nn/neuron.h"
#include "nn/paramids.h"

Synapse::Synapse(Neuron* preNeuron, Neuron* postNeuron, float strength)
    : mStrength(strength), mExists(true), mPreNeuron(preNeuron), mPostNeuron(postNeuron)
{
    if (mPreNeuron)
        mPreNeuron->AddOutgoing(this);
    if (mPostNeuron)
        mPostNeuron->AddIncoming(this);
}

Synapse::~Synapse()
{
    if (mPreNeuron)
        mPreNeuron->RemoveOutgoing(this);
}

void Synapse::SetStrength(float strength)
{
    mStrength = strength;
}

void Synapse::SetExistence(bool exists)
{
    mExists = exists;
}

void Synapse::DetachPreNeuron()
{
    mPreNeuron = nullptr;
}

void Synapse::SetParameterSelf(int id, float param)
{
    switch (id)
    {
    case PARAMID_SYNAPSE_STRENGTH:
        mStrength = param;
        break;
    case PARAMID_SYNAPSE_EXISTENCE:
        // The flag arrives as a float: 0 clears it, and any other value, even -1, sets it.
        mExists = (param != 0.0f);
        break;
    default:
        IParameterizable::SetParameterSelf(id, param);
        break;
    }
}

void Synapse::PaintArchitecture(wxDC&, wxPoint&, wxSize&)
{
}
