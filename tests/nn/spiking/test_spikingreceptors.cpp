// The four receptors: the spike trains each one makes of its input, their
// refractoriness, the inputs outside [0, 1], and the shared settings they
// read and write.
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "nn/paramids.h"
#include "nn/spiking/spikingnnglobals.h"
#include "nn/spiking/spikingreceptors.h"
#include "spikingtesthelpers.h"
#include "utils/randomtools.h"

namespace
{

// NaN and infinity probe how a receptor treats input that is no ordinary number. The rate pattern
// is expected to stay silent for NaN and to fire in every update for infinity.
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();

// Runs `cycles` cycles of the current updates per cycle with input x.
void Drive(SpikingReceptor& r, float x, unsigned short cycles = 1)
{
    // The cycle length is read here, at call time, so a test that wants another length sets it
    // before calling. The input is set once and holds for all the cycles.
    unsigned short updates = SpikingNNGlobals::GetUpdatesPerCycle();
    r.AllocActivityStorage(cycles, updates);
    r.SetExternalCurrent(x);
    for (unsigned short c = 0; c < cycles; ++c)
        for (unsigned short u = 0; u < updates; ++u)
            r.ComputeMembranePotential(c, u);
}

// The last value is included when a step lands on it: Range(1, 19, 2) gives 1, 3, ... 19, while
// Range(2, 19, 3) ends at 17. A step of 0 would never finish.
std::vector<unsigned> Range(unsigned first, unsigned last, unsigned step)
{
    std::vector<unsigned> v;
    for (unsigned u = first; u <= last; u += step)
        v.push_back(u);
    return v;
}

// The tests change settings shared by the whole process, such as the updates per cycle and the
// bias activity. As a member, the guard is built before each test's body and destroyed after it.
class ReceptorTest : public ::testing::Test
{
protected:
    RestoreSpikingGlobals mRestore;
};

struct TrainCase
{
    // One input and the updates within a cycle at which it must spike, in ascending order; an
    // empty list means silence.
    float x;
    std::vector<unsigned> spikes;
};

TEST_F(ReceptorTest, RatePatternFiresAtMultiplesOfItsPeriod)
{
    // The period is 2 / x in updates, and period p fires at p - 1, 2p - 1 and so on. For x = 0.3
    // the period is 7, so 6 and 13 fire and the next, 20, lies outside the 20 updates.
    const TrainCase cases[] = {
        {1.0f, Range(1, 19, 2)},            // period 2
        {0.5f, {3, 7, 11, 15, 19}},         // period 4
        {0.1f, {19}},                       // period 20
        {0.4f, {4, 9, 14, 19}},             // period 5
        {0.3f, {6, 13}},                    // 6.67 rounds up to 7
        {0.8f, Range(2, 19, 3)},            // 2.5: a half goes up, 3
        {0.09f, {}},                        // period 22 > 20 updates
        {0.0005f, {}},                      // below 0.001: period 1000
        {0.0f, {}},
        {-1.0f, {}},
        {4.0f, Range(0, 19, 1)},            // 0.5 goes up to 1
        {5.0f, Range(0, 19, 1)},            // would round to 0: kept at 1
        {1000.0f, Range(0, 19, 1)},
        {Inf, Range(0, 19, 1)},
        {NaN, {}},
    };
    for (const TrainCase& c : cases)
    {
        SpikingReceptorRatePattern r;
        // Two cycles are needed to see the restart: with period 7 a pattern running on would fire
        // at update 20, which is update 0 of the second cycle.
        Drive(r, c.x, 2);
        SCOPED_TRACE(testing::Message() << "x " << c.x);
        // The pattern restarts every cycle.
        EXPECT_EQ(c.spikes, SpikesOf(r, 0));
        EXPECT_EQ(c.spikes, SpikesOf(r, 1));
    }
}

TEST_F(ReceptorTest, RatePatternPeriodsRoundHalfUp)
{
    const struct
    {
        // 0.001 still follows the division and gives 2000, while 0.0009 gives the fixed 1000
        // instead of the 2222 of 2 / x. NaN gives 0, which stands for no firing.
        float x;
        unsigned period;
    } cases[] = {{1.0f, 2}, {0.5f, 4}, {0.3f, 7}, {0.8f, 3}, {0.001f, 2000}, {0.0009f, 1000},
                 {4.0f, 1}, {8.0f, 1}, {NaN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.period, SpikingReceptorRatePattern::Period(c.x)) << "x " << c.x;
}

TEST_F(ReceptorTest, DelayReceptorFiresOnceAtAnUpdateCodingItsInput)
{
    // The expected update is (1 - x) * 19 rounded up: 0.25 gives 14.25 and so 15, 0.99 gives 0.19
    // and so 1. Inputs outside [0, 1] are not clamped but give no spike.
    const TrainCase cases[] = {
        {1.0f, {0}}, {0.0f, {19}}, {0.5f, {10}}, {0.25f, {15}}, {0.99f, {1}}, {NaN, {}}, {1.5f, {}}, {-1.0f, {}},
    };
    for (const TrainCase& c : cases)
    {
        SpikingReceptorDelay r;
        Drive(r, c.x, 3);
        SCOPED_TRACE(testing::Message() << "x " << c.x);
        for (unsigned short cycle = 0; cycle < 3; ++cycle)
            EXPECT_EQ(c.spikes, SpikesOf(r, cycle)) << "cycle " << cycle;
    }
}

TEST_F(ReceptorTest, DelayReceptorFollowsTheUpdatesPerCycle)
{
    // The same rule with other lengths: 10 updates and 0.5 give 4.5, so 5; 300 and 0.5 give 149.5,
    // so 150. Update 299 also shows that a spike time must not be kept in 8 bits.
    const struct
    {
        unsigned short updates;
        float x;
        unsigned spike;
    } cases[] = {{10, 0.0f, 9}, {10, 0.5f, 5}, {10, 1.0f, 0}, {300, 0.0f, 299}, {300, 0.5f, 150}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(SpikingNNGlobals::SetUpdatesPerCycle(c.updates));
        SpikingReceptorDelay r;
        Drive(r, c.x);
        EXPECT_EQ(std::vector<unsigned>{c.spike}, SpikesOf(r, 0)) << c.updates << " updates, x " << c.x;
    }
}

TEST_F(ReceptorTest, ConstructingADelayReceptorSetsTheBiasActivityTo1)
{
    // Starting from a value other than 1 makes the change visible, and the plain rate receptor
    // first shows that not every receptor causes it.
    SpikingNNGlobals::SetBiasActivity(0.5f);
    {
        SpikingReceptorNewRefrac rate;
        EXPECT_EQ(0.5f, SpikingNNGlobals::GetBiasActivity());
    }
    {
        SpikingReceptorDelay delay;
        EXPECT_EQ(1u, delay.GetSpikesPerUpdatesCycle());
    }
    // It stays so after the receptor is gone, also for other receptors.
    SpikingReceptorNewRefrac later;
    EXPECT_EQ(1.0f, SpikingNNGlobals::GetBiasActivity());
}

TEST_F(ReceptorTest, NoRefracReceptorAtInput1SpikesInEveryUpdate)
{
    SpikingReceptorNewNoRefrac r;
    // No seed is set, because at input 1 the result may not depend on the random numbers.
    Drive(r, 1.0f, 3);
    for (unsigned short c = 0; c < 3; ++c)
        EXPECT_EQ(Range(0, 19, 1), SpikesOf(r, c));
}

TEST_F(ReceptorTest, NoRefracReceptorSpikesExactlyWhenItsDrawSucceeds)
{
    const float x = 0.3f;
    // Seeding the same way before the run and before the check replays the sequence. This holds
    // only while the receptor takes exactly one draw per update; any further draw would shift all
    // later ones.
    RandomTools::Init(99);
    SpikingReceptorNewNoRefrac r;
    Drive(r, x, 5);
    RandomTools::Init(99);
    for (unsigned short c = 0; c < 5; ++c)
        for (unsigned short u = 0; u < 20; ++u)
            EXPECT_EQ(RandomTools::Flip(x), r.GetActivity(c, u)) << "cycle " << c << " update " << u;
}

TEST_F(ReceptorTest, RefracReceptorAtInput1NeverSpikesInTwoConsecutiveUpdates)
{
    for (unsigned seed : {1u, 2u, 3u, 4u})
    {
        RandomTools::Init(seed);
        SpikingReceptorNewRefrac r;
        Drive(r, 1.0f, 50);
        unsigned spikes = 0;
        // Kept across the cycle boundary, so a spike in update 19 must also silence update 0 of
        // the next cycle.
        bool previous = false;
        for (unsigned short c = 0; c < 50; ++c)
            for (unsigned short u = 0; u < 20; ++u)
            {
                bool now = r.GetActivity(c, u);
                EXPECT_FALSE(previous && now) << "seed " << seed << " cycle " << c << " update " << u;
                spikes += now;
                previous = now;
            }
        // It is silent after a spike and, with the random kernel, sometimes
        // a little longer: well below every second update but clearly active.
        EXPECT_LT(spikes, 500u);
        // Of 1000 updates, 500 would be a spike in every second one.
        EXPECT_GT(spikes, 250u);
    }
}

TEST_F(ReceptorTest, RefracReceptorDrawsItsInputThenItsRefractoryKernel)
{
    // Replays one update at a time: the Bernoulli draw, then (except right
    // after a spike) the uniform draw of the refractory kernel.
    const float x = 0.7f;
    RandomTools::Init(2024);
    SpikingReceptorNewRefrac r;
    Drive(r, x, 3);
    RandomTools::Init(2024);
    // Long since the last spike: exp(-255 / 4) is practically 0, so the kernel does not hold back
    // the first update.
    unsigned t = 255;
    for (unsigned short c = 0; c < 3; ++c)
        for (unsigned short u = 0; u < 20; ++u)
        {
            float e = RandomTools::Flip(x) ? 1.0f : 0.0f;
            // Right after a spike no number is drawn, and drawing one here would put the replay
            // out of step. Elsewhere the draw is taken even if the input draw failed.
            float k = t == 0 ? -999.0f : (float)(-RandomTools::RandUnityDouble() * std::exp(-(double)t / 4.0));
            // Without an input spike the sum cannot exceed 0. With one at t = 1, the kernel is the
            // draw times -0.78, so a draw above about 0.64 suppresses the spike; from t = 3 on the
            // factor is below 0.5 and no longer can.
            bool spike = k + e > 0.5f;
            EXPECT_EQ(spike, r.GetActivity(c, u)) << "cycle " << c << " update " << u;
            t = spike ? 0 : t + 1;
        }
}

TEST_F(ReceptorTest, ReceptorsIgnoreTheThresholdParameter)
{
    SpikingReceptorRatePattern r;
    // The threshold is stored and can be read back, but the one in use stays 0.5. The sign
    // parameter 0 becomes -1, and the time constant is taken over as it is.
    r.SetParameters({{PARAMID_NEURON_THRESHOLD, 3.0f}, {PARAMID_NEURON_SIGN, 0.0f},
                     {PARAMID_NEURON_TIME_CONSTANT, 6.0f}});
    EXPECT_EQ(0.5f, r.GetThreshold());
    EXPECT_EQ(3.0f, r.GetParameter(PARAMID_NEURON_THRESHOLD));
    EXPECT_EQ(-1, r.GetSign());
    EXPECT_EQ(6.0f, r.GetMembraneTimeC());
    Drive(r, 1.0f);
    EXPECT_EQ(Range(1, 19, 2), SpikesOf(r, 0));
}

TEST_F(ReceptorTest, SharedSettingsRefuseValuesTheDialogRefuses)
{
    // A value that differs from the usual 20 shows that a refused call leaves the setting as it
    // was.
    ASSERT_TRUE(SpikingNNGlobals::SetUpdatesPerCycle(37));
    EXPECT_FALSE(SpikingNNGlobals::SetUpdatesPerCycle(0));
    EXPECT_FALSE(SpikingNNGlobals::SetUpdatesPerCycle(5001));
    EXPECT_EQ(37, SpikingNNGlobals::GetUpdatesPerCycle());
    EXPECT_TRUE(SpikingNNGlobals::SetUpdatesPerCycle(5000));
    ASSERT_TRUE(SpikingNNGlobals::SetOutputWindowLen(12));
    EXPECT_FALSE(SpikingNNGlobals::SetOutputWindowLen(0));
    EXPECT_FALSE(SpikingNNGlobals::SetOutputWindowLen(2501));
    EXPECT_EQ(12, SpikingNNGlobals::GetOutputWindowLen());
    // The spike window has its own length: it is still 20 with 5000 updates per cycle and an
    // output window of 12.
    EXPECT_EQ(20, SpikingNNGlobals::GetSpikeWindowLen());
}

} // namespace
