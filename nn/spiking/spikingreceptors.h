#ifndef MORAVEL_NN_SPIKING_SPIKINGRECEPTORS_H
#define MORAVEL_NN_SPIKING_SPIKINGRECEPTORS_H

#include "nn/spiking/spikingbase.h"
#include "utils/randomtools.h"

// An input neuron: it turns an external current x, set before every cycle
// and normally in [0, 1], into spikes. Each receptor's external potential is
// 1 or 0, which crosses the threshold 0.5 unless its refractory kernel
// prevents it. The threshold is not evolved: id 101 is ignored.
class SpikingReceptor : public SpikingBase
{
public:
    SpikingReceptor();
    ~SpikingReceptor() override;

    void SetParameterSelf(int id, float param) override;
    void SetExternalCurrent(float current);
    float GetExternalCurrent() const;

    // The Bernoulli draw with probability x of the rate codes: 1 or 0.
    float RateDraw() const { return RandomTools::Next() <= mFlipLimit ? 1.0f : 0.0f; }

protected:
    float mExternalCurrent;
    double mFlipLimit; // RandomTools::FlipLimit(mExternalCurrent)
};

// Random rate code with refractoriness: 1 with probability x in every update.
class SpikingReceptorNewRefrac : public SpikingReceptor
{
public:
    float ComputeExternalPotential(unsigned short currentUpdate) override;
};

// Random rate code without refractoriness: spikes exactly when the draw with
// probability x succeeds.
class SpikingReceptorNewNoRefrac : public SpikingReceptor
{
public:
    float ComputeExternalPotential(unsigned short currentUpdate) override;
    float ComputeRefractoryKernel() override;
};

// Delay code: the time of the spike within the cycle codes the value, early
// for large values. With T = updates per cycle div spikes per cycle, it
// fires at updates T * k + (T - 1) - floor((T - 1) * x). Constructing one
// sets the bias activity of all spiking networks to 1.
class SpikingReceptorDelay : public SpikingReceptor
{
public:
    static constexpr unsigned char SpikesPerUpdatesCycle = 1;

    SpikingReceptorDelay();
    float ComputeExternalPotential(unsigned short currentUpdate) override;
    virtual unsigned char GetSpikesPerUpdatesCycle();
};

// Deterministic rate pattern: a regular spike train whose period (rounded
// 2 / x, half up; 1000 below x = 0.001) codes the value, firing when
// (update + 1) is a multiple of the period. The period is at least 1, so
// inputs above 4 fire every update; an input that is not a number fires
// nothing. No refractoriness.
class SpikingReceptorRatePattern : public SpikingReceptor
{
public:
    float ComputeExternalPotential(unsigned short currentUpdate) override;
    float ComputeRefractoryKernel() override;
    // The period for input x; 0 when x is not a number.
    static unsigned Period(float x);
};

#endif
