/*
 * Wraps the board's C network: Load wires it, Cycle advances it, and Output turns the last cycle's
 * spike counts into wheel drive.
 */
#include "arena/boardnetwork.h"

#include <cstring>

BoardNetwork::BoardNetwork()
{
    std::memset(&mState, 0, sizeof mState);
}

bool BoardNetwork::Load(const uint8_t* buffer, size_t size)
{
    // Checked before the state is touched, so a refused buffer leaves the previous network intact.
    if (!buffer || size != GENOME_BUFFER_SIZE)
        return false;
    pnn_init(&mState);
    pnn_build_nn(&mState, buffer);
    mLoaded = true;
    mCycled = false;
    return true;
}

void BoardNetwork::Cycle(const uint8_t* sensors)
{
    // The caller must supply SENSORS bytes; each one selects a spike pattern.
    for (int s = 0; s < SENSORS; ++s)
        mState.pnnSensors[s] = pnnTemporalSpikeSequence[sensors[s]];
    pnn_cycle(&mState);
    mCycled = true;
}

float BoardNetwork::Output(int k) const
{
    if (!mCycled || k < 0 || k >= OUTPUTS)
        return 0.0f;
    const int neuron = PNN_NUM_NEURONS - OUTPUTS + k;
    // Two spikes in a cycle of 8 updates give 0.5.
    return static_cast<float>(mState.pnnSpikeCounter[neuron]) / static_cast<float>(PNN_UPDATES_PER_CYCLE / 2);
}

uint8_t BoardNetwork::SpikeCount(int neuron) const
{
    return neuron >= 0 && neuron < PNN_NUM_NEURONS ? mState.pnnSpikeCounter[neuron] : 0;
}
