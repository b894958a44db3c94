// Neurons, synapses and who owns whom: a neuron owns the synapses that end
// at it. The sanitizer build reports any leak or double delete here.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "nn/neuron.h"
#include "nn/paramids.h"
#include "nn/synapse.h"

namespace
{

// Counts destructions, to show who deletes a synapse.
class CountedSynapse : public Synapse
{
public:
    // The counter is held by reference and must outlive the synapse. Passing both neurons to the
    // base links the synapse into their lists, so callers may drop the pointer returned by `new`.
    CountedSynapse(Neuron* pre, Neuron* post, float strength, int& deaths)
        : Synapse(pre, post, strength), mDeaths(deaths)
    {
    }
    ~CountedSynapse() override { ++mDeaths; }

private:
    int& mDeaths;
};

TEST(SynapseTest, ConstructionLinksPreAndPostNeurons)
{
    // No test deletes its synapses: `post` frees them when it leaves scope. As the later local it
    // is destroyed first, while `pre` is still alive.
    Neuron pre;
    Neuron post;
    Synapse* s = new Synapse(&pre, &post, 0.5f);
    ASSERT_EQ(1u, pre.GetOutgoing().size());
    EXPECT_EQ(s, pre.GetOutgoing()[0]);
    ASSERT_EQ(1u, post.GetIncoming().size());
    EXPECT_EQ(s, post.GetIncoming()[0]);
    EXPECT_TRUE(pre.GetIncoming().empty());
    EXPECT_TRUE(post.GetOutgoing().empty());
    EXPECT_EQ(&pre, s->GetPreNeuron());
    EXPECT_EQ(&post, s->GetPostNeuron());
    EXPECT_TRUE(s->GetExistence());
    EXPECT_EQ(0.5f, s->GetStrength());
}

TEST(SynapseTest, SynapsesAreAppendedInConstructionOrder)
{
    Neuron a;
    Neuron b;
    Neuron post;
    Synapse* first = new Synapse(&a, &post, 1.0f);
    Synapse* second = new Synapse(&b, &post, 2.0f);
    Synapse* third = new Synapse(&a, &post, 3.0f);
    ASSERT_EQ(3u, post.GetIncoming().size());
    EXPECT_EQ(first, post.GetIncoming()[0]);
    EXPECT_EQ(second, post.GetIncoming()[1]);
    EXPECT_EQ(third, post.GetIncoming()[2]);
    // The outgoing list of `a` skips the synapse from `b` but keeps the order of the other two.
    ASSERT_EQ(2u, a.GetOutgoing().size());
    EXPECT_EQ(first, a.GetOutgoing()[0]);
    EXPECT_EQ(third, a.GetOutgoing()[1]);
}

// One parameter write with its expected outcome: `strength` and `exists` are what the getters must
// return afterwards, starting from an existing synapse of strength 0.8.
struct ParamCase
{
    const char* name;
    int id;
    float value;
    float strength;
    bool exists;
};

class SynapseParamTest : public ::testing::TestWithParam<ParamCase>
{
};

TEST_P(SynapseParamTest, ParameterSetsStrengthOrExistence)
{
    const ParamCase& c = GetParam();
    Neuron pre;
    Neuron post;
    Synapse* s = new Synapse(&pre, &post, 0.8f);
    s->SetParameter(c.id, c.value);
    EXPECT_EQ(c.exists, s->GetExistence());
    EXPECT_EQ(c.strength, s->GetStrength());
    // The raw value stays readable by id, even when the synapse is absent or the id means nothing
    // to it.
    EXPECT_EQ(c.value, s->GetParameter(c.id));
}

// Only 0 removes the synapse; 0.5 and -1 both count as present. An absent synapse reports strength
// 0, whatever strength it holds.
INSTANTIATE_TEST_SUITE_P(
    Ids, SynapseParamTest,
    ::testing::Values(ParamCase{"strength", PARAMID_SYNAPSE_STRENGTH, -1.25f, -1.25f, true},
                      ParamCase{"absent", PARAMID_SYNAPSE_EXISTENCE, 0.0f, 0.0f, false},
                      ParamCase{"presentHalf", PARAMID_SYNAPSE_EXISTENCE, 0.5f, 0.8f, true},
                      ParamCase{"presentNegative", PARAMID_SYNAPSE_EXISTENCE, -1.0f, 0.8f, true},
                      ParamCase{"unknownIdIsOnlyStored", 1100, 7.0f, 0.8f, true}),
    [](const ::testing::TestParamInfo<ParamCase>& info) { return std::string(info.param.name); });

TEST(SynapseTest, MissingSynapseKeepsItsStrengthForLater)
{
    Neuron pre;
    Neuron post;
    Synapse* s = new Synapse(&pre, &post, 0.3f);
    s->SetExistence(false);
    // The write lands in the stored strength although the getter keeps answering 0 until the
    // synapse exists again.
    s->SetStrength(2.0f);
    EXPECT_EQ(0.0f, s->GetStrength());
    s->SetExistence(true);
    EXPECT_EQ(2.0f, s->GetStrength());
}

TEST(NeuronTest, StartsAtRestAndKeepsPotential)
{
    Neuron n;
    EXPECT_EQ(0.0f, n.GetMembranePotential());
    n.SetMembranePotential(-0.5f);
    EXPECT_EQ(-0.5f, n.GetMembranePotential());
}

TEST(NeuronTest, DeletesItsIncomingSynapsesOnly)
{
    int deaths = 0;
    // Held by pointer so that it outlives `post` and can be destroyed at a chosen moment.
    auto pre = std::make_unique<Neuron>();
    {
        Neuron post;
        new CountedSynapse(pre.get(), &post, 1.0f, deaths);
        new CountedSynapse(pre.get(), &post, 1.0f, deaths);
        // A synapse leaving `post` belongs to `pre`.
        new CountedSynapse(&post, pre.get(), 1.0f, deaths);
        EXPECT_EQ(2u, pre->GetOutgoing().size());
    }
    // Only the two synapses ending at `post` died with it; the third one ends at `pre`.
    EXPECT_EQ(2, deaths);
    // The deleted synapses left the pre-neuron's outgoing list, and the
    // surviving one forgot its destroyed pre-neuron.
    EXPECT_TRUE(pre->GetOutgoing().empty());
    // A surviving synapse stays in its owner's list with a null pre-neuron, so code walking
    // incoming synapses has to allow for null.
    ASSERT_EQ(1u, pre->GetIncoming().size());
    EXPECT_EQ(nullptr, pre->GetIncoming()[0]->GetPreNeuron());
    pre.reset();
    EXPECT_EQ(3, deaths);
}

TEST(NeuronTest, SelfConnectionIsDeletedOnce)
{
    int deaths = 0;
    {
        Neuron n;
        // The same synapse sits in both lists of one neuron. Deleting through the outgoing list as
        // well would free it twice.
        new CountedSynapse(&n, &n, 1.0f, deaths);
        EXPECT_EQ(1u, n.GetIncoming().size());
        EXPECT_EQ(1u, n.GetOutgoing().size());
    }
    EXPECT_EQ(1, deaths);
}

TEST(NeuronTest, RecurrentPairCanBeDestroyedInEitherOrder)
{
    // Each neuron owns one synapse and is the source of the other, so whichever goes first must
    // unlink itself from a synapse it does not own.
    for (int preFirst = 0; preFirst < 2; ++preFirst)
    {
        int deaths = 0;
        auto a = std::make_unique<Neuron>();
        auto b = std::make_unique<Neuron>();
        new CountedSynapse(a.get(), b.get(), 1.0f, deaths);
        new CountedSynapse(b.get(), a.get(), 1.0f, deaths);
        if (preFirst)
            a.reset();
        else
            b.reset();
        EXPECT_EQ(1, deaths);
        // One of these two resets acts on an already empty pointer and does nothing, so the same
        // lines finish both orders.
        a.reset();
        b.reset();
        EXPECT_EQ(2, deaths);
    }
}

} // namespace
