/*
 * Computes the synaptic input of many neurons at once from copied kernels and strengths. Build
 * picks the targets it can cover, gives each a lane and fills the columns. Refresh compares the
 * copies with the live synapses and says whether the table may be used, and after TABLE_READY,
 * Compute writes the sums that External reads. Compute relies on the signs and finite flags left
 * by Refresh, so Refresh has to come first in each cycle.
 */
#include "nn/spiking/spikingsynapsetable.h"

#include <cmath>
#include <unordered_map>

#include "nn/spiking/spikingneuron.h"
#include "nn/spiking/spikingsynapse.h"

// A slot marked in `targets` must hold a non-null SpikingNeuron, because it is cast without a
// check. Both flag vectors need an element for every slot.
void SpikingSynapseTable::Build(const std::vector<SpikingBase*>& slots, const std::vector<bool>& targets,
                                const std::vector<bool>& inStep)
{
    mLaneOf.assign(slots.size(), NO_LANE);
    mTargets.clear();
    mPres.clear();
    mEntries.clear();
    std::unordered_map<const Neuron*, unsigned> slotOf;
    for (unsigned i = 0; i < slots.size(); ++i)
        if (slots[i])
            slotOf[slots[i]] = i;

    // The covered targets and their synapses, with the pre-neuron's slot
    // for now.
    std::vector<bool> isPre(slots.size(), false);
    for (unsigned i = 0; i < slots.size(); ++i)
    {
        if (!targets[i])
            continue;
        SpikingNeuron* target = static_cast<SpikingNeuron*>(slots[i]);
        const size_t firstEntry = mEntries.size();
        bool covered = true;
        const SynapseArray& incoming = target->GetIncoming();
        for (unsigned k = 0; k < incoming.size(); ++k)
        {
            // Links of other types get no entry, but they still count in Target::incoming, and k
            // stays the position in the full list, which Refresh indexes with.
            SpikingSynapse* synapse = dynamic_cast<SpikingSynapse*>(incoming[k]);
            if (!synapse)
                continue;
            // Pre-neurons in slots 0, 2, 5 are accepted; 0, 5, 2 and 0, 2, 2 are not, since the
            // pass over ascending pre-neurons could not reproduce that order of addition. A
            // synapse without a pre-neuron is not found either, as empty slots are left out of the
            // map.
            auto found = slotOf.find(synapse->GetPreNeuron());
            if (found == slotOf.end() || !inStep[found->second] ||
                (mEntries.size() > firstEntry && found->second <= mEntries.back().pre))
            {
                covered = false;
                break;
            }
            // The lane is the one this target will get if it is covered. A rejected target adds
            // nothing to mTargets, so the next one reuses the number.
            mEntries.push_back(
                Entry{synapse, k, found->second, (unsigned)mTargets.size(), false, 0.0f, 0, 0.0f, 0.0f});
        }
        if (!covered)
        {
            // Drops the entries already made for this target. Pre-neurons are marked only after
            // this point, so one that feeds only rejected targets takes up no room in the table.
            mEntries.resize(firstEntry);
            continue;
        }
        for (size_t e = firstEntry; e < mEntries.size(); ++e)
            isPre[mEntries[e].pre] = true;
        mLaneOf[i] = (unsigned)mTargets.size();
        mTargets.push_back(Target{target, target->GetIncoming().size()});
    }

    // Pre-neurons in ascending slot order, so that a target adds its
    // synapses' shares in the order of its synapses.
    std::vector<unsigned> preIndex(slots.size(), 0);
    for (unsigned j = 0; j < slots.size(); ++j)
        if (isPre[j])
        {
            preIndex[j] = (unsigned)mPres.size();
            mPres.push_back(Pre{slots[j], (float)slots[j]->GetSign(), true});
        }
    // Until here `pre` held a slot number. If slots 1 and 4 are the pre-neurons, they become 0 and
    // 1, which keeps the ascending order.
    for (Entry& entry : mEntries)
        entry.pre = preIndex[entry.pre];

    // Rounds up to whole vectors: 6 targets need (6 + 3) / 4 = 2 groups, and the two spare lanes
    // stay 0.
    mGroups = ((unsigned)mTargets.size() + LANES - 1) / LANES;
    mKernel.assign(mPres.size() * W * mGroups, Lanes{});
    mStrength.assign(mPres.size() * mGroups, Lanes{});
    mExternal.assign((size_t)mGroups * LANES, 0.0f);
    for (Entry& entry : mEntries)
        Store(entry);
    // One strength that is infinite or not a number clears the flag for its whole pre-neuron.
    for (Entry& entry : mEntries)
        mPres[entry.pre].finite = mPres[entry.pre].finite && std::isfinite(entry.strength);
}

SpikingSynapseTable::RefreshResult SpikingSynapseTable::Refresh()
{
    // The sizes are checked first so that the stored positions used below stay within each
    // target's list.
    for (const Target& target : mTargets)
        if (target.neuron->GetIncoming().size() != target.incoming)
            return TABLE_WIRING_CHANGED;
    bool changed = false;
    for (Entry& entry : mEntries)
    {
        SpikingSynapse* synapse = entry.synapse;
        SpikingNeuron* target = mTargets[entry.lane].neuron;
        // Each synapse still in its place and from its pre-neuron (a
        // pre-neuron that has gone leaves the synapse without one).
        if (target->GetIncoming()[entry.incomingIndex] != synapse ||
            synapse->GetPreNeuron() != mPres[entry.pre].neuron)
            return TABLE_WIRING_CHANGED;
        // These are all the values a column depends on, so an unchanged synapse costs only the
        // comparison.
        if (Exists(*synapse) != entry.exists || synapse->GetStrength() != entry.strength ||
            synapse->GetDelay() != entry.delay || synapse->GetTimeC() != entry.timeC ||
            target->GetMembraneTimeC() != entry.postTimeC)
        {
            Store(entry);
            changed = true;
        }
    }
    if (changed)
    {
        // Flags are only ever cleared by the loop below, so they start again from true in case a
        // strength has become finite.
        for (Pre& pre : mPres)
            pre.finite = true;
        for (const Entry& entry : mEntries)
            mPres[entry.pre].finite = mPres[entry.pre].finite && std::isfinite(entry.strength);
    }
    // The columns are already up to date here, so a TABLE_NOT_IN_STEP result loses none of the
    // copied values.
    const unsigned short windowIdx = WindowIdx();
    for (const Target& target : mTargets)
        if (target.neuron->GetSpikeWindowIdx() != windowIdx)
            return TABLE_NOT_IN_STEP;
    for (Pre& pre : mPres)
    {
        if (pre.neuron->GetSpikeWindowIdx() != windowIdx)
            return TABLE_NOT_IN_STEP;
        // The sign is not part of any column, so it is simply read again on every call.
        pre.sign = (float)pre.neuron->GetSign();
    }
    return TABLE_READY;
}

bool SpikingSynapseTable::Exists(SpikingSynapse& synapse)
{
    return synapse.GetExistence() && synapse.GetPreNeuron() != nullptr;
}

// Lane 6 lies in group 1 at position 2. Existence is read first because it decides whether the
// real kernel and strength or zeros go into the column; the entry itself keeps the real strength
// for Refresh to compare.
void SpikingSynapseTable::Store(Entry& entry)
{
    SpikingSynapse* synapse = entry.synapse;
    entry.exists = Exists(*synapse);
    entry.strength = synapse->GetStrength();
    entry.delay = synapse->GetDelay();
    entry.timeC = synapse->GetTimeC();
    entry.postTimeC = mTargets[entry.lane].neuron->GetMembraneTimeC();
    const unsigned group = entry.lane / LANES;
    const unsigned lane = entry.lane % LANES;
    // A synapse that does not exist adds exactly 0: a column of zeros.
    const float* kernel = entry.exists ? synapse->CurrentKernel() : nullptr;
    for (unsigned age = 0; age < W; ++age)
        mKernel[((size_t)entry.pre * W + age) * mGroups + group][lane] = kernel ? kernel[age] : 0.0f;
    mStrength[(size_t)entry.pre * mGroups + group][lane] = entry.exists ? entry.strength : 0.0f;
}

// G is a compile-time constant, so the running sums are small local arrays of fixed size.
template <unsigned G>
void SpikingSynapseTable::ComputeGroups(unsigned first, std::uint32_t skip, unsigned windowIdx)
{
    // The sums of G groups of targets stay in registers.
    Lanes external[G] = {};
    const unsigned groups = mGroups;
    for (unsigned p = 0; p < mPres.size(); ++p)
    {
        const Pre& pre = mPres[p];
        const std::uint32_t spikes = pre.neuron->GetSpikeMask() & ~skip;
        // Zero times an infinite strength is not a number, as the per-synapse sum would also give,
        // so a silent pre-neuron may be skipped only when all its strengths are finite.
        if (spikes == 0 && pre.finite)
            continue; // adds exactly 0 to every target
        Lanes sum[G] = {};
        const Lanes* kernel = mKernel.data() + (size_t)p * W * groups + first;
        for (std::uint32_t rest = spikes; rest != 0; rest &= rest - 1)
        {
            // Slot k of the window holds the spike of age (W + index - k) mod W.
            const unsigned k = (unsigned)__builtin_ctz(rest);
            // With index 2, slot 1 has age 1, while slot 5 has age W - 3: it was written before
            // the window wrapped round.
            const unsigned age = windowIdx >= k ? windowIdx - k : windowIdx + W - k;
            const Lanes* byTarget = kernel + (size_t)age * groups;
            for (unsigned g = 0; g < G; ++g)
                sum[g] += byTarget[g];
        }
        const Lanes* strength = mStrength.data() + (size_t)p * groups + first;
        // The factors are grouped as in SpikingSynapse::ComputePotential, so that the rounding is
        // the same.
        for (unsigned g = 0; g < G; ++g)
            external[g] += pre.sign * (sum[g] * strength[g]);
    }
    // Spare lanes are written too, which is why mExternal is sized to whole groups.
    for (unsigned g = 0; g < G; ++g)
        for (unsigned lane = 0; lane < LANES; ++lane)
            mExternal[(first + g) * LANES + lane] = external[g][lane];
}

void SpikingSynapseTable::Compute(unsigned windowIdx)
{
    // The slot this update writes holds a spike of age 0, which every
    // kernel ignores: it is left out, whether a pre-neuron computed earlier
    // in the update has already written it or not.
    const std::uint32_t skip = std::uint32_t(1) << windowIdx;
    // Eleven groups run as 4, 4 and then 3. Each call walks all pre-neurons again, for its own
    // groups only.
    unsigned first = 0;
    for (; first + 4 <= mGroups; first += 4)
        ComputeGroups<4>(first, skip, windowIdx);
    switch (mGroups - first)
    {
    case 3:
        ComputeGroups<3>(first, skip, windowIdx);
        break;
    case 2:
        ComputeGroups<2>(first, skip, windowIdx);
        break;
    case 1:
        ComputeGroups<1>(first, skip, windowIdx);
        break;
    default:
        break;
    }
}
