#ifndef MORAVEL_TESTS_NN_SPIKING_SPIKINGTESTHELPERS_H
#define MORAVEL_TESTS_NN_SPIKING_SPIKINGTESTHELPERS_H

#include <set>
#include <vector>

#include "nn/spiking/spikingbase.h"
#include "nn/spiking/spikingnnglobals.h"

// A pre-neuron that spikes exactly at the updates it is told (counted over
// all its updates from 0, whatever cycle they belong to): it has no
// refractoriness, and its input is far above or below the threshold.
class SpikeSource : public SpikingBase
{
public:
    explicit SpikeSource(std::set<unsigned> spikeAt) : mSpikeAt(std::move(spikeAt)), mUpdates(0) {}

    float ComputeExternalPotential(unsigned short) override
    {
        return mSpikeAt.count(mUpdates++) ? 100.0f : -100.0f;
    }
    float ComputeRefractoryKernel() override { return 0.0f; }

private:
    std::set<unsigned> mSpikeAt;
    unsigned mUpdates;
};

// A neuron with the real refractory kernel whose external potential is
// given per update (0 after the script ends).
class ScriptedNeuron : public SpikingBase
{
public:
    explicit ScriptedNeuron(std::vector<float> external = {}) : mExternal(std::move(external)), mUpdates(0) {}

    float ComputeExternalPotential(unsigned short) override
    {
        float e = mUpdates < mExternal.size() ? mExternal[mUpdates] : 0.0f;
        ++mUpdates;
        return e;
    }

private:
    std::vector<float> mExternal;
    size_t mUpdates;
};

// Updates during which a neuron spiked in cycle `cycle` of its record.
inline std::vector<unsigned> SpikesOf(const SpikingBase& neuron, unsigned short cycle)
{
    std::vector<unsigned> spikes;
    for (unsigned short u = 0; u < neuron.GetNumUpdates(); ++u)
        if (neuron.GetActivity(cycle, u))
            spikes.push_back(u);
    return spikes;
}

// Puts the settings all spiking networks share back to their defaults when
// a test that changes them ends.
class RestoreSpikingGlobals
{
public:
    RestoreSpikingGlobals()
        : mUpdates(SpikingNNGlobals::GetUpdatesPerCycle()), mWindow(SpikingNNGlobals::GetOutputWindowLen()),
          mBias(SpikingNNGlobals::GetBiasActivity())
    {
    }
    ~RestoreSpikingGlobals()
    {
        SpikingNNGlobals::SetUpdatesPerCycle(mUpdates);
        SpikingNNGlobals::SetOutputWindowLen(mWindow);
        SpikingNNGlobals::SetBiasActivity(mBias);
    }

private:
    unsigned short mUpdates;
    unsigned short mWindow;
    float mBias;
};

#endif
