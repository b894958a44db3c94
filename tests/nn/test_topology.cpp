// The topology table: index layout of neurons and synapses, descriptor
// packing, class sets, evolvable counts and iteration.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nn/neuralnetworktopology.h"

namespace
{

// The base leaves the outputs to each topology: here the first non-input
// neurons are the outputs.
class TestTopology : public NeuralNetworkTopology
{
public:
    // The first count covers only the neurons that can receive synapses; the inputs come on top of
    // it. TestTopology(3, 2) therefore has 5 neurons.
    TestTopology(unsigned numNeuron, unsigned numSensor, unsigned numOutput = 1)
        : NeuralNetworkTopology(numNeuron, numSensor), mNumOutputs(numOutput)
    {
    }
    unsigned GetOutputNumber() override { return mNumOutputs; }
    unsigned GetOutputNeuronIndex(unsigned i) override { return i; }

private:
    unsigned mNumOutputs;
};

TEST(ItemDescTest, PacksTypeEvolvabilityAndClassIntoTheirBits)
{
    ItemDesc d(NTYPE_SIGMOID, EVOLVABILITY_EVOLVABLE, 3);
    // The type fills bits 0 to 15, the evolvability bits 16 to 18 and the class bits 19 to 31: 100
    // + 131072 + 1572864 = 1704036.
    EXPECT_EQ(100u | (2u << 16) | (3u << 19), d.GetBits());
    EXPECT_EQ(100u, d.GetType());
    EXPECT_EQ(2u, d.GetEvolvability());
    EXPECT_EQ(3u, d.GetClass());

    // Every field at its maximum sets all 32 bits, so the fields neither overlap nor leave a gap.
    // The class has 13 bits, hence the limit of 8191.
    ItemDesc top(0xFFFF, 7, ItemDesc::MAX_CLASS);
    EXPECT_EQ(0xFFFFFFFFu, top.GetBits());
    EXPECT_EQ(8191u, top.GetClass());
    EXPECT_EQ(0u, ItemDesc().GetBits());
}

TEST(TopologyTest, CountsNeuronsAndSynapseSlots)
{
    TestTopology t(3, 2);
    EXPECT_EQ(5u, t.GetNeuronNumber());
    // Each of the 3 non-input neurons has a slot for each of the 5 neurons as a source, itself
    // included. Inputs receive nothing.
    EXPECT_EQ(15u, t.GetSynapseNumber());
    EXPECT_EQ(3u, t.GetNonInputNumber());
    EXPECT_EQ(2u, t.GetInputNumber());
    // Inputs are numbered after all non-input neurons.
    EXPECT_EQ(3u, t.GetInputNeuronIndex(0));
    EXPECT_EQ(4u, t.GetInputNeuronIndex(1));
    EXPECT_EQ(2u, t.GetNonInputNeuronIndex(2));
}

// One slot in both notations, where index = to x number of neurons + from. With 5 neurons, 4 -> 1
// is 1 x 5 + 4 = 9.
struct IndexCase
{
    unsigned from;
    unsigned to;
    unsigned index;
};

class TopologyIndexTest : public ::testing::TestWithParam<IndexCase>
{
};

TEST_P(TopologyIndexTest, SynapseIndexMapsBothWays)
{
    const IndexCase& c = GetParam();
    TestTopology t(3, 2);
    EXPECT_EQ(c.index, t.NeuronIndiceToSynapseIndex(c.from, c.to));
    // Neither value is a valid neuron here, so an output that is not written fails the test.
    unsigned from = 99;
    unsigned to = 99;
    t.SynapseIndexToNeuronIndice(c.index, from, to);
    EXPECT_EQ(c.from, from);
    EXPECT_EQ(c.to, to);
}

INSTANTIATE_TEST_SUITE_P(ThreePlusTwo, TopologyIndexTest,
                         ::testing::Values(IndexCase{0, 0, 0}, IndexCase{4, 0, 4}, IndexCase{0, 1, 5},
                                           IndexCase{4, 1, 9}, IndexCase{2, 2, 12}, IndexCase{4, 2, 14}),
                         [](const ::testing::TestParamInfo<IndexCase>& info) {
                             // The generated name must be unique and purely alphanumeric, as
                             // googletest requires.
                             return "from" + std::to_string(info.param.from) + "to" + std::to_string(info.param.to);
                         });

TEST(TopologyTest, DescriptorsStoreAndReadBack)
{
    TestTopology t(3, 2);
    t.SetNeuronInfo(1, NTYPE_SPIKING_RATE_AC, EVOLVABILITY_DEFAULT, 4);
    EXPECT_EQ(NTYPE_SPIKING_RATE_AC, t.GetNeuronType(1));
    EXPECT_EQ(EVOLVABILITY_DEFAULT, t.GetNeuronEvolvability(1));
    EXPECT_EQ(4, t.GetNeuronClass(1));

    // Written by neuron pair and read back by index, slot 9 being 4 -> 1. The second half does the
    // reverse with slot 14, which is 4 -> 2.
    t.SetSynapseInfo(4, 1, STYPE_SPIKING_OUTPUT, EVOLVABILITY_EVOLVABLE, 6);
    EXPECT_EQ(STYPE_SPIKING_OUTPUT, t.GetSynapseType(9));
    EXPECT_EQ(EVOLVABILITY_EVOLVABLE, t.GetSynapseEvolvability(9));
    EXPECT_EQ(6, t.GetSynapseClass(9));
    EXPECT_EQ(t.GetSynapseDesc(9), t.GetSynapseDesc(4, 1));

    t.SetSynapseInfo(14, STYPE_SIGMOID, EVOLVABILITY_DEFAULT, 0);
    EXPECT_EQ(STYPE_SIGMOID, t.GetSynapseType(4, 2));
    EXPECT_EQ(EVOLVABILITY_DEFAULT, t.GetSynapseEvolvability(4, 2));
}

TEST(TopologyTest, OutOfRangeItemsReadZeroAndAreNotStored)
{
    TestTopology t(3, 2);
    // Type, evolvability and class are all non-zero, so a stray write would show in any of them.
    ItemDesc full(NTYPE_SIGMOID, EVOLVABILITY_EVOLVABLE, 9);
    // 5 and 15 are the first indices past the neurons and the synapse slots.
    t.SetNeuronDesc(5, full);
    t.SetSynapseDesc(15, full);
    // An input neuron never receives a synapse; `from` must be a neuron.
    t.SetSynapseDesc(0, 3, full);
    // The index formula would turn 5 -> 0 into 5, the valid slot of 0 -> 1. The pair must
    // therefore be checked before it is converted, as the index alone looks fine.
    t.SetSynapseDesc(5, 0, full);
    EXPECT_EQ(0u, t.GetNeuronDesc(5).GetBits());
    EXPECT_EQ(0u, t.GetNeuronDesc(1000).GetBits());
    EXPECT_EQ(0u, t.GetSynapseDesc(15).GetBits());
    EXPECT_EQ(0u, t.GetSynapseDesc(0, 3).GetBits());
    EXPECT_EQ(0u, t.GetSynapseDesc(5, 0).GetBits());
    EXPECT_EQ(EVOLVABILITY_UNCONNECTED, t.GetNeuronEvolvability(7));
    // Nothing in range was touched and no class was recorded.
    for (unsigned i = 0; i < t.GetSynapseNumber(); ++i)
        EXPECT_EQ(0u, t.GetSynapseDesc(i).GetBits()) << "synapse " << i;
    // Class 9 must not enter the class sets either, since a refused descriptor leaves no trace.
    EXPECT_EQ(0, t.GetNeuronClassNumber());
    EXPECT_EQ(0, t.GetSynapseClassNumber());
}

TEST(TopologyTest, SetSynapsesInfoCoversExactlyTheRectangle)
{
    TestTopology t(4, 3);
    // From neurons 2..5 to neurons 1..2.
    t.SetSynapsesInfo(2, 4, 1, 2, STYPE_SIGMOID, EVOLVABILITY_EVOLVABLE, 0);
    // Walks all 28 slots, so a rectangle that spills over or falls short is caught as well.
    for (unsigned to = 0; to < 4; ++to)
        for (unsigned from = 0; from < 7; ++from)
        {
            bool inside = from >= 2 && from < 6 && to >= 1 && to < 3;
            EXPECT_EQ(inside ? EVOLVABILITY_EVOLVABLE : EVOLVABILITY_UNCONNECTED,
                      t.GetSynapseEvolvability(from, to))
                << from << " -> " << to;
        }
    // 4 sources x 2 targets, counted one by one because class 0 means no class.
    EXPECT_EQ(8u, t.GetEvolvableSynapseNumber());
}

// Three evolvable classless neurons, five evolvable ones of class 2 and one
// default neuron of class 3.
class ClassedTopologyTest : public ::testing::Test
{
protected:
    // Indices 7 and 8 are the two inputs: a neuron descriptor can be set on them just as on the
    // others.
    ClassedTopologyTest() : mTopology(7, 2)
    {
        mTopology.SetNeuronInfo(0, NTYPE_SPIKING, EVOLVABILITY_EVOLVABLE, 0);
        mTopology.SetNeuronInfo(2, NTYPE_SPIKING, EVOLVABILITY_EVOLVABLE, 0);
        mTopology.SetNeuronInfo(8, NTYPE_SPIKING, EVOLVABILITY_EVOLVABLE, 0);
        for (unsigned i : {1u, 3u, 4u, 5u, 7u})
            mTopology.SetNeuronInfo(i, NTYPE_SPIKING, EVOLVABILITY_EVOLVABLE, 2);
        mTopology.SetNeuronInfo(6, NTYPE_SPIKING, EVOLVABILITY_DEFAULT, 3);
    }

    // Collects the indices one full iteration yields. The search begins after the given index, so
    // it starts from -1, and a finished search leaves the index at the number of neurons.
    std::vector<int> Walk(unsigned short neuronClass)
    {
        std::vector<int> found;
        int index = -1;
        while (mTopology.GetNextEvolvableNeuronOfClass(index, neuronClass))
            found.push_back(index);
        EXPECT_EQ((int)mTopology.GetNeuronNumber(), index);
        return found;
    }

    TestTopology mTopology;
};

TEST_F(ClassedTopologyTest, EachClassCountsAsOneBlock)
{
    // The three classless neurons count singly and the five of class 2 together as one: 3 + 1 = 4.
    // Class 3 adds nothing because its neuron is not evolvable.
    EXPECT_EQ(4u, mTopology.GetEvolvableNeuronNumber());
    // The class set ignores evolvability, so class 3 is listed; class 0 is not. Asking past the
    // end gives 0.
    ASSERT_EQ(2, mTopology.GetNeuronClassNumber());
    EXPECT_EQ(2, mTopology.GetNthNeuronClass(0));
    EXPECT_EQ(3, mTopology.GetNthNeuronClass(1));
    EXPECT_EQ(0, mTopology.GetNthNeuronClass(2));
}

TEST_F(ClassedTopologyTest, IterationVisitsTheEvolvableItemsOfOneClass)
{
    EXPECT_EQ((std::vector<int>{0, 2, 8}), Walk(0));
    EXPECT_EQ((std::vector<int>{1, 3, 4, 5, 7}), Walk(2));
    // Class 3 has no evolvable neuron.
    EXPECT_TRUE(Walk(3).empty());
}

TEST_F(ClassedTopologyTest, ExhaustedIterationStaysExhausted)
{
    // Neuron 8 is the last one and is itself classless and evolvable, so a search that included
    // its starting index would find it again.
    int index = 8;
    EXPECT_FALSE(mTopology.GetNextEvolvableNeuronOfClass(index, 0));
    EXPECT_FALSE(mTopology.GetNextEvolvableNeuronOfClass(index, 0));
    // The second call must not move the index any further past the end.
    EXPECT_EQ(9, index);
}

TEST(TopologyTest, ClassSetsAreAscendingAndRememberOverwrittenClasses)
{
    TestTopology t(5, 1);
    t.SetSynapseInfo(0, STYPE_SPIKING, EVOLVABILITY_EVOLVABLE, 40);
    t.SetSynapseInfo(1, STYPE_SPIKING, EVOLVABILITY_EVOLVABLE, 7);
    t.SetSynapseInfo(2, STYPE_SPIKING, EVOLVABILITY_EVOLVABLE, 19);
    t.SetSynapseInfo(3, STYPE_SPIKING, EVOLVABILITY_EVOLVABLE, 7);
    // Overwriting the only descriptor of class 40 keeps 40 in the set, but
    // the evolvable count follows the descriptors.
    t.SetSynapseInfo(0, STYPE_SPIKING, EVOLVABILITY_EVOLVABLE, 0);
    // Class 7 was set twice but appears once, and the order is by value, not by insertion.
    ASSERT_EQ(3, t.GetSynapseClassNumber());
    EXPECT_EQ(7, t.GetNthSynapseClass(0));
    EXPECT_EQ(19, t.GetNthSynapseClass(1));
    EXPECT_EQ(40, t.GetNthSynapseClass(2));
    // Slot 0 is now classless and counts singly, slots 1 and 3 form the block of class 7, and slot
    // 2 that of class 19. Class 40 has no descriptor left and adds nothing.
    EXPECT_EQ(3u, t.GetEvolvableSynapseNumber());

    std::vector<int> found;
    int index = -1;
    while (t.GetNextEvolvableSynapseOfClass(index, 7))
        found.push_back(index);
    EXPECT_EQ((std::vector<int>{1, 3}), found);
}

TEST(TopologyTest, EmptyTopologyHasNothingToMap)
{
    TestTopology t(0, 0);
    EXPECT_EQ(0u, t.GetSynapseNumber());
    unsigned from = 5;
    unsigned to = 5;
    // With no neurons there is no row length to divide by, so the mapping has to treat this case
    // apart. It sets both outputs to 0 rather than leaving the 5s in place.
    t.SynapseIndexToNeuronIndice(3, from, to);
    EXPECT_EQ(0u, from);
    EXPECT_EQ(0u, to);
    int index = -1;
    EXPECT_FALSE(t.GetNextEvolvableNeuronOfClass(index, 0));
}

} // namespace
