#include "nn/spiking/spikingsynapse.h"

#include <algorithm>
#include <cmath>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include "nn/paramids.h"

namespace
{

// A colour component from a value meant to lie in [0, 255]: out-of-range
// values are clamped and not-a-number gives 0 rather than an undefined
// conversion.
unsigned char ColourComponent(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return (unsigned char)value;
}

} // namespace

SpikingSynapse::SpikingSynapse(Neuron* preNeuron, Neuron* postNeuron)
    : Synapse(preNeuron, postNeuron, 1.0f), mDelay(2), mTimeC(10.0f), mKernel(), mMustBuildKernel(true),
      mKernelPostTimeC(0.0f), mPreSpiking(dynamic_cast<SpikingBase*>(preNeuron)),
      mPostSpiking(dynamic_cast<SpikingBase*>(postNeuron))
{
}

SpikingSynapse::~SpikingSynapse() = default;

void SpikingSynapse::SetParameterSelf(int id, float param)
{
    switch (id)
    {
    case PARAMID_SYNAPSE_DELAY:
        // Clamped before the conversion: a float outside the byte's range
        // (or not a number) has no defined integer value.
        if (!(param > 0.0f))
            SetDelay(0);
        else if (param >= (float)MaxDelay)
            SetDelay(MaxDelay);
        else
            SetDelay((unsigned char)param);
        break;
    case PARAMID_SYNAPSE_TIME_CONSTANT:
        SetTimeC(param);
        break;
    default:
        Synapse::SetParameterSelf(id, param);
        break;
    }
}

void SpikingSynapse::PerformLearning()
{
}

void SpikingSynapse::PaintArchitecture(wxDC& dc, wxPoint& point, wxSize& size)
{
    unsigned char fade = ColourComponent((1.0f - mStrength) * 255.0f);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(wxColour(255, fade, fade)));
    dc.DrawRectangle(point.x + 2, point.y + 2, size.GetWidth() - 4, size.GetHeight() - 4);
}

void SpikingSynapse::InitKernel()
{
    const double tm = PostTimeC();
    const double ts = mTimeC;
    const unsigned d = mDelay;
    for (unsigned i = 0; i < SpikingBase::SpikeWindowLen; ++i)
    {
        if (i <= d)
        {
            // At i = d the formula gives exactly 0 for any time constants;
            // written out, a zero time constant cannot turn it into 0/0.
            mKernel[i] = 0.0f;
            continue;
        }
        double age = (double)d - (double)i;
        mKernel[i] = (float)(std::exp(age / tm) * (1.0 - std::exp(age / ts)));
    }
    std::copy(mKernel, mKernel + SpikingBase::SpikeWindowLen, mKernel + SpikingBase::SpikeWindowLen);
    mKernelPostTimeC = (float)tm;
    mMustBuildKernel = false;
}

const float* SpikingSynapse::GetKernel() const
{
    return mKernel;
}

void SpikingSynapse::SetDelay(unsigned char delay)
{
    mDelay = delay > MaxDelay ? MaxDelay : delay;
    mMustBuildKernel = true;
}

void SpikingSynapse::SetTimeC(float timeC)
{
    mTimeC = timeC;
    mMustBuildKernel = true;
}
