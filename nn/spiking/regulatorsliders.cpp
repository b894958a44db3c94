/*
 * Keeps three tuning values as separate atomics, clamped on the way in so that readers only get
 * values in range.
 */
#include "nn/spiking/regulatorsliders.h"

RegulatorSliders::RegulatorSliders() : mIdealMean(INITIAL_IDEAL_MEAN), mKP(INITIAL_KP), mKI(INITIAL_KI)
{
}

int RegulatorSliders::GetIdealMeanPercent() const
{
    // Relaxed order guards this value alone: a reader may see a new mean beside an old gain.
    return mIdealMean.load(std::memory_order_relaxed);
}

int RegulatorSliders::GetKP() const
{
    return mKP.load(std::memory_order_relaxed);
}

int RegulatorSliders::GetKI() const
{
    return mKI.load(std::memory_order_relaxed);
}

void RegulatorSliders::SetIdealMeanPercent(int value)
{
    mIdealMean.store(Clamp(value), std::memory_order_relaxed);
}

void RegulatorSliders::SetKP(int value)
{
    mKP.store(Clamp(value), std::memory_order_relaxed);
}

void RegulatorSliders::SetKI(int value)
{
    mKI.store(Clamp(value), std::memory_order_relaxed);
}

// For example, 130 becomes 100 and -5 becomes 0.
int RegulatorSliders::Clamp(int value)
{
    return value < MIN_VALUE ? MIN_VALUE : (value > MAX_VALUE ? MAX_VALUE : value);
}
