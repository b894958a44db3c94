/*
 * Checks the random functions against the raw values of Next. Init with the same seed restarts the
 * sequence, so a test can record raw values, seed again and predict each derived result; this
 * works because each compared function takes exactly one raw value per call. Further tests cover
 * edge arguments, statistics and the separate state of each thread.
 */
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "utils/randomtools.h"

// Each function is checked against its rule by replaying the same sequence
// of raw values r.
TEST(RandomToolsTest, FunctionsFollowTheirArithmetic)
{
    const unsigned seed = 12345;
    const int draws = 20000;
    std::vector<int> r(draws);
    RandomTools::Init(seed);
    for (int i = 0; i < draws; ++i)
    {
        r[i] = RandomTools::Next();
        ASSERT_GE(r[i], 0);
        ASSERT_LE(r[i], 32767);
    }

    RandomTools::Init(seed);
    // Half of 32767 is 16383.5, so the raw values 0 to 16383 give true, exactly half of the 32768
    // possible ones.
    for (int i = 0; i < draws; ++i)
        ASSERT_EQ(RandomTools::Flip(0.5f), r[i] <= 16383) << i;
    RandomTools::Init(seed);
    // The comparison includes equality, so even probability 0 gives true for a raw value of 0.
    for (int i = 0; i < draws; ++i)
        ASSERT_EQ(RandomTools::Flip(0.0f), r[i] == 0) << i;
    RandomTools::Init(seed);
    for (int i = 0; i < draws; ++i)
        ASSERT_TRUE(RandomTools::Flip(1.0f));
    RandomTools::Init(seed);
    // The scaled value is truncated, so with a range of 2 the result 1 needs the largest raw
    // value, 32767.
    for (int i = 0; i < draws; ++i)
        ASSERT_EQ(RandomTools::RandInt16(2), r[i] == 32767 ? 1 : 0) << i;
    RandomTools::Init(seed);
    for (int i = 0; i < draws; ++i)
        ASSERT_EQ(RandomTools::RandInt16(60), (unsigned short)((r[i] / 32767.0) * 59)) << i;
    RandomTools::Init(seed);
    // Raw 0 maps to -2 and raw 32767 to 2, both ends included.
    for (int i = 0; i < draws; ++i)
        ASSERT_FLOAT_EQ(RandomTools::RandFloat(2.0f), (float)(r[i] / 32767.0 * 4.0 - 2.0)) << i;
    RandomTools::Init(seed);
    for (int i = 0; i < draws; ++i)
        ASSERT_DOUBLE_EQ(RandomTools::RandUnityDouble(), r[i] / 32767.0) << i;
}

TEST(RandomToolsTest, EdgeValues)
{
    RandomTools::Init(7);
    for (int i = 0; i < 5000; ++i)
    {
        EXPECT_EQ(0, RandomTools::RandInt16(1));
        EXPECT_EQ(0, RandomTools::RandInt16(0)); // no wrap-around for an empty range
        EXPECT_EQ(0.0f, RandomTools::RandFloat(0));
        float f = RandomTools::RandFloat(1);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
        float u = RandomTools::RandUnityFloat();
        EXPECT_GE(u, 0.0f);
        EXPECT_LE(u, 1.0f);
    }
    // Comparisons with NaN are false, so the flip is too.
    EXPECT_FALSE(RandomTools::Flip(std::nanf("")));
}

TEST(RandomToolsTest, FlipHalfIsFair)
{
    RandomTools::Init(99);
    int heads = 0;
    const int n = 40000;
    for (int i = 0; i < n; ++i)
        heads += RandomTools::Flip(0.5f);
    // The standard error is 0.5 / sqrt(40000) = 0.0025, so the tolerance is four of them.
    EXPECT_NEAR(0.5, (double)heads / n, 0.01);
}

TEST(RandomToolsTest, GaussianHasItsMeanAndDeviation)
{
    RandomTools::Init(3);
    const int n = 40000;
    double sum = 0, sq = 0;
    for (int i = 0; i < n; ++i)
    {
        double g = RandomTools::RandGaussian(5.0f, 2.0f);
        ASSERT_TRUE(std::isfinite(g));
        sum += g;
        sq += g * g;
    }
    double mean = sum / n;
    // Variance as the mean of the squares minus the square of the mean.
    double sd = std::sqrt(sq / n - mean * mean);
    EXPECT_NEAR(5.0, mean, 0.05);
    EXPECT_NEAR(2.0, sd, 0.05);
}

TEST(RandomToolsTest, StateBelongsToTheCallingThread)
{
    auto firstValues = [] {
        std::vector<int> v;
        for (int i = 0; i < 10; ++i)
            v.push_back(RandomTools::Next());
        return v;
    };
    std::vector<int> a, b, seeded, afterOther;
    // Two threads that never seed start from the same default state.
    std::thread t1([&] { a = firstValues(); });
    t1.join();
    std::thread t2([&] { b = firstValues(); });
    t2.join();
    EXPECT_EQ(a, b);

    // Seeding one thread does not move another thread's sequence.
    RandomTools::Init(42);
    std::vector<int> expected = firstValues();
    // Back to the start of the sequence: the other thread's seeding and ten draws must not move it
    // before `afterOther` is read.
    RandomTools::Init(42);
    std::thread t3([&] {
        RandomTools::Init(1000);
        seeded = firstValues();
    });
    t3.join();
    afterOther = firstValues();
    EXPECT_EQ(expected, afterOther);
    // A different result shows that the other thread did use its own seed.
    EXPECT_NE(expected, seeded);
}
