#ifndef MORAVEL_NN_SPIKING_SPIKINGSYNAPSE_H
#define MORAVEL_NN_SPIKING_SPIKINGSYNAPSE_H

#include <cstdint>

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
    // The membrane time constant of a post-neuron that is no spiking neuron.
    static constexpr float DefaultPostTimeC = 4.0f;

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
    //
    // The kernel values of the slots that hold a spike are added in slot
    // order, as a plain walk over the window would add them; the walk only
    // skips the empty slots (inline: it is the network's innermost loop).
    float ComputePotential(unsigned short spikeWindowIdx)
    {
        if (!mExists || !mPreNeuron || !mPreSpiking)
            return 0.0f;
        CurrentKernel();
        const unsigned n = SpikingBase::SpikeWindowLen;
        const unsigned a = spikeWindowIdx < n ? spikeWindowIdx : spikeWindowIdx % n;
        // The spike in slot i has age (n + a - i) mod n; the kernel is
        // stored twice in a row, so that age is entry n + a - i.
        const float* byAge = mKernel + n + a;
        float sum = 0.0f;
        for (std::uint32_t spikes = mPreSpiking->GetSpikeMask(); spikes != 0; spikes &= spikes - 1)
            sum += byAge[-(int)__builtin_ctz(spikes)];
        return (float)mPreSpiking->GetSign() * (sum * mStrength);
    }
    // Builds the kernel from the delay, the synaptic time constant and the
    // post-neuron's membrane time constant (4 when it is no spiking neuron).
    void InitKernel();
    // The kernel as it stands; ComputePotential rebuilds it when needed.
    const float* GetKernel() const;
    // The kernel for the current delay and time constants (rebuilt first
    // when any of them has changed): what ComputePotential uses.
    const float* CurrentKernel()
    {
        if (mMustBuildKernel || PostTimeC() != mKernelPostTimeC)
            InitKernel();
        return mKernel;
    }
    unsigned char GetDelay() const { return mDelay; }
    // Values above MaxDelay become MaxDelay.
    void SetDelay(unsigned char delay);
    float GetTimeC() const { return mTimeC; }
    void SetTimeC(float timeC);

protected:
    // The membrane time constant the kernel is built for.
    float PostTimeC() const { return mPostSpiking ? mPostSpiking->GetMembraneTimeC() : DefaultPostTimeC; }

    unsigned char mDelay;
    float mTimeC;
    // The kernel by age, twice in a row (entries n ... 2n - 1 repeat 0 ... n - 1).
    float mKernel[2 * SpikingBase::SpikeWindowLen];
    bool mMustBuildKernel;
    float mKernelPostTimeC; // post-neuron time constant of the current kernel
    // The pre- and post-neuron as spiking neurons (null when they are not);
    // the pre-neuron is only used while Synapse still knows it.
    SpikingBase* mPreSpiking;
    SpikingBase* mPostSpiking;
};

#endif
