/*
 * Keeps the run-wide settings of the spiking networks in three atomics behind static getters and
 * setters. Each value stands alone and no other data is published through it, so relaxed ordering
 * is enough; two settings read one after the other need not belong together.
 */
#include "nn/spiking/spikingnnglobals.h"

std::atomic<unsigned short> SpikingNNGlobals::sUpdatesPerCycle(SpikingNNGlobals::DEFAULT_UPDATES_PER_CYCLE);
std::atomic<unsigned short> SpikingNNGlobals::sOutputWindowLen(SpikingNNGlobals::DEFAULT_OUTPUT_WINDOW_LEN);
std::atomic<float> SpikingNNGlobals::sBiasActivity(SpikingNNGlobals::DEFAULT_BIAS_ACTIVITY);

unsigned short SpikingNNGlobals::GetUpdatesPerCycle()
{
    return sUpdatesPerCycle.load(std::memory_order_relaxed);
}

bool SpikingNNGlobals::SetUpdatesPerCycle(unsigned short updates)
{
    // Refusing 0 guarantees readers at least one update per cycle; 1 and 5000 are both accepted.
    if (updates < 1 || updates > MAX_UPDATES_PER_CYCLE)
        return false;
    sUpdatesPerCycle.store(updates, std::memory_order_relaxed);
    return true;
}

unsigned short SpikingNNGlobals::GetOutputWindowLen()
{
    return sOutputWindowLen.load(std::memory_order_relaxed);
}

bool SpikingNNGlobals::SetOutputWindowLen(unsigned short len)
{
    if (len < 1 || len > MAX_OUTPUT_WINDOW_LEN)
        return false;
    sOutputWindowLen.store(len, std::memory_order_relaxed);
    return true;
}

unsigned short SpikingNNGlobals::GetSpikeWindowLen()
{
    // A compile-time constant, hence no atomic and no setter.
    return SpikeWindowLen;
}

float SpikingNNGlobals::GetBiasActivity()
{
    return sBiasActivity.load(std::memory_order_relaxed);
}

void SpikingNNGlobals::SetBiasActivity(float activity)
{
    // Unlike the two setters above, this one stores the value without a range check.
    sBiasActivity.store(activity, std::memory_order_relaxed);
}
