/*
 * Sets up a link of fixed strength 1 and paints its cell blue with a black frame, without looking
 * at the strength or any spikes.
 */
#include "nn/spiking/spikingoutputsynapse.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

SpikingOutputSynapse::SpikingOutputSynapse(Neuron* preNeuron, Neuron* postNeuron)
    : Synapse(preNeuron, postNeuron, 1.0f)
{
}

SpikingOutputSynapse::~SpikingOutputSynapse() = default;

void SpikingOutputSynapse::PaintArchitecture(wxDC& dc, wxPoint& point, wxSize& size)
{
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxBLUE_BRUSH);
    dc.DrawRectangle(point.x + 2, point.y + 2, size.GetWidth() - 4, size.GetHeight() - 4);
}
