#ifndef MORAVEL_BENCH_SPIKINGREFERENCE_H
#define MORAVEL_BENCH_SPIKINGREFERENCE_H

#include <cstdint>
#include <vector>

class SpikingNN;

// The spiking network's control cycle written once more, for speed, over
// flat arrays: the yardstick of the spiking network's Compute(). It does all
// the work Compute does except the activity regulator: every update of every
// neuron in index order with the same random draws, the spike record of
// every neuron, and the output converters' values. Spike windows are bit
// masks and each neuron's refractory decay is a table by the time since its
// last spike. The synapses are tables by pre-neuron: for each spike age the
// kernel value towards every internal and output neuron, side by side, so
// that one pass over a pre-neuron's spikes adds its share to all of its
// targets at once, four at a time. Each target still receives its kernel
// values and its synapses' shares in the order of its own synapses.
//
// It is built from a network (its topology, parameters and current state)
// and then runs on its own. Given the same inputs and the same random
// sequence (RandomTools) it must produce exactly the network's spikes and
// outputs; the benchmark and a test check that.
class SpikingReference
{
public:
    // Copies the network's neurons, synapses and state. The reference
    // models the model's own neuron classes only; with any other class, a
    // converter without exactly one input, or a network without activity
    // storage, IsValid() is false.
    explicit SpikingReference(SpikingNN& net);

    bool IsValid() const { return mValid; }
    // The bias receptor takes the bias activity, sensor k takes input[k].
    void SetInput(const float* input);
    // One control cycle at `cycle` of the record.
    void Compute(unsigned short cycle);

    unsigned GetSize() const { return mSize; }
    bool GetActivity(unsigned neuron, unsigned short cycle, unsigned short update) const;
    float GetOutput(unsigned k) const { return mOutputs[k]; }
    unsigned GetNumOutput() const { return (unsigned)mOutputs.size(); }
    // Spikes in the whole record, of every neuron.
    unsigned long CountSpikes() const;

private:
    static const unsigned W = 20; // the spike window

    enum ReceptorKind : unsigned char
    {
        RATE,
        RATE_NO_REFRACTORINESS,
        DELAY,
        RATE_PATTERN
    };
    enum ConverterKind : unsigned char
    {
        CONVERT_RATE,
        CONVERT_DELAY,
        CONVERT_01
    };
    typedef float Lanes __attribute__((vector_size(16)));
    static const unsigned LANES = 4;
    struct Receptor
    {
        ReceptorKind kind;
        double flipLimit;   // rate codes: fire when r <= this
        float delay;        // delay code: the update it fires at
        unsigned period;    // rate pattern: fire when (update + 1) is a multiple
    };

    // The internal and output neurons' synapses, of every target.
    bool AddSynapses(SpikingNN& net, unsigned post);
    // Every target's external potential of this update into mExternal.
    void SynapticPotentials();
    // The same for the G groups of targets from group `first` on.
    template <unsigned G>
    void SynapticPotentialsOf(unsigned first);
    float Refractory(unsigned i);
    void Fire(unsigned i, unsigned short cycle, unsigned short update, float potential);
    float ConvertedOutput(unsigned k, unsigned short cycle) const;
    void BuildDecay(unsigned i, float timeC);

    bool mValid = false;
    unsigned mSize = 0;
    unsigned mNumSynaptic = 0; // internal and output neurons: 0 ... mNumSynaptic - 1
    unsigned mFirstConverter = 0;
    unsigned mFirstReceptor = 0;
    unsigned short mUpdates = 0;
    unsigned short mWindowLen = 0;
    unsigned short mRecordCycles = 0;
    unsigned short mRecordUpdates = 0;
    unsigned mIndex = 0; // the spike window slot this update writes

    // By neuron.
    std::vector<std::uint32_t> mMask;
    std::vector<unsigned short> mSinceSpike;
    std::vector<float> mThreshold;
    std::vector<float> mTimeC;
    std::vector<bool> mStochastic; // draws the refractory kernel
    std::vector<std::vector<double>> mDecay;
    std::vector<unsigned> mDecayZeroFrom;
    std::vector<std::uint8_t> mRecord; // neuron-major, mRecordCycles x mRecordUpdates each

    // The synapses by pre-neuron p: mKernel[(p * W + age) * mGroups + g]
    // holds lanes 4g ... 4g + 3 (targets 4g ... 4g + 3) for that age,
    // mStrength[p * mGroups + g] their strengths; no synapse is 0 in both.
    unsigned mGroups = 0;
    std::vector<Lanes> mKernel;
    std::vector<Lanes> mStrength;
    std::vector<float> mPreSign;
    std::vector<bool> mPreFinite;  // all strengths finite: silence adds nothing
    std::vector<unsigned> mPres;   // pre-neurons with synapses, ascending
    std::vector<Lanes> mExternal;  // by group, the targets' external potentials
    std::vector<Receptor> mReceptors;    // by input
    std::vector<ConverterKind> mConverterKinds;
    std::vector<unsigned> mConverterInput; // the output neuron each converter copies
    std::vector<float> mOutputs;
};

#endif
