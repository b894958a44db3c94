/*
 * Stores one descriptor per neuron and per possible synapse in two flat arrays, and the non-zero
 * classes in two sorted sets. The typed setters pack type, evolvability and class into an ItemDesc
 * and pass it to SetNeuronDesc or SetSynapseDesc, which check the range and record the class; the
 * typed getters unpack what the matching descriptor getters return. A synapse named by its two
 * neurons is first turned into an index, so both forms reach the same entry. The evolvable counts
 * and the GetNext walks read these arrays directly.
 */
#include "nn/neuralnetworktopology.h"

#include <algorithm>
#include <iterator>
#include <limits>

// Members are initialized in the order of their declaration, so the totals must stay declared
// before the two vectors sized from them. With 3 neurons and 2 sensors there are 5 neuron entries
// and 3 * 5 = 15 synapse entries.
NeuralNetworkTopology::NeuralNetworkTopology(unsigned int numNeuron, unsigned int numSensor)
    : mNumNeuron(numNeuron),
      mNumSensor(numSensor),
      mTotNeurons(numNeuron + numSensor),
      mTotSynapses(numNeuron * (numNeuron + numSensor)),
      mNeuronDescs(mTotNeurons),
      mSynapseDescs(mTotSynapses)
{
}

NeuralNetworkTopology::~NeuralNetworkTopology() = default;

void NeuralNetworkTopology::SetNeuronInfo(unsigned neuron, NeuronType type, EvolvabilityType prop,
                                          unsigned short neuronClass)
{
    SetNeuronDesc(neuron, ItemDesc(type, prop, neuronClass));
}

NeuronType NeuralNetworkTopology::GetNeuronType(unsigned i)
{
    return (NeuronType)GetNeuronDesc(i).GetType();
}

EvolvabilityType NeuralNetworkTopology::GetNeuronEvolvability(unsigned i)
{
    return (EvolvabilityType)GetNeuronDesc(i).GetEvolvability();
}

unsigned short NeuralNetworkTopology::GetNeuronClass(unsigned i)
{
    return (unsigned short)GetNeuronDesc(i).GetClass();
}

void NeuralNetworkTopology::SetSynapseInfo(unsigned from, unsigned to, SynapseType type, EvolvabilityType prop,
                                           unsigned short sClass)
{
    SetSynapseDesc(from, to, ItemDesc(type, prop, sClass));
}

void NeuralNetworkTopology::SetSynapseInfo(unsigned index, SynapseType type, EvolvabilityType prop,
                                           unsigned short sClass)
{
    SetSynapseDesc(index, ItemDesc(type, prop, sClass));
}

void NeuralNetworkTopology::SetSynapsesInfo(unsigned neuronFromLow, unsigned numNeuronFrom, unsigned neuronToLow,
                                            unsigned numNeuronTo, SynapseType type, EvolvabilityType prop,
                                            unsigned short sClass)
{
    // Comparing the distance from the low end avoids the sum low + count, which could wrap around
    // and end the loop early. Pairs outside the topology are dropped one by one in SetSynapseDesc.
    for (unsigned to = neuronToLow; to - neuronToLow < numNeuronTo; ++to)
        for (unsigned from = neuronFromLow; from - neuronFromLow < numNeuronFrom; ++from)
            SetSynapseInfo(from, to, type, prop, sClass);
}

SynapseType NeuralNetworkTopology::GetSynapseType(unsigned from, unsigned to)
{
    return (SynapseType)GetSynapseDesc(from, to).GetType();
}

SynapseType NeuralNetworkTopology::GetSynapseType(unsigned index)
{
    return (SynapseType)GetSynapseDesc(index).GetType();
}

EvolvabilityType NeuralNetworkTopology::GetSynapseEvolvability(unsigned from, unsigned to)
{
    return (EvolvabilityType)GetSynapseDesc(from, to).GetEvolvability();
}

EvolvabilityType NeuralNetworkTopology::GetSynapseEvolvability(unsigned index)
{
    return (EvolvabilityType)GetSynapseDesc(index).GetEvolvability();
}

unsigned short NeuralNetworkTopology::GetSynapseClass(unsigned from, unsigned to)
{
    return (unsigned short)GetSynapseDesc(from, to).GetClass();
}

unsigned short NeuralNetworkTopology::GetSynapseClass(unsigned index)
{
    return (unsigned short)GetSynapseDesc(index).GetClass();
}

unsigned NeuralNetworkTopology::GetNeuronNumber()
{
    return mTotNeurons;
}

unsigned NeuralNetworkTopology::GetSynapseNumber()
{
    return mTotSynapses;
}

unsigned NeuralNetworkTopology::GetEvolvableNeuronNumber()
{
    // Counted afresh on each call, so the result follows later changes to the descriptors at the
    // cost of a pass over all of them.
    return GetNumberOfEvolvableItems(mNeuronDescs.data(), mTotNeurons);
}

unsigned NeuralNetworkTopology::GetEvolvableSynapseNumber()
{
    return GetNumberOfEvolvableItems(mSynapseDescs.data(), mTotSynapses);
}

unsigned NeuralNetworkTopology::GetInputNumber()
{
    return mNumSensor;
}

unsigned NeuralNetworkTopology::GetInputNeuronIndex(unsigned i)
{
    return mNumNeuron + i;
}

unsigned NeuralNetworkTopology::GetNonInputNumber()
{
    return mNumNeuron;
}

unsigned NeuralNetworkTopology::GetNonInputNeuronIndex(unsigned i)
{
    return i;
}

unsigned short NeuralNetworkTopology::GetNeuronClassNumber()
{
    return (unsigned short)mNeuronClasses.size();
}

unsigned short NeuralNetworkTopology::GetNthNeuronClass(unsigned short n)
{
    // n counts from 0 in ascending class order, so valid values run up to GetNeuronClassNumber() -
    // 1.
    return NthClass(mNeuronClasses, n);
}

bool NeuralNetworkTopology::GetNextEvolvableNeuronOfClass(int& neuron, unsigned short neuronClass)
{
    return NextEvolvableOfClass(mNeuronDescs, neuron, neuronClass);
}

unsigned short NeuralNetworkTopology::GetSynapseClassNumber()
{
    return (unsigned short)mSynapseClasses.size();
}

unsigned short NeuralNetworkTopology::GetNthSynapseClass(unsigned short n)
{
    return NthClass(mSynapseClasses, n);
}

bool NeuralNetworkTopology::GetNextEvolvableSynapseOfClass(int& synapse, unsigned short sClass)
{
    return NextEvolvableOfClass(mSynapseDescs, synapse, sClass);
}

void NeuralNetworkTopology::SynapseIndexToNeuronIndice(unsigned index, unsigned& from, unsigned& to)
{
    // Without neurons the division below would be by zero.
    if (mTotNeurons == 0)
    {
        from = 0;
        to = 0;
        return;
    }
    // The inverse of NeuronIndiceToSynapseIndex: with 5 neurons in total, index 7 gives from = 2
    // and to = 1, and 2 + 1 * 5 is 7 again. The index itself is not checked, so one past the last
    // synapse yields a `to` that is no non-input neuron.
    from = index % mTotNeurons;
    to = index / mTotNeurons;
}

unsigned NeuralNetworkTopology::NeuronIndiceToSynapseIndex(unsigned from, unsigned to)
{
    return from + to * mTotNeurons;
}

void NeuralNetworkTopology::SetNeuronDesc(unsigned i, ItemDesc desc)
{
    if (i >= mTotNeurons)
        return;
    mNeuronDescs[i] = desc;
    // Class 0 means no class and stays out of the set. Any other class joins whatever the item's
    // evolvability, and overwriting the item later does not take it out, so a listed class need
    // not have an evolvable member.
    if (desc.GetClass() != 0)
        mNeuronClasses.insert((unsigned short)desc.GetClass());
}

ItemDesc NeuralNetworkTopology::GetNeuronDesc(unsigned i)
{
    return i < mTotNeurons ? mNeuronDescs[i] : ItemDesc();
}

void NeuralNetworkTopology::SetSynapseDesc(unsigned from, unsigned to, ItemDesc desc)
{
    // Both neurons are checked before the conversion, because a bad pair can still give a valid
    // index. With 3 non-input neurons out of 5, from = 6 and to = 0 would give index 6, which is
    // the synapse from 1 to 1.
    if (from < mTotNeurons && to < mNumNeuron)
        SetSynapseDesc(NeuronIndiceToSynapseIndex(from, to), desc);
}

void NeuralNetworkTopology::SetSynapseDesc(unsigned index, ItemDesc desc)
{
    if (index >= mTotSynapses)
        return;
    mSynapseDescs[index] = desc;
    if (desc.GetClass() != 0)
        mSynapseClasses.insert((unsigned short)desc.GetClass());
}

ItemDesc NeuralNetworkTopology::GetSynapseDesc(unsigned from, unsigned to)
{
    // The same test as in the setter, so a pair that cannot be set does not read another synapse's
    // entry.
    if (from < mTotNeurons && to < mNumNeuron)
        return GetSynapseDesc(NeuronIndiceToSynapseIndex(from, to));
    return ItemDesc();
}

ItemDesc NeuralNetworkTopology::GetSynapseDesc(unsigned index)
{
    return index < mTotSynapses ? mSynapseDescs[index] : ItemDesc();
}

unsigned NeuralNetworkTopology::GetNumberOfEvolvableItems(const ItemDesc* descs, unsigned num)
{
    unsigned count = 0;
    std::set<unsigned> classesSeen;
    for (unsigned i = 0; i < num; ++i)
    {
        // This test comes before the class is recorded, so a class whose items are all fixed or
        // unconnected adds no block.
        if (descs[i].GetEvolvability() != EVOLVABILITY_EVOLVABLE)
            continue;
        unsigned itemClass = descs[i].GetClass();
        // insert() reports true only the first time a class is met. Evolvable items of classes 0,
        // 0, 3, 3 and 7 thus count as 4: two classless ones, one for class 3 and one for class 7.
        if (itemClass == 0)
            ++count;
        else if (classesSeen.insert(itemClass).second)
            ++count;
    }
    return count;
}

bool NeuralNetworkTopology::NextEvolvableOfClass(const std::vector<ItemDesc>& descs, int& index,
                                                 unsigned short itemClass)
{
    // An index below -1 restarts the walk; an exhausted walk leaves the
    // index at the item count.
    size_t next = index < 0 ? 0 : (size_t)index + 1;
    // The search begins one past the previous hit, so the caller feeds the index back unchanged.
    // If items 1 and 4 match, -1 leads to 1, then to 4, then to false, and further calls with that
    // index stay false.
    for (; next < descs.size(); ++next)
    {
        const ItemDesc& desc = descs[next];
        if (desc.GetClass() == itemClass && desc.GetEvolvability() == EVOLVABILITY_EVOLVABLE)
        {
            index = (int)next;
            return true;
        }
    }
    // The clamp keeps a count beyond the int range from turning negative, which would start the
    // walk over.
    index = (int)std::min(descs.size(), (size_t)std::numeric_limits<int>::max());
    return false;
}

unsigned short NeuralNetworkTopology::NthClass(const std::set<unsigned short>& classes, unsigned short n)
{
    // Stepping past the end of the set would be undefined. Returning 0 is unambiguous, since the
    // descriptor setters never put class 0 into the set.
    if (n >= classes.size())
        return 0;
    return *std::next(classes.begin(), n);
}
