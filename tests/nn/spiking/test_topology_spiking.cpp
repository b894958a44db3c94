// The six spiking topologies: neuron layout and descriptors, every synapse
// slot's type and evolvability by the groups of its two neurons, and the
// evolvable counts the genome layout is sized by.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nn/spiking/spikingnntopology.h"

namespace
{

enum Group
{
    N,  // internal
    O,  // output neuron
    AC, // output converter
    B,  // bias receptor
    S   // sensor receptor
};

struct Sizes
{
    unsigned internal;
    unsigned outputs;
    unsigned inputs; // bias receptor and sensors
};

Group GroupOf(unsigned i, const Sizes& s)
{
    if (i < s.internal)
        return N;
    if (i < s.internal + s.outputs)
        return O;
    if (i < s.internal + 2 * s.outputs)
        return AC;
    if (i == s.internal + 2 * s.outputs)
        return B;
    return S;
}

// Which spiking slots are evolvable, by pre-neuron group (N, O, AC, B, S)
// and post-neuron group (N, O). Converters receive only their own output
// neuron's fixed link, checked apart.
struct TopologyCase
{
    SpikingNNTopologyType type;
    const char* name;
    bool evolvable[5][2];
};

const TopologyCase TOPOLOGIES[] = {
    //                                          to N   to O
    {SPTOPO_FULLY_CONNECTED, "FullyConnected", {{1, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 1}}},
    {SPTOPO_FULLY_CONNECTED_NO_RECURENT_OUTPUT, "FullyConnectedNoRecurrentOutput",
     {{1, 1}, {1, 0}, {0, 0}, {1, 1}, {1, 1}}},
    {SPTOPO_FEEDFORWARD_RECURENT, "FeedForwardRecurrentOutput", {{0, 1}, {0, 1}, {0, 0}, {1, 1}, {1, 0}}},
    {SPTOPO_FEEDFORWARD, "FeedForward", {{0, 1}, {0, 0}, {0, 0}, {1, 1}, {1, 0}}},
    {SPTOPO_NO_DIRECT_CONNECT_NO_RECURENT, "NoDirectConnectionNoRecurrentOutput",
     {{1, 1}, {0, 0}, {0, 0}, {1, 1}, {1, 0}}},
    {SPTOPO_NO_DIRECT_CONNECT, "NoDirectConnection", {{1, 1}, {0, 1}, {0, 0}, {1, 1}, {1, 0}}},
    // Outside the known types only the converter links remain.
    {(SpikingNNTopologyType)7, "UnknownType", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
};

const Sizes SIZES[] = {{3, 2, 5}, {0, 2, 9}, {2, 1, 1}, {4, 3, 2}};

class SpikingTopologyTest : public ::testing::TestWithParam<TopologyCase>
{
};

TEST_P(SpikingTopologyTest, SlotsFollowTheTopologyForEverySize)
{
    const TopologyCase& c = GetParam();
    for (const Sizes& s : SIZES)
    {
        SCOPED_TRACE(testing::Message() << s.internal << " internal, " << s.outputs << " outputs, " << s.inputs
                                        << " inputs");
        SpikingNNTopology t(s.internal, s.outputs, s.inputs, NTYPE_SPIKING_RATE_RECEPTOR_NOREFRAC,
                            NTYPE_SPIKING_DELAY_AC, c.type);
        const unsigned total = s.internal + 2 * s.outputs + s.inputs;
        ASSERT_EQ(total, t.GetNeuronNumber());
        ASSERT_EQ((s.internal + 2 * s.outputs) * total, t.GetSynapseNumber());
        unsigned evolvable = 0;
        for (unsigned to = 0; to < s.internal + 2 * s.outputs; ++to)
            for (unsigned from = 0; from < total; ++from)
            {
                SCOPED_TRACE(testing::Message() << "slot " << from << " -> " << to);
                const Group pre = GroupOf(from, s);
                const Group post = GroupOf(to, s);
                const unsigned index = t.NeuronIndiceToSynapseIndex(from, to);
                EXPECT_EQ(0u, t.GetSynapseClass(index));
                if (post == AC)
                {
                    // Output neurons reach the converters through the fixed
                    // output synapse, and only their own one exists.
                    const bool own = pre == O && to - s.outputs == from;
                    EXPECT_EQ(pre == O ? STYPE_SPIKING_OUTPUT : STYPE_SPIKING, t.GetSynapseType(index));
                    EXPECT_EQ(own ? EVOLVABILITY_DEFAULT : EVOLVABILITY_UNCONNECTED,
                              t.GetSynapseEvolvability(index));
                    continue;
                }
                const bool expected = c.evolvable[pre][post == N ? 0 : 1];
                EXPECT_EQ(STYPE_SPIKING, t.GetSynapseType(index));
                EXPECT_EQ(expected ? EVOLVABILITY_EVOLVABLE : EVOLVABILITY_UNCONNECTED,
                          t.GetSynapseEvolvability(from, to));
                evolvable += expected;
            }
        EXPECT_EQ(evolvable, t.GetEvolvableSynapseNumber());
        EXPECT_EQ(s.internal + s.outputs, t.GetEvolvableNeuronNumber());
        EXPECT_EQ(0u, t.GetSynapseClassNumber());
        EXPECT_EQ(0u, t.GetNeuronClassNumber());
    }
}

INSTANTIATE_TEST_SUITE_P(Types, SpikingTopologyTest, ::testing::ValuesIn(TOPOLOGIES),
                         [](const ::testing::TestParamInfo<TopologyCase>& info) { return info.param.name; });

TEST(SpikingTopologyLayoutTest, NeuronsInTheirGroupsWithTheirCodings)
{
    // 3 internal neurons, 2 outputs, the bias receptor and 4 sensors.
    SpikingNNTopology t(3, 2, 5, NTYPE_SPIKING_DELAY_RECEPTOR, NTYPE_SPIKING_01_AC, SPTOPO_FEEDFORWARD);
    ASSERT_EQ(12u, t.GetNeuronNumber());
    EXPECT_EQ(7u, t.GetNonInputNumber());
    EXPECT_EQ(5u, t.GetInputNumber());
    EXPECT_EQ(3u, t.GetInternalNumber());
    EXPECT_EQ(2u, t.GetInternalNeuronIndex(2));
    EXPECT_EQ(2u, t.GetOutputNumber());
    EXPECT_EQ(5u, t.GetOutputNeuronIndex(0));
    EXPECT_EQ(6u, t.GetOutputNeuronIndex(1));
    EXPECT_EQ(4u, t.GetOutputSpikingNeuronIndex(1));
    EXPECT_EQ(7u, t.GetInputNeuronIndex(0));
    EXPECT_EQ(11u, t.GetInputNeuronIndex(4));

    const struct
    {
        unsigned index;
        NeuronType type;
        EvolvabilityType evolvability;
    } neurons[] = {{0, NTYPE_SPIKING, EVOLVABILITY_EVOLVABLE},          {2, NTYPE_SPIKING, EVOLVABILITY_EVOLVABLE},
                   {3, NTYPE_SPIKING, EVOLVABILITY_EVOLVABLE},          {4, NTYPE_SPIKING, EVOLVABILITY_EVOLVABLE},
                   {5, NTYPE_SPIKING_01_AC, EVOLVABILITY_DEFAULT},      {6, NTYPE_SPIKING_01_AC, EVOLVABILITY_DEFAULT},
                   {7, NTYPE_SPIKING_DELAY_RECEPTOR, EVOLVABILITY_DEFAULT},
                   {11, NTYPE_SPIKING_DELAY_RECEPTOR, EVOLVABILITY_DEFAULT}};
    for (const auto& n : neurons)
    {
        SCOPED_TRACE(testing::Message() << "neuron " << n.index);
        EXPECT_EQ(n.type, t.GetNeuronType(n.index));
        EXPECT_EQ(n.evolvability, t.GetNeuronEvolvability(n.index));
        EXPECT_EQ(0u, t.GetNeuronClass(n.index));
    }
    // 5 x 3 inputs to internal, 1 x 2 bias to outputs, 3 x 2 internal to outputs.
    EXPECT_EQ(23u, t.GetEvolvableSynapseNumber());
}

TEST(SpikingTopologyLayoutTest, DefaultsWithEightSensorsAndTwoOutputs)
{
    SpikingNNTopology t(0, 2, 9, NTYPE_SPIKING_RATE_RECEPTOR, NTYPE_SPIKING_RATE_AC, SPTOPO_FULLY_CONNECTED);
    EXPECT_EQ(13u, t.GetNeuronNumber());
    EXPECT_EQ(2u, t.GetEvolvableNeuronNumber());
    // 2 x 2 output to output, 9 x 2 inputs to outputs.
    EXPECT_EQ(22u, t.GetEvolvableSynapseNumber());
}

TEST(SpikingTopologyLayoutTest, WithoutOutputsOnlyInputsRemain)
{
    SpikingNNTopology t(0, 0, 1, NTYPE_SPIKING_RATE_RECEPTOR, NTYPE_SPIKING_RATE_AC, SPTOPO_FULLY_CONNECTED);
    EXPECT_EQ(1u, t.GetNeuronNumber());
    EXPECT_EQ(0u, t.GetSynapseNumber());
    EXPECT_EQ(0u, t.GetEvolvableNeuronNumber());
    EXPECT_EQ(0u, t.GetEvolvableSynapseNumber());
    EXPECT_EQ(0u, t.GetOutputNumber());
}

} // namespace
