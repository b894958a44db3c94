#ifndef MORAVEL_NN_SPIKING_SPIKINGSYNAPSE_H
#define MORAVEL_NN_SPIKING_SPIKINGSYNAPSE_H

#include "nn/spiking/spikingbase.h"
#include "nn/synapse.h"

// A synapse between spiking neurons. A spike of the pre-neuron reaches the
// post-neuron through a kernel over its age in updates: nothing for `delay`
// updates, then a double exponential of the synaptic and the post-neuron's
// membrane time constant.
class SpikingSynapse : public Synapse
{
public:
    // Delays index the spike window; the largest one makes the synapse silent.
    static constexpr unsigned char MaxDelay = SpikingBase::SpikeWindowLen - 1;

    // Strength 1, delay 2, time constant 10.
    SpikingSynapse(Neuron* preNeuron, Neuron* postNeuron);
    ~SpikingSynapse() override;

    // Delay (1100: truncated to an integer and kept within 0 ... MaxDelay,
    // not a number giving 0) and time constant (1101); strength and
    // existence go to Synapse.
    void SetParameterSelf(int id, float param) override;
    // Nothing to learn in this model.
    virtual void PerformLearning();
    // The cell of the connectivity matrix: a framed rectangle inset by 2
    // pixels, white for strength 0 and red for strength 1.
    void PaintArchitecture(wxDC& dc, wxPoint& point, wxSize& size) override;

    // What the pre-neuron's spikes in its window deliver now, seen from
    // window index `spikeWindowIdx` (the slot being written in this update:
    // a spike there has age 0 and no effect). 0 when the synapse does not
    // exist or its pre-neuron is no spiking neuron (or is gone).
    float ComputePotential(unsigned short spikeWindowIdx);
    // Builds the kernel from the delay, the synaptic time constant and the
    // post-neuron's membrane time constant (4 when it is no spiking neuron).
    void InitKernel();
    // The kernel as it stands; ComputePotential rebuilds it when needed.
    const float* GetKernel() const;
    unsigned char GetDelay() const;
    // Values above MaxDelay become MaxDelay.
    void SetDelay(unsigned char delay);
    float GetTimeC() const;
    void SetTimeC(float timeC);

protected:
    // The membrane time constant the kernel is built for.
    float PostTimeC() const;

    unsigned char mDelay;
    float mTimeC;
    float mKernel[SpikingBase::SpikeWindowLen];
    bool mMustBuildKernel;
    float mKernelPostTimeC; // post-neuron time constant of the current kernel
    // The pre- and post-neuron as spiking neurons (null when they are not);
    // the pre-neuron is only used while Synapse still knows it.
    SpikingBase* mPreSpiking;
    SpikingBase* mPostSpiking;
};

#endif
