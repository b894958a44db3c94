/*
 * Flattens a spiking network into plain arrays and bit masks and then runs control cycles on that
 * copy alone. The constructor checks the network slot by slot (synaptic neurons first, then
 * converters, then receptors) and sets mValid only if all of it fits the tables. SetInput turns
 * activities into per-receptor firing rules, which Compute applies in every update until the next
 * SetInput. Within an update, Compute sums the synaptic input from the spike masks, fires the
 * synaptic neurons, copies the converters' input and fires the receptors, all on the shared window
 * index mIndex. The spike record it fills feeds the converted outputs, GetActivity and
 * CountSpikes.
 */
#include "bench/spikingreference.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>

#include "nn/spiking/spikingbase.h"
#include "nn/spiking/spikingneuron.h"
#include "nn/spiking/spikingnn.h"
#include "nn/spiking/spikingoutputac.h"
#include "nn/spiking/spikingreceptors.h"
#include "nn/spiking/spikingsynapse.h"
#include "utils/randomtools.h"

namespace
{
// Added to the potential in the update right after a spike, so that only an input about 999 above
// the threshold could make the neuron fire twice in a row.
const float ABSOLUTE_REFRACTORINESS = -999.0f;
const float RECEPTOR_INPUT = 1.0f;
// e^(-t / tau) times u in [0, 1] rounds to -0 as a float once t / tau
// exceeds 150 ln 2 (about 104).
const double DECAY_ZERO_RATIO = 105.0;
// Caps the table's memory for long time constants: from a timeC of about 39 (4096 / 105) the table
// ends before the decay reaches zero, and Refractory computes the ages in between with exp.
const unsigned DECAY_TABLE_MAX = 4096;

unsigned SlotOf(SpikingNN& net, Neuron* neuron)
{
    for (unsigned i = 0; i < net.GetSize(); ++i)
        if (net.GetNeuron((unsigned char)i) == neuron)
            return i;
    // No slot found: the callers' test against mSize rejects this value.
    return UINT_MAX;
}

// Updates between two spikes of a pattern receptor: 2 / x rounded to the nearest whole number,
// halves up. An x of 0.5 gives 4, and 0.3 gives 6.67 and so 7. Below 0.001, negatives included,
// the period is 1000; a large x stops at 1; NaN gives 0, which Compute reads as no input.
unsigned PatternPeriod(float x)
{
    if (std::isnan(x))
        return 0;
    const float p = x < 0.001 ? 1000.0f : (1.0f / x) / 0.5f;
    const float whole = std::floor(p);
    const float rounded = (p - whole < 0.5f) ? whole : std::ceil(p);
    return rounded >= 1.0f ? (unsigned)rounded : 1u;
}
} // namespace

SpikingReference::SpikingReference(SpikingNN& net)
    : mUpdates(SpikingNN::GetUpdatesPerCycle()), mWindowLen(SpikingNN::GetOutputWindowLen())
{
    mSize = net.GetSize();
    mNumSynaptic = (unsigned)net.GetNumInternal() + net.GetNumAC();
    mFirstConverter = net.GetConverterIndex(0);
    mFirstReceptor = net.GetInputNeuronIndex(0);
    // The receptors must fill the tail of the slots exactly, because the loop below tells the
    // three kinds of neuron apart by slot number alone.
    if (mSize == 0 || mFirstReceptor + net.GetNumInput() != mSize)
        return;
    SpikingBase* first = net.GetSpikingNeuron(0);
    if (!first || first->GetMaxNumCycles() == 0)
        return;
    mRecordCycles = first->GetMaxNumCycles();
    mRecordUpdates = first->GetNumUpdates();
    mIndex = first->GetSpikeWindowIdx();

    mMask.assign(mSize, 0);
    mSinceSpike.assign(mSize, 0);
    mThreshold.assign(mSize, 0.0f);
    mTimeC.assign(mSize, 0.0f);
    mStochastic.assign(mSize, false);
    mDecay.resize(mSize);
    mDecayZeroFrom.assign(mSize, UINT_MAX);
    // Indexed by neuron, then cycle, then update. One stride serves all neurons, which is why each
    // must have the first neuron's record dimensions.
    mRecord.assign((size_t)mSize * mRecordCycles * mRecordUpdates, 0);
    // Rounded up to whole vectors; the lanes past the last synaptic neuron keep zero kernels and
    // strengths and are not read when firing.
    mGroups = (mNumSynaptic + LANES - 1) / LANES;
    mKernel.assign((size_t)mSize * W * mGroups, Lanes{});
    mStrength.assign((size_t)mSize * mGroups, Lanes{});
    mPreSign.assign(mSize, 0.0f);
    mPreFinite.assign(mSize, true);
    mExternal.assign(mGroups, Lanes{});
    for (unsigned i = 0; i < mSize; ++i)
    {
        SpikingBase* neuron = net.GetSpikingNeuron(i);
        if (!neuron || neuron->GetMaxNumCycles() != mRecordCycles || neuron->GetNumUpdates() != mRecordUpdates)
            return;
        const std::type_info& type = typeid(*neuron);
        const bool converter = i >= mFirstConverter && i < mFirstReceptor;
        // Every neuron but a converter writes its spike window in step.
        if (!converter && neuron->GetSpikeWindowIdx() != mIndex)
            return;
        // Bit k of the mask is slot k of the neuron's circular window, so the copy continues from
        // the spikes the network already holds.
        const bool* window = neuron->GetSpikeWindow();
        for (unsigned k = 0; k < W; ++k)
            if (window[k])
                mMask[i] |= std::uint32_t(1) << k;
        for (unsigned short c = 0; c < mRecordCycles; ++c)
            for (unsigned short u = 0; u < mRecordUpdates; ++u)
                mRecord[((size_t)i * mRecordCycles + c) * mRecordUpdates + u] = neuron->GetActivity(c, u);
        mSinceSpike[i] = neuron->GetTimeFromLastSpike();
        mThreshold[i] = neuron->GetThreshold();
        BuildDecay(i, neuron->GetMembraneTimeC());

        if (i < mNumSynaptic)
        {
            // The typeid comparison is exact: a class derived from SpikingNeuron is turned down
            // too, since it could compute differently from these tables.
            if (type != typeid(SpikingNeuron) || !AddSynapses(net, i))
                return;
            mStochastic[i] = true;
        }
        else if (converter)
        {
            if (type == typeid(SpikingOutputACRate))
                mConverterKinds.push_back(CONVERT_RATE);
            else if (type == typeid(SpikingOutputACDelay))
                mConverterKinds.push_back(CONVERT_DELAY);
            else if (type == typeid(SpikingOutputAC01))
                mConverterKinds.push_back(CONVERT_01);
            else
                return;
            // Compute copies the activity of one input per converter, so a converter with none or
            // several can't be represented.
            if (neuron->GetIncoming().size() != 1)
                return;
            mConverterInput.push_back(SlotOf(net, neuron->GetIncoming()[0]->GetPreNeuron()));
            if (mConverterInput.back() >= mSize)
                return;
        }
        else
        {
            Receptor receptor{RATE, -1.0, 0.0f, 0};
            if (type == typeid(SpikingReceptorNewRefrac))
                receptor.kind = RATE;
            else if (type == typeid(SpikingReceptorNewNoRefrac))
                receptor.kind = RATE_NO_REFRACTORINESS;
            else if (type == typeid(SpikingReceptorDelay))
                receptor.kind = DELAY;
            else if (type == typeid(SpikingReceptorRatePattern))
                receptor.kind = RATE_PATTERN;
            else
                return;
            // Marks the receptors that get a refractory term. The other two kinds skip it and so
            // draw no random number for it, which keeps the sequence of draws specific to the mix
            // of kinds.
            mStochastic[i] = receptor.kind == RATE || receptor.kind == DELAY;
            mReceptors.push_back(receptor);
        }
    }
    // A neuron without an existing outgoing synapse still has sign 0 and is left out. The
    // ascending order matters, as float sums depend on the order of their terms.
    for (unsigned p = 0; p < mSize; ++p)
        if (mPreSign[p] != 0.0f)
            mPres.push_back(p);
    mOutputs.assign(mConverterKinds.size(), 0.0f);
    std::vector<float> zeros(mReceptors.size(), 0.0f);
    // Gives the receptors defined limits, delays and periods even if Compute runs before the
    // caller's first SetInput.
    SetInput(zeros.data());
    mValid = true;
}

// Fills column `post` of the kernel and strength tables, and returns false if the synapses don't
// come in the order the summation assumes.
bool SpikingReference::AddSynapses(SpikingNN& net, unsigned post)
{
    // Seen as flat floats, element `post` of a row is lane post % LANES of group post / LANES, the
    // layout SynapticPotentialsOf reads as whole vectors.
    float* kernel = reinterpret_cast<float*>(mKernel.data());
    float* strength = reinterpret_cast<float*>(mStrength.data());
    const unsigned lanes = mGroups * LANES;
    unsigned previousPre = 0;
    bool first = true;
    for (::Synapse* s : net.GetNeuron((unsigned char)post)->GetIncoming())
    {
        SpikingSynapse* synapse = dynamic_cast<SpikingSynapse*>(s);
        if (!synapse)
            continue;
        SpikingBase* pre = dynamic_cast<SpikingBase*>(synapse->GetPreNeuron());
        const unsigned p = pre ? SlotOf(net, pre) : UINT_MAX;
        // The tables add a target's shares in ascending pre-neuron order,
        // one synapse per pair: the order the factory creates them in.
        if (p >= mSize || (!first && p <= previousPre))
            return false;
        first = false;
        previousPre = p;
        // A synapse that doesn't exist still takes part in the order check above, but leaves its
        // strength and kernel at zero.
        if (!synapse->GetExistence())
            continue;
        const float w = synapse->GetStrength();
        strength[(size_t)p * lanes + post] = w;
        // An infinite or NaN strength times a zero sum is NaN, not 0, so a silent neuron with such
        // a synapse must not be skipped in the summation.
        mPreFinite[p] = mPreFinite[p] && std::isfinite(w);
        mPreSign[p] = (float)pre->GetSign();
        const double tm = net.GetSpikingNeuron(post)->GetMembraneTimeC();
        const double ts = synapse->GetTimeC();
        const unsigned d = synapse->GetDelay();
        // Ages up to the delay keep a kernel of 0, as the spike hasn't arrived yet. With a delay
        // of 2, tm 4 and ts 10, age 5 gives e^(-0.75) * (1 - e^(-0.3)), about 0.122.
        for (unsigned age = d + 1; age < W; ++age)
        {
            const double shift = (double)d - (double)age;
            kernel[((size_t)p * W + age) * lanes + post] =
                (float)(std::exp(shift / tm) * (1.0 - std::exp(shift / ts)));
        }
    }
    return true;
}

void SpikingReference::BuildDecay(unsigned i, float timeC)
{
    mTimeC[i] = timeC;
    // Leaves the table empty and the zero limit at UINT_MAX, so Refractory evaluates exp for every
    // age with such a time constant.
    if (!(timeC > 0.0f) || !std::isfinite(timeC))
        return;
    const double zeroFrom = std::ceil(DECAY_ZERO_RATIO * (double)timeC);
    mDecayZeroFrom[i] = zeroFrom < (double)UINT_MAX ? (unsigned)zeroFrom : UINT_MAX;
    const unsigned len = std::min(mDecayZeroFrom[i], DECAY_TABLE_MAX);
    mDecay[i].resize(len);
    // Entry 0 is never read, since Refractory returns early at age 0. A timeC of 4 gives 420
    // entries, and every later age counts as zero.
    for (unsigned t = 1; t < len; ++t)
        mDecay[i][t] = std::exp(-(double)t / (double)timeC);
}

void SpikingReference::SetInput(const float* input)
{
    for (unsigned k = 0; k < mReceptors.size(); ++k)
    {
        // Receptor 0 is the bias, so `input` holds one value fewer than there are receptors; a
        // null pointer stands for all zeros.
        const float x = k == 0 ? SpikingNN::GetBiasActivity() : (input ? input[k - 1] : 0.0f);
        Receptor& receptor = mReceptors[k];
        // A rate receptor fires when a draw is at most this limit: x = 0.25 admits about a quarter
        // of the range. For NaN, -1 lies below every draw.
        receptor.flipLimit = std::isnan(x) ? -1.0 : std::trunc((double)x * RandomTools::RAND_RANGE);
        const double span = (double)(mUpdates - 1);
        // A larger x fires earlier: with 100 updates, x = 1 gives update 0, 0.25 gives 99 - 24 =
        // 75 and 0 gives 99. Outside [0, 1] the result can fall outside the cycle, and then no
        // update matches it.
        receptor.delay = (float)(span - std::floor(span * (double)x));
        receptor.period = PatternPeriod(x);
    }
}

inline float SpikingReference::Refractory(unsigned i)
{
    const unsigned short t = mSinceSpike[i];
    if (t == 0)
        return ABSOLUTE_REFRACTORINESS;
    // Drawn even where the decay turns out to be zero, so that the random sequence doesn't depend
    // on the table limits. Only the update right after a spike goes without a draw.
    const double u = (double)RandomTools::Next() / RandomTools::RAND_RANGE;
    double decay;
    if (t < mDecay[i].size())
        decay = mDecay[i][t];
    else if (t >= mDecayZeroFrom[i])
        decay = 0.0;
    else
        decay = std::exp(-(double)t / (double)mTimeC[i]);
    return (float)(-u * decay);
}

inline void SpikingReference::Fire(unsigned i, unsigned short cycle, unsigned short update, float potential)
{
    const bool spike = potential > mThreshold[i];
    const std::uint32_t bit = std::uint32_t(1) << mIndex;
    // The bit has to be cleared as well as set, because the slot still holds the spike from W
    // updates ago.
    mMask[i] = spike ? (mMask[i] | bit) : (mMask[i] & ~bit);
    mSinceSpike[i] = spike ? 0 : (unsigned short)(mSinceSpike[i] + 1);
    // Cycles or updates beyond the record are still simulated; they just leave no trace in it.
    if (cycle < mRecordCycles && update < mRecordUpdates)
        mRecord[((size_t)i * mRecordCycles + cycle) * mRecordUpdates + update] = spike;
}

template <unsigned G>
void SpikingReference::SynapticPotentialsOf(unsigned first)
{
    // The sums of G groups of targets stay in registers.
    Lanes external[G] = {};
    // The slot this update writes holds a spike of age 0, which the kernel
    // ignores: leave it out, whether it is already this update's.
    const std::uint32_t current = std::uint32_t(1) << mIndex;
    const unsigned groups = mGroups;
    for (unsigned p : mPres)
    {
        const std::uint32_t spikes = mMask[p] & ~current;
        if (spikes == 0 && mPreFinite[p])
            continue; // adds exactly 0 to every target
        Lanes sum[G] = {};
        const Lanes* kernel = mKernel.data() + (size_t)p * W * groups + first;
        // Visits only the set bits, lowest slot first; rest & (rest - 1) clears the bit just
        // handled.
        for (std::uint32_t rest = spikes; rest != 0; rest &= rest - 1)
        {
            // Slot k of the window holds the spike of age (W + index - k) mod W.
            const unsigned k = (unsigned)__builtin_ctz(rest);
            // With a W of 32, index 2 and slot 30, the window has wrapped and the age is 2 + 32 -
            // 30 = 4.
            const unsigned age = mIndex >= k ? mIndex - k : mIndex + W - k;
            const Lanes* byTarget = kernel + (size_t)age * groups;
            for (unsigned g = 0; g < G; ++g)
                sum[g] += byTarget[g];
        }
        const Lanes* strength = mStrength.data() + (size_t)p * groups + first;
        const float sign = mPreSign[p];
        for (unsigned g = 0; g < G; ++g)
            external[g] += sign * (sum[g] * strength[g]);
    }
    for (unsigned g = 0; g < G; ++g)
        mExternal[first + g] = external[g];
}

// Splits the groups into blocks of four and one smaller remainder: 7 groups run as 4 and then 3.
// Each block size is its own instantiation, so the inner loops have constant bounds.
void SpikingReference::SynapticPotentials()
{
    unsigned first = 0;
    for (; first + 4 <= mGroups; first += 4)
        SynapticPotentialsOf<4>(first);
    switch (mGroups - first)
    {
    case 3:
        SynapticPotentialsOf<3>(first);
        break;
    case 2:
        SynapticPotentialsOf<2>(first);
        break;
    case 1:
        SynapticPotentialsOf<1>(first);
        break;
    default:
        break;
    }
}

void SpikingReference::Compute(unsigned short cycle)
{
    for (unsigned short u = 0; u < mUpdates; ++u)
    {
        // All sums are taken before any neuron fires, so no target sees a spike of the current
        // update.
        SynapticPotentials();
        const float* external = reinterpret_cast<const float*>(mExternal.data());
        for (unsigned i = 0; i < mNumSynaptic; ++i)
            Fire(i, cycle, u, Refractory(i) + external[i]);
        const bool recorded = cycle < mRecordCycles && u < mRecordUpdates;
        // Converters have no potential or mask and draw no random number. They run after the
        // synaptic neurons, whose activity of this same update they copy.
        for (unsigned k = 0; k < mConverterKinds.size(); ++k)
        {
            const unsigned i = mFirstConverter + k;
            if (recorded)
                mRecord[((size_t)i * mRecordCycles + cycle) * mRecordUpdates + u] =
                    GetActivity(mConverterInput[k], cycle, u);
        }
        for (unsigned k = 0; k < mReceptors.size(); ++k)
        {
            const Receptor& receptor = mReceptors[k];
            const unsigned i = mFirstReceptor + k;
            float external = 0.0f;
            switch (receptor.kind)
            {
            case RATE:
            case RATE_NO_REFRACTORINESS:
                // This draw comes before the one in Refractory; swapping them would give a
                // different run from the same seed.
                external = RandomTools::Next() <= receptor.flipLimit ? RECEPTOR_INPUT : 0.0f;
                break;
            case DELAY:
                external = (double)receptor.delay == (double)u ? RECEPTOR_INPUT : 0.0f;
                break;
            case RATE_PATTERN:
                // Counted from 1 within the cycle: a period of 4 fires at updates 3, 7, 11 and so
                // on, and starts afresh each cycle.
                external = receptor.period != 0 && (u + 1u) % receptor.period == 0 ? RECEPTOR_INPUT : 0.0f;
                break;
            }
            const float refractory = mStochastic[i] ? Refractory(i) : 0.0f;
            Fire(i, cycle, u, refractory + external);
        }
        // Advances only once every neuron has written its bit, since they all share this slot.
        if (++mIndex == W)
            mIndex = 0;
    }
    for (unsigned k = 0; k < mOutputs.size(); ++k)
        mOutputs[k] = ConvertedOutput(k, cycle);
}

float SpikingReference::ConvertedOutput(unsigned k, unsigned short cycle) const
{
    const unsigned i = mFirstConverter + k;
    if (mConverterKinds[k] == CONVERT_DELAY)
    {
        const unsigned window = std::min({(unsigned)mWindowLen, (unsigned)mUpdates, (unsigned)mRecordUpdates});
        // The first spike sets the value: in a window of 5, update 0 gives 1, update 1 gives 0.75
        // and update 4 gives 0, the same as no spike. A window of 1 is handled apart to avoid
        // dividing by zero.
        for (unsigned u = 0; u < window; ++u)
            if (GetActivity(i, cycle, (unsigned short)u))
                return window > 1 ? 1.0f - (float)u / (float)(window - 1) : 1.0f;
        return 0.0f;
    }
    // Rate and 01: the last mWindowLen positions of the record, back from
    // the end of this cycle.
    unsigned visited = 0, spikes = 0;
    const unsigned perCycle = std::min(mUpdates, mRecordUpdates);
    const unsigned wanted = std::max<unsigned>(mWindowLen, 1);
    // The walk may run back into earlier cycles when the window is longer than one, and stops
    // early at cycle 0. A cycle outside the record visits nothing and yields 0.
    if (perCycle > 0 && cycle < mRecordCycles)
        for (int c = cycle; c >= 0 && visited < wanted; --c)
            for (int u = (int)perCycle - 1; u >= 0 && visited < wanted; --u)
            {
                ++visited;
                spikes += GetActivity(i, (unsigned short)c, (unsigned short)u);
            }
    if (mConverterKinds[k] == CONVERT_01)
        return spikes > 0 ? 1.0f : 0.0f;
    // Divides by the positions actually visited, so a short history isn't diluted. Doubling makes
    // a spike in every second update full output: 3 spikes in 10 give 0.6, and 5 or more give 1.
    return visited > 0 ? std::min(((float)spikes / (float)visited) * 2.0f, 1.0f) : 0.0f;
}

bool SpikingReference::GetActivity(unsigned neuron, unsigned short cycle, unsigned short update) const
{
    // Each index is checked by itself, as an update too large would otherwise land in the next
    // cycle's or neuron's part of the flat record.
    if (neuron >= mSize || cycle >= mRecordCycles || update >= mRecordUpdates)
        return false;
    return mRecord[((size_t)neuron * mRecordCycles + cycle) * mRecordUpdates + update] != 0;
}

// Sums the whole record, including the converters' copies of their inputs and whatever the
// constructor took over from the network.
unsigned long SpikingReference::CountSpikes() const
{
    unsigned long n = 0;
    for (std::uint8_t spike : mRecord)
        n += spike;
    return n;
}
