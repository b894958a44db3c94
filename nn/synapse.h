#ifndef MORAVEL_NN_SYNAPSE_H
#define MORAVEL_NN_SYNAPSE_H

#include "nn/iparameterizable.h"

class Neuron;
class wxDC;
class wxPoint;
class wxSize;

// A connection from a pre-neuron to a post-neuron with a strength and an
// existence flag; a synapse that does not exist has strength 0. The
// post-neuron owns the synapse.
class Synapse : public IParameterizable
{
public:
    // Appends the synapse to the pre-neuron's outgoing and then to the
    // post-neuron's incoming synapses (a null neuron is skipped; without a
    // post-neuron the caller keeps ownership).
    Synapse(Neuron* preNeuron, Neuron* postNeuron, float strength);
    ~Synapse() override;
    Synapse(const Synapse&) = delete;
    Synapse& operator=(const Synapse&) = delete;

    // The strength when the synapse exists, 0 otherwise.
    float GetStrength() { return mExists ? mStrength : 0.0f; }
    void SetStrength(float strength);
    bool GetExistence() { return mExists; }
    void SetExistence(bool exists);
    // Null once the pre-neuron has been destroyed.
    Neuron* GetPreNeuron() { return mPreNeuron; }
    Neuron* GetPostNeuron() { return mPostNeuron; }
    // Called by the pre-neuron when it is destroyed first.
    void DetachPreNeuron();

    // Applies strength (1000) and existence (1001).
    void SetParameterSelf(int id, float param) override;
    // Draws nothing here.
    virtual void PaintArchitecture(wxDC& dc, wxPoint& point, wxSize& size);

protected:
    float mStrength;
    bool mExists;
    Neuron* mPreNeuron;  // not owned
    Neuron* mPostNeuron; // not owned
};

#endif
