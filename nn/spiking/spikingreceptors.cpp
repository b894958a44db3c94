/*
 * Turns the current stored by SetExternalCurrent into an external potential of 1 or 0 for each
 * update. Two classes draw at random through RateDraw, while the delay and pattern classes compute
 * a fixed firing time from the current and the update number. The current has to be set before the
 * updates it is meant for, because every class reads the stored value at the time of the call.
 */
#include "nn/spiking/spikingreceptors.h"

#include <cmath>

#include "nn/paramids.h"
#include "nn/spiking/spikingnnglobals.h"
#include "utils/randomtools.h"

SpikingReceptor::SpikingReceptor() : mExternalCurrent(0.0f), mFlipLimit(RandomTools::FlipLimit(0.0f))
{
}

SpikingReceptor::~SpikingReceptor() = default;

void SpikingReceptor::SetParameterSelf(int id, float param)
{
    if (id == PARAMID_NEURON_THRESHOLD)
        return;
    SpikingBase::SetParameterSelf(id, param);
}

void SpikingReceptor::SetExternalCurrent(float current)
{
    // Both fields change together, because RateDraw compares against the limit and does not look
    // at the current.
    mExternalCurrent = current;
    mFlipLimit = RandomTools::FlipLimit(current);
}

float SpikingReceptor::GetExternalCurrent() const
{
    return mExternalCurrent;
}

float SpikingReceptorNewRefrac::ComputeExternalPotential(unsigned short)
{
    return RateDraw();
}

float SpikingReceptorNewNoRefrac::ComputeExternalPotential(unsigned short)
{
    return RateDraw();
}

float SpikingReceptorNewNoRefrac::ComputeRefractoryKernel()
{
    return 0.0f;
}

SpikingReceptorDelay::SpikingReceptorDelay()
{
    SpikingNNGlobals::SetBiasActivity(1.0f);
}

float SpikingReceptorDelay::ComputeExternalPotential(unsigned short currentUpdate)
{
    const unsigned spikes = GetSpikesPerUpdatesCycle();
    // GetSpikesPerUpdatesCycle is virtual, so an override may return 0, which must not reach the
    // division.
    if (spikes == 0)
        return 0.0f;
    const unsigned period = SpikingNNGlobals::GetUpdatesPerCycle() / spikes;
    if (period == 0)
        return 0.0f;
    // With a period of 20 the span is 19: x = 0 gives delay 19, x = 0.5 gives 19 - 9 = 10, and x =
    // 1 gives 0.
    const double span = (double)(period - 1);
    // Compared as a float, as stored: an input that is not a number (or out
    // of range) matches no update instead of converting undefinedly.
    const float delay = (float)(span - std::floor(span * (double)mExternalCurrent));
    for (unsigned k = 0; k < spikes; ++k)
        if ((double)period * k + delay == (double)currentUpdate)
            return 1.0f;
    return 0.0f;
}

unsigned char SpikingReceptorDelay::GetSpikesPerUpdatesCycle()
{
    return SpikesPerUpdatesCycle;
}

float SpikingReceptorRatePattern::ComputeExternalPotential(unsigned short currentUpdate)
{
    unsigned period = Period(mExternalCurrent);
    if (period == 0)
        return 0.0f;
    // A period of 4 fires at updates 3, 7 and 11, so update 0 fires only when the period is 1.
    return ((unsigned)currentUpdate + 1) % period == 0 ? 1.0f : 0.0f;
}

float SpikingReceptorRatePattern::ComputeRefractoryKernel()
{
    return 0.0f;
}

unsigned SpikingReceptorRatePattern::Period(float x)
{
    if (std::isnan(x))
        return 0;
    // For x = 0.8 this is 2.5, which rounds up to 3. Negative inputs also take the 1000 branch.
    float p = x < 0.001 ? 1000.0f : (1.0f / x) / 0.5f;
    float whole = std::floor(p);
    float rounded = (p - whole < 0.5f) ? whole : std::ceil(p);
    // Inputs above 4 round to a period of 0, which would fire nothing but
    // take a remainder by zero: they fire every update instead.
    if (!(rounded >= 1.0f))
        return 1;
    return (unsigned)rounded;
}
