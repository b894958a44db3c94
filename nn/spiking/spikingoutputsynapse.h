#ifndef MORAVEL_NN_SPIKING_SPIKINGOUTPUTSYNAPSE_H
#define MORAVEL_NN_SPIKING_SPIKINGOUTPUTSYNAPSE_H

#include "nn/synapse.h"

// The fixed link from an output neuron to its output converter, which reads
// the neuron's spikes directly; only its drawing differs from Synapse.
class SpikingOutputSynapse : public Synapse
{
public:
    // Strength 1.
    SpikingOutputSynapse(Neuron* preNeuron, Neuron* postNeuron);
    ~SpikingOutputSynapse() override;

    // The cell of the connectivity matrix: a framed rectangle inset by 2
    // pixels in the fixed colour of converter links.
    void PaintArchitecture(wxDC& dc, wxPoint& point, wxSize& size) override;
};

#endif
