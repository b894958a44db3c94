// The spike-response neuron: one update's arithmetic (threshold, spike
// potential, refractory kernel), its parameters, the spike record and the
// spike window, the activity file, and an internal neuron driven through a
// synapse along a hand-computed spike train.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "nn/paramids.h"
#include "nn/spiking/spikingneuron.h"
#include "nn/spiking/spikingsynapse.h"
#include "spikingtesthelpers.h"
#include "support/tempdir.h"
#include "utils/randomtools.h"
#include "utils/filewriter.h"

namespace
{

// Without refractoriness, to look at the threshold alone.
class NoRefractoryNeuron : public ScriptedNeuron
{
public:
    using ScriptedNeuron::ScriptedNeuron;
    float ComputeRefractoryKernel() override { return 0.0f; }
};

TEST(SpikingBaseTest, StartsWithTheModelDefaults)
{
    ScriptedNeuron n;
    EXPECT_EQ(1, n.GetSign());
    EXPECT_EQ(0.5f, n.GetThreshold());
    EXPECT_EQ(4.0f, n.GetMembraneTimeC());
    EXPECT_EQ(255, n.GetTimeFromLastSpike());
    EXPECT_EQ(0, n.GetSpikeWindowIdx());
    EXPECT_EQ(0, n.GetMaxNumCycles());
    EXPECT_FALSE(n.GetActivity(0, 0));
    for (unsigned i = 0; i < SpikingBase::SpikeWindowLen; ++i)
        EXPECT_FALSE(n.GetSpikeWindow()[i]);
}

struct ThresholdCase
{
    float external;
    float threshold;
    bool spikes;
    float potentialAfter;
};

TEST(SpikingBaseTest, SpikesOnlyStrictlyAboveTheThreshold)
{
    const ThresholdCase cases[] = {
        {0.5f, 0.5f, false, 0.5f},  {0.5001f, 0.5f, true, 5.0f}, {0.3f, 0.5f, false, 0.3f},
        {-2.0f, -2.5f, true, 5.0f}, {1.0f, 1.0f, false, 1.0f},   {7.0f, 6.0f, true, 5.0f},
    };
    for (const ThresholdCase& c : cases)
    {
        NoRefractoryNeuron n({c.external});
        n.SetThreshold(c.threshold);
        n.AllocActivityStorage(1, 1);
        n.ComputeMembranePotential(0, 0);
        SCOPED_TRACE(testing::Message() << "external " << c.external << " threshold " << c.threshold);
        EXPECT_EQ(c.spikes, n.GetActivity(0, 0));
        EXPECT_EQ(c.spikes, n.GetSpikeWindow()[0]);
        EXPECT_FLOAT_EQ(c.potentialAfter, n.GetMembranePotential());
        EXPECT_EQ(c.spikes ? 0 : 256, n.GetTimeFromLastSpike());
    }
}

TEST(SpikingBaseTest, RefractoryKernelIsMinus999RightAfterASpikeSoNoInputSpikesThen)
{
    ScriptedNeuron n({10.0f, 100.0f});
    n.AllocActivityStorage(1, 2);
    n.ComputeMembranePotential(0, 0);
    ASSERT_TRUE(n.GetActivity(0, 0));
    EXPECT_EQ(-999.0f, n.ComputeRefractoryKernel());
    n.ComputeMembranePotential(0, 1);
    EXPECT_FALSE(n.GetActivity(0, 1));
    EXPECT_FLOAT_EQ(-899.0f, n.GetMembranePotential());
    EXPECT_EQ(1, n.GetTimeFromLastSpike());
}

TEST(SpikingBaseTest, RefractoryKernelDecaysWithTheMembraneTimeConstant)
{
    // -u * exp(-t / tau), u being the next uniform draw of the thread.
    const struct
    {
        unsigned silentUpdates;
        float timeC;
    } cases[] = {{1, 4.0f}, {3, 4.0f}, {2, 1.0f}, {5, 10.0f}};
    for (const auto& c : cases)
    {
        ScriptedNeuron n({10.0f});
        n.SetMembraneTimeC(c.timeC);
        n.SetThreshold(5.0f); // only the first, scripted update spikes
        RandomTools::Init(1234);
        n.ComputeMembranePotential(0, 0);
        for (unsigned k = 1; k < c.silentUpdates; ++k)
            n.ComputeMembranePotential(0, 0);
        ASSERT_EQ(c.silentUpdates - 1, n.GetTimeFromLastSpike());
        n.ComputeMembranePotential(0, 0);
        ASSERT_EQ(c.silentUpdates, n.GetTimeFromLastSpike());

        // Replays the draws: one per update with t > 0, the next one is the
        // kernel's.
        RandomTools::Init(777);
        double u = RandomTools::RandUnityDouble();
        RandomTools::Init(777);
        float expected = (float)(-u * std::exp(-(double)c.silentUpdates / c.timeC));
        SCOPED_TRACE(testing::Message() << "t " << c.silentUpdates << " tau " << c.timeC);
        EXPECT_EQ(expected, n.ComputeRefractoryKernel());
        EXPECT_LE(expected, 0.0f);
    }
}

TEST(SpikingBaseTest, PotentialIsExternalPlusRefractoryWithTheExternalDrawnFirst)
{
    // A neuron whose external potential itself draws a random number shows
    // the order of the two draws of an update.
    class DrawingNeuron : public SpikingBase
    {
    public:
        float ComputeExternalPotential(unsigned short) override { return (float)RandomTools::RandUnityDouble(); }
    };
    DrawingNeuron n;
    n.SetThreshold(10.0f);
    RandomTools::Init(42);
    n.ComputeMembranePotential(0, 0);
    RandomTools::Init(42);
    float external = (float)RandomTools::RandUnityDouble();
    double u = RandomTools::RandUnityDouble();
    float refractory = (float)(-u * std::exp(-255.0 / 4.0));
    EXPECT_EQ(refractory + external, n.GetMembranePotential());
}

TEST(SpikingBaseTest, AppliesSignThresholdAndTimeConstantParameters)
{
    ScriptedNeuron n;
    const struct
    {
        int id;
        float value;
        signed char sign;
        float threshold;
        float timeC;
    } steps[] = {
        {PARAMID_NEURON_SIGN, 0.0f, -1, 0.5f, 4.0f},        {PARAMID_NEURON_SIGN, 0.25f, 1, 0.5f, 4.0f},
        {PARAMID_NEURON_SIGN, -3.0f, 1, 0.5f, 4.0f},        {PARAMID_NEURON_THRESHOLD, 1.25f, 1, 1.25f, 4.0f},
        {PARAMID_NEURON_TIME_CONSTANT, 7.5f, 1, 1.25f, 7.5f}, {PARAMID_SYNAPSE_DELAY, 9.0f, 1, 1.25f, 7.5f},
    };
    for (const auto& s : steps)
    {
        n.SetParameter(s.id, s.value);
        SCOPED_TRACE(testing::Message() << "id " << s.id << " value " << s.value);
        EXPECT_EQ(s.sign, n.GetSign());
        EXPECT_EQ(s.threshold, n.GetThreshold());
        EXPECT_EQ(s.timeC, n.GetMembraneTimeC());
        EXPECT_EQ(s.value, n.GetParameter(s.id));
    }
}

TEST(SpikingBaseTest, SpikeWindowHoldsTheLast20UpdatesAsARing)
{
    // 25 updates, spikes at 2, 7, 21 and 24 (no refractoriness in the way).
    std::vector<float> script(25, 0.0f);
    for (unsigned u : {2u, 7u, 21u, 24u})
        script[u] = 1.0f;
    NoRefractoryNeuron n(script);
    n.AllocActivityStorage(2, 20);
    for (unsigned u = 0; u < 25; ++u)
        n.ComputeMembranePotential((unsigned short)(u / 20), (unsigned short)(u % 20));
    EXPECT_EQ(5, n.GetSpikeWindowIdx());
    // Slot i holds update i + 20 for i < 5, update i otherwise.
    for (unsigned i = 0; i < 20; ++i)
    {
        bool expected = (i == 1 || i == 4 || i == 7);
        EXPECT_EQ(expected, n.GetSpikeWindow()[i]) << "slot " << i;
    }
    EXPECT_EQ((std::vector<unsigned>{2, 7}), SpikesOf(n, 0));
    EXPECT_EQ((std::vector<unsigned>{1, 4}), SpikesOf(n, 1));
}

TEST(SpikingBaseTest, UpdatesOutsideTheRecordAreComputedButNotRecorded)
{
    NoRefractoryNeuron n({1.0f, 1.0f, 1.0f});
    n.AllocActivityStorage(1, 2);
    n.ComputeMembranePotential(0, 5);
    n.ComputeMembranePotential(3, 0);
    EXPECT_EQ(2, n.GetSpikeWindowIdx());
    EXPECT_TRUE(n.GetSpikeWindow()[1]);
    EXPECT_FALSE(n.GetActivity(0, 0));
    EXPECT_FALSE(n.GetActivity(3, 0));
    // More updates than a byte counts are kept.
    n.AllocActivityStorage(2, 300);
    n.ComputeMembranePotential(1, 299);
    EXPECT_TRUE(n.GetActivity(1, 299));
    EXPECT_EQ(300, n.GetNumUpdates());
}

TEST(SpikingBaseTest, AllocatingAgainGivesAZeroedRecord)
{
    NoRefractoryNeuron n({1.0f});
    n.AllocActivityStorage(1, 1);
    n.ComputeMembranePotential(0, 0);
    ASSERT_TRUE(n.GetActivity(0, 0));
    n.AllocActivityStorage(3, 4);
    EXPECT_EQ(3, n.GetMaxNumCycles());
    EXPECT_TRUE(SpikesOf(n, 0).empty());
}

TEST(SpikingBaseTest, SaveActivityWritesOneLineOfFlags)
{
    NoRefractoryNeuron n({1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f});
    n.AllocActivityStorage(2, 3);
    for (unsigned u = 0; u < 6; ++u)
        n.ComputeMembranePotential((unsigned short)(u / 3), (unsigned short)(u % 3));
    TempDir dir;
    wxString path = dir.File("activity.txt");
    {
        AppendingFile file;
        ASSERT_TRUE(file.Open(path));
        n.SaveActivity(&file, 2, 3, 7);
        // Fewer cycles than recorded, and more updates than recorded (0).
        n.SaveActivity(&file, 1, 4, 7);
    }
    EXPECT_EQ("1 0 0 0 1 1 \n1 0 0 0 \n", TempDir::Read(path));
}

TEST(SpikingNeuronTest, SumsItsIncomingSynapsesInCreationOrder)
{
    SpikeSource a({0});
    SpikeSource b({0});
    SpikingNeuron post;
    SpikingSynapse* sa = new SpikingSynapse(&a, &post);
    SpikingSynapse* sb = new SpikingSynapse(&b, &post);
    sa->SetStrength(2.0f);
    sb->SetStrength(0.5f);
    b.SetSign(-1);
    post.AllocActivityStorage(1, 20);
    post.SetThreshold(1e6f);
    a.ComputeMembranePotential(0, 0);
    b.ComputeMembranePotential(0, 0);
    post.ComputeMembranePotential(0, 0);
    for (unsigned u = 1; u <= 4; ++u)
    {
        a.ComputeMembranePotential(0, (unsigned short)u);
        b.ComputeMembranePotential(0, (unsigned short)u);
        float expected = sa->ComputePotential(post.GetSpikeWindowIdx()) +
                         sb->ComputePotential(post.GetSpikeWindowIdx());
        EXPECT_EQ(expected, post.ComputeExternalPotential((unsigned short)u));
        post.ComputeMembranePotential(0, (unsigned short)u);
    }
    // Five updates after the spikes: the kernel of delay 2, tau_s 10,
    // tau_m 4 at age 5, times (2 - 0.5).
    float k5 = (float)(std::exp(-3.0 / 4.0) * (1.0 - std::exp(-3.0 / 10.0)));
    EXPECT_NEAR(1.5f * k5, post.ComputeExternalPotential(5), 1e-6);
}

TEST(SpikingNeuronTest, FollowsAHandComputedSpikeTrainWhicheverNeuronComputesFirst)
{
    // One pre-spike at update 0 through strength 40, delay 2, tau_s 10,
    // tau_m 4: the kernel is 0 up to age 2, so the first effect comes at
    // update 3 (40 x 0.0741 = 2.96). After each spike the -999 kernel
    // silences the next update; then 40 x kernel[age] minus at most
    // e^(-1/4) = 0.78 is still above 0.5 up to age 13 (40 x 0.0427 = 1.71).
    for (bool preFirst : {true, false})
    {
        SCOPED_TRACE(preFirst ? "pre-neuron first" : "post-neuron first");
        SpikeSource pre({0});
        SpikingNeuron post;
        SpikingSynapse* s = new SpikingSynapse(&pre, &post);
        s->SetStrength(40.0f);
        pre.AllocActivityStorage(1, 20);
        post.AllocActivityStorage(1, 20);
        RandomTools::Init(5);
        std::vector<float> potentials;
        for (unsigned short u = 0; u < 15; ++u)
        {
            if (preFirst)
                pre.ComputeMembranePotential(0, u);
            post.ComputeMembranePotential(0, u);
            if (!preFirst)
                pre.ComputeMembranePotential(0, u);
            potentials.push_back(post.GetMembranePotential());
        }
        std::vector<unsigned> spikes = SpikesOf(post, 0);
        EXPECT_EQ((std::vector<unsigned>{3, 5, 7, 9, 11, 13}), spikes);
        // Before the first effect only the (vanishing) refractory kernel.
        for (unsigned u = 0; u < 3; ++u)
            EXPECT_NEAR(0.0f, potentials[u], 1e-20) << "update " << u;
        // Right after a spike: -999 plus the synaptic input.
        for (unsigned u : {4u, 6u, 8u, 10u, 12u, 14u})
        {
            float k = (float)(std::exp((2.0 - u) / 4.0) * (1.0 - std::exp((2.0 - u) / 10.0)));
            EXPECT_NEAR(-999.0f + 40.0f * k, potentials[u], 1e-3) << "update " << u;
        }
        for (unsigned u : spikes)
            EXPECT_EQ(5.0f, potentials[u]);
    }
}

} // namespace
