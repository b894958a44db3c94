// The spiking synapse: its kernel over the age of a spike, the delay and
// time-constant parameters, and the potential it delivers from the
// pre-neuron's spike window.
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "nn/paramids.h"
#include "nn/spiking/spikingneuron.h"
#include "nn/spiking/spikingsynapse.h"
#include "spikingtesthelpers.h"

namespace
{

// Recomputes in double precision the response a synapse should give to a spike of a given age, and
// checks the synapse's float table and its delivered potential against it. Some tests read the
// table directly after InitKernel. The fixture tests instead step a scripted pre-neuron and a
// post-neuron together and then ask the synapse for its potential at the post-neuron's window
// index. A synapse made with `new` belongs to its post-neuron and dies with it, while one built
// with null neurons lives on the stack.
double Kernel(unsigned age, double delay, double timeC, double membraneTimeC)
{
    // Below the delay both exponents would turn positive and the product negative, so those ages
    // must be cut to zero. At the delay itself the formula gives 0 as well.
    if (age <= delay)
        return 0.0;
    // `delay` is a double, so `delay - age` is a signed difference and does not wrap as unsigned
    // arithmetic would.
    return std::exp((delay - age) / membraneTimeC) * (1.0 - std::exp((delay - age) / timeC));
}

TEST(SpikingSynapseTest, StartsWithStrength1Delay2TimeConstant10)
{
    // No update is listed, so this source stands for a pre-neuron without spikes.
    SpikeSource pre({});
    SpikingNeuron post;
    SpikingSynapse* s = new SpikingSynapse(&pre, &post);
    EXPECT_EQ(1.0f, s->GetStrength());
    EXPECT_TRUE(s->GetExistence());
    EXPECT_EQ(2, s->GetDelay());
    EXPECT_EQ(10.0f, s->GetTimeC());
    ASSERT_EQ(1u, post.GetIncoming().size());
    EXPECT_EQ(s, post.GetIncoming()[0]);
}

TEST(SpikingSynapseTest, KernelOfTheDefaultsMatchesTheHandValues)
{
    SpikeSource pre({});
    SpikingNeuron post;
    SpikingSynapse* s = new SpikingSynapse(&pre, &post);
    // The table is filled explicitly before it is read. The tests that go through ComputePotential
    // make no such call.
    s->InitKernel();
    const float* k = s->GetKernel();
    EXPECT_EQ(0.0f, k[0]);
    EXPECT_EQ(0.0f, k[1]);
    EXPECT_EQ(0.0f, k[2]);
    // e^(-1/4) x (1 - e^(-1/10))
    EXPECT_NEAR(0.0741, k[3], 5e-5);
    // Age 5 lies 3 past the delay: e^(-3/4) x (1 - e^(-3/10)) = 0.4724 x 0.2592 = 0.1224.
    EXPECT_NEAR(0.1224, k[5], 5e-5);
    EXPECT_NEAR(0.01166, k[19], 5e-6);
}

struct KernelCase
{
    unsigned char delay;
    float timeC;
    float membraneTimeC;
};

TEST(SpikingSynapseTest, KernelIsZeroUpToTheDelayThenADoubleExponential)
{
    // The last two cases are the edges: delay 18 leaves age 19 as the first non-zero entry, and
    // delay 19 leaves ages 0 to 19 all zero.
    const KernelCase cases[] = {{0, 10.0f, 4.0f}, {2, 1.0f, 10.0f}, {5, 20.0f, 1.0f}, {18, 10.0f, 4.0f},
                                {19, 10.0f, 4.0f}};
    for (const KernelCase& c : cases)
    {
        SpikeSource pre({});
        SpikingNeuron post;
        post.SetMembraneTimeC(c.membraneTimeC);
        SpikingSynapse* s = new SpikingSynapse(&pre, &post);
        s->SetDelay(c.delay);
        s->SetTimeC(c.timeC);
        // The kernel depends on both time constants and the delay, so all three are set before the
        // table is built.
        s->InitKernel();
        SCOPED_TRACE(testing::Message() << "delay " << (int)c.delay << " tau_s " << c.timeC << " tau_m "
                                        << c.membraneTimeC);
        for (unsigned i = 0; i < SpikingBase::SpikeWindowLen; ++i)
        {
            float expected = (float)Kernel(i, c.delay, c.timeC, c.membraneTimeC);
            // Zeros must be exact, including the one at the delay itself. Later ages may differ by
            // float rounding, which EXPECT_FLOAT_EQ tolerates up to 4 ULPs.
            if (i <= c.delay)
                EXPECT_EQ(0.0f, s->GetKernel()[i]) << "age " << i;
            else
                EXPECT_FLOAT_EQ(expected, s->GetKernel()[i]) << "age " << i;
        }
    }
}

TEST(SpikingSynapseTest, DelayParameterIsTruncatedAndKeptInTheWindow)
{
    // The large values show that clamping comes before narrowing to a byte: 10000 modulo 256 is
    // 16, which would pass for a valid delay. NaN compares false with everything, so it needs a
    // defined result too, here 0.
    const struct
    {
        float value;
        unsigned char delay;
    } cases[] = {{3.7f, 3},     {0.0f, 0},  {19.0f, 19}, {19.9f, 19},
                 {25.0f, 19},   {255.0f, 19}, {300.0f, 19}, {10000.0f, 19},
                 {-0.5f, 0},    {-10000.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 19}};
    for (const auto& c : cases)
    {
        SpikingSynapse s(nullptr, nullptr);
        s.SetParameter(PARAMID_SYNAPSE_DELAY, c.value);
        EXPECT_EQ(c.delay, s.GetDelay()) << "value " << c.value;
    }
    SpikingSynapse s(nullptr, nullptr);
    // 40 fits an unsigned char, so it is the setter's own limit that lowers it.
    s.SetDelay(40);
    EXPECT_EQ(SpikingSynapse::MaxDelay, s.GetDelay());
}

TEST(SpikingSynapseTest, ParametersReachTheSynapseAndItsBase)
{
    SpikingSynapse s(nullptr, nullptr);
    // Strength arrives before existence is cleared, so the 0 read below comes from the missing
    // synapse and 0.25 reappears once it exists again.
    s.SetParameters({{PARAMID_SYNAPSE_TIME_CONSTANT, 7.0f},
                     {PARAMID_SYNAPSE_STRENGTH, 0.25f},
                     {PARAMID_SYNAPSE_EXISTENCE, 0.0f},
                     {PARAMID_SYNAPSE_DELAY, 4.0f}});
    EXPECT_EQ(7.0f, s.GetTimeC());
    EXPECT_EQ(4, s.GetDelay());
    EXPECT_FALSE(s.GetExistence());
    EXPECT_EQ(0.0f, s.GetStrength());
    s.SetExistence(true);
    EXPECT_EQ(0.25f, s.GetStrength());
}

// A pre-neuron that spiked at the given updates, a post-neuron that has
// done the same number of updates, and the synapse between them.
class SynapseFixture : public ::testing::Test
{
protected:
    // Updates count from 0, so after n updates a spike of update u has age n - u. Both neurons
    // must do the same number of updates, because the synapse reads the pre-neuron's window at the
    // post-neuron's index.
    void Run(std::set<unsigned> spikes, unsigned updates)
    {
        mPre = std::make_unique<SpikeSource>(spikes);
        mPost = std::make_unique<SpikingNeuron>();
        // A threshold far above the potentials here keeps the post-neuron from spiking.
        mPost->SetThreshold(1e6f);
        mSynapse = new SpikingSynapse(mPre.get(), mPost.get());
        for (unsigned u = 0; u < updates; ++u)
        {
            mPre->ComputeMembranePotential(0, 0);
            mPost->ComputeMembranePotential(0, 0);
        }
    }
    float Potential() { return mSynapse->ComputePotential(mPost->GetSpikeWindowIdx()); }

    // Members are destroyed in reverse order, so mPost and its synapse go before the pre-neuron
    // they refer to.
    std::unique_ptr<SpikeSource> mPre;
    std::unique_ptr<SpikingNeuron> mPost;
    SpikingSynapse* mSynapse = nullptr; // owned by mPost
};

TEST_F(SynapseFixture, DeliversTheKernelOfEachSpikesAgeTimesStrength)
{
    // Spikes at updates 3 and 10, seen at update 15: ages 12 and 5.
    Run({3, 10}, 15);
    mSynapse->SetStrength(0.5f);
    // 0.0519 for age 12 plus 0.1224 for age 5, halved by the strength, gives about 0.0872.
    float expected = (float)(Kernel(12, 2, 10, 4) + Kernel(5, 2, 10, 4)) * 0.5f;
    EXPECT_NEAR(expected, Potential(), 1e-6);
}

TEST_F(SynapseFixture, ASpikeOfThisUpdateHasNoEffect)
{
    // The pre-neuron spiked in its update 7, written to slot 7. A
    // post-neuron computed after it in that update looks from slot 7.
    Run({7}, 8);
    EXPECT_EQ(0.0f, mSynapse->ComputePotential(7));
    // One update later it has age 1, still within the delay.
    EXPECT_EQ(0.0f, mSynapse->ComputePotential(8));
    // Age 3 is the first one past the delay of 2.
    EXPECT_NEAR(Kernel(3, 2, 10, 4), mSynapse->ComputePotential(10), 1e-6);
}

TEST_F(SynapseFixture, SpikesOlderThanTheWindowAreForgotten)
{
    Run({0}, 19);
    EXPECT_NEAR(Kernel(19, 2, 10, 4), Potential(), 1e-7);
    mPre->ComputeMembranePotential(0, 0);
    mPost->ComputeMembranePotential(0, 0);
    // At age 20 the formula alone would still give about 0.009, so an exact zero shows that the
    // window has dropped the spike.
    EXPECT_EQ(0.0f, Potential());
}

TEST_F(SynapseFixture, InhibitoryPreNeuronLowersThePotential)
{
    Run({0}, 5);
    float excitatory = Potential();
    ASSERT_GT(excitatory, 0.0f);
    // The sign changes after the spike was recorded, so it must be applied when the potential is
    // read.
    mPre->SetParameter(PARAMID_NEURON_SIGN, 0.0f);
    EXPECT_FLOAT_EQ(-excitatory, Potential());
}

TEST_F(SynapseFixture, NonExistingSynapseDeliversNothing)
{
    Run({0}, 5);
    mSynapse->SetExistence(false);
    EXPECT_EQ(0.0f, Potential());
}

TEST_F(SynapseFixture, KernelFollowsDelayTimeConstantAndPostNeuronChanges)
{
    Run({0}, 6);
    EXPECT_NEAR(Kernel(6, 2, 10, 4), Potential(), 1e-7);
    // No InitKernel call follows any of these changes, so the synapse has to pick them up itself,
    // even one made on the post-neuron. The expected values move from 0.121 to 0.200, 0.141 and
    // 0.379, far beyond the tolerance.
    mPost->SetParameter(PARAMID_NEURON_TIME_CONSTANT, 8.0f);
    EXPECT_NEAR(Kernel(6, 2, 10, 8), Potential(), 1e-7);
    mSynapse->SetParameter(PARAMID_SYNAPSE_DELAY, 4.0f);
    EXPECT_NEAR(Kernel(6, 4, 10, 8), Potential(), 1e-7);
    mSynapse->SetTimeC(3.0f);
    EXPECT_NEAR(Kernel(6, 4, 3, 8), Potential(), 1e-7);
    mSynapse->SetDelay(SpikingSynapse::MaxDelay);
    EXPECT_EQ(0.0f, Potential());
}

TEST_F(SynapseFixture, SynapseWhosePreNeuronIsGoneDeliversNothing)
{
    Run({0}, 5);
    // The post-neuron still owns the synapse, which therefore outlives its pre-neuron and must
    // cope with a null pointer.
    mPre.reset();
    EXPECT_EQ(nullptr, mSynapse->GetPreNeuron());
    EXPECT_EQ(0.0f, Potential());
}

} // namespace
