// The principal-component projection: frames recorded from a known pair of
// directions give those directions as weights, in eigenvalue order; the mean
// frame projects to 0; projections are 0 (never NaN) before any analysis and
// along directions without variance; the record's end is kept.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "utils/pca/sangerrule.h"
#include "utils/randomtools.h"

namespace
{
const unsigned N = 16;

// +1 on the first half, -1 on the second; and +1, -1 alternating.
float Halves(unsigned i)
{
    return i < N / 2 ? 1.0f : -1.0f;
}
float Alternate(unsigned i)
{
    return i % 2 == 0 ? 1.0f : -1.0f;
}

// 128 + a x halves + b x alternate.
std::vector<unsigned char> Frame(int a, int b)
{
    std::vector<unsigned char> f(N);
    for (unsigned i = 0; i < N; ++i)
        f[i] = (unsigned char)(128 + a * Halves(i) + b * Alternate(i));
    return f;
}

// The four frames with a = +-40 and b = +-10, recorded in turn: their mean is 128.
const int A = 40, B = 10;
std::vector<std::vector<unsigned char>> FourFrames()
{
    return {Frame(A, B), Frame(-A, B), Frame(A, -B), Frame(-A, -B)};
}

void Record(SangerRule& rule, const std::vector<std::vector<unsigned char>>& frames)
{
    for (size_t r = 0; r < frames.size(); ++r)
        ASSERT_TRUE(rule.SaveVisualData(frames[r].data(), (unsigned short)r, 1));
}

void ExpectAllFiniteZero(const float* y, unsigned count)
{
    for (unsigned j = 0; j < count; ++j)
        EXPECT_EQ(0.0f, y[j]) << "output " << j;
}
} // namespace

TEST(SangerRule, ProjectionsAreZeroBeforeTheFirstAnalysis)
{
    RandomTools::Init(7);
    SangerRule rule(N, 5, 300);
    rule.InitialisationValues();
    for (float w : rule.GetWeights())
    {
        EXPECT_GE(w, -0.1f);
        EXPECT_LE(w, 0.1f);
    }
    EXPECT_NE(rule.GetWeights()[0], rule.GetWeights()[1]);
    const std::vector<unsigned char> frame = Frame(A, B);
    ExpectAllFiniteZero(rule.ProjectionPC(frame.data(), 1), 5);
    // Without a mean the standardised input is the pixel over 255 x 4.
    EXPECT_FLOAT_EQ((128 + A + B) / 1020.0f, rule.GetVisionStandardised()[0]);
}

TEST(SangerRule, TheLeadingDirectionsOfTheRecordBecomeTheWeights)
{
    SangerRule rule(N, 5, 300);
    rule.InitialisationValues();
    Record(rule, FourFrames());
    EXPECT_TRUE(rule.ApplyPCAnalytic(4));
    rule.SangerWeightComePCAnalytic();

    for (unsigned i = 0; i < N; ++i)
        EXPECT_FLOAT_EQ(128.0f, rule.GetMeanData()[i]);
    // Every centred frame has the norm 4 x sqrt(40^2 + 10^2).
    const float norm = 4.0f * std::sqrt((float)(A * A + B * B));
    EXPECT_NEAR(norm, rule.GetMaxNorm(), 1e-3);
    // Variance along each direction: (4 a / norm)^2.
    const std::vector<float>& values = rule.GetEigenValues();
    EXPECT_NEAR(16.0f * A * A / (norm * norm), values[0], 1e-5);
    EXPECT_NEAR(16.0f * B * B / (norm * norm), values[1], 1e-5);
    for (unsigned k = 2; k < N; ++k)
        EXPECT_NEAR(0.0f, values[k], 1e-6) << "eigenvalue " << k;
    for (unsigned k = 1; k < N; ++k)
        EXPECT_GE(values[k - 1], values[k]);

    // Weight row 0 is the largest eigenvalue's eigenvector (+-halves / 4), row 1 the next.
    const std::vector<float>& w = rule.GetWeights();
    const float sign0 = w[0] > 0 ? 1.0f : -1.0f, sign1 = w[N] > 0 ? 1.0f : -1.0f;
    for (unsigned i = 0; i < N; ++i)
    {
        EXPECT_NEAR(sign0 * Halves(i) / 4.0f, w[i], 1e-5);
        EXPECT_NEAR(sign1 * Alternate(i) / 4.0f, w[N + i], 1e-5);
        EXPECT_FLOAT_EQ(rule.GetEigenVectors()[i * N + 0], w[i]);
    }

    // The mean frame projects to 0 on every output.
    const std::vector<unsigned char> mean(N, 128);
    ExpectAllFiniteZero(rule.ProjectionPC(mean.data(), 1), 5);
    for (unsigned i = 0; i < N; ++i)
        EXPECT_EQ(0.0f, rule.GetVisionStandardised()[i]);

    // A recorded frame: y0 = (4 a / (255 x 4)) x 10 / eigenvalue 0; the
    // directions without variance give 0.
    const std::vector<unsigned char> frame = Frame(A, B);
    const float* y = rule.ProjectionPC(frame.data(), 1);
    EXPECT_NEAR(sign0 * (4.0f * A / 1020.0f) * 10.0f / values[0], y[0], 1e-4);
    EXPECT_NEAR(sign1 * (4.0f * B / 1020.0f) * 10.0f / values[0], y[1], 1e-4);
    ExpectAllFiniteZero(y + 2, 3);
    EXPECT_EQ(std::vector<float>(y, y + 5), rule.GetOutput());
}

TEST(SangerRule, ARecordWithoutVarianceProjectsToZeroNotNaN)
{
    SangerRule rule(N, 5, 300);
    rule.InitialisationValues();
    const std::vector<unsigned char> grey(N, 90);
    Record(rule, {grey, grey, grey});
    rule.ApplyPCAnalytic(3);
    rule.SangerWeightComePCAnalytic();
    for (float v : rule.GetEigenValues())
        EXPECT_EQ(0.0f, v);
    // A row of identical pixels standardises to zeros once the mean is that value.
    ExpectAllFiniteZero(rule.ProjectionPC(grey.data(), 1), 5);
    for (unsigned i = 0; i < N; ++i)
        EXPECT_EQ(0.0f, rule.GetVisionStandardised()[i]);
    // Another frame: still 0 on every output.
    const std::vector<unsigned char> frame = Frame(A, B);
    ExpectAllFiniteZero(rule.ProjectionPC(frame.data(), 1), 5);
}

TEST(SangerRule, PixelsAreSampledAtTheIntervalAndTheRecordEndIsKept)
{
    SangerRule rule(N, 2, 4);
    rule.InitialisationValues();
    const std::vector<std::vector<unsigned char>> frames = FourFrames();
    for (unsigned short r = 0; r < 4; ++r)
    {
        // Every second of 32 values is a pixel; the others would spoil the record.
        std::vector<unsigned char> wide(2 * N, 255);
        for (unsigned i = 0; i < N; ++i)
            wide[2 * i] = frames[r][i];
        ASSERT_TRUE(rule.SaveVisualData(wide.data(), r, 2));
    }
    const std::vector<unsigned char> other(2 * N, 0);
    EXPECT_FALSE(rule.SaveVisualData(other.data(), 4, 2));
    EXPECT_FALSE(rule.SaveVisualData(other.data(), 1000, 2));
    // More frames than recorded: the four there are.
    rule.ApplyPCAnalytic(1000);
    for (unsigned i = 0; i < N; ++i)
        EXPECT_FLOAT_EQ(128.0f, rule.GetMeanData()[i]);
    EXPECT_NEAR(0.941176f, rule.GetEigenValues()[0], 1e-5);

    // No frames: nothing changes.
    SangerRule fresh(N, 2, 4);
    fresh.InitialisationValues();
    EXPECT_TRUE(fresh.ApplyPCAnalytic(0));
    EXPECT_EQ(0.0f, fresh.GetEigenValues()[0]);
}

TEST(SangerRule, ARowIsSaturatedWhenEverySampledPixelIsAtLeast245)
{
    SangerRule rule(4, 1, 10);
    struct Case
    {
        std::vector<unsigned char> row;
        unsigned interval;
        bool state;
    };
    const Case cases[] = {
        {{245, 250, 255, 245}, 1, false},
        {{245, 250, 255, 244}, 1, true},
        {{0, 0, 0, 0}, 1, true},
        // Interval 2 samples 0, 2, 4, 6: the dark odd pixels do not count.
        {{250, 0, 250, 0, 250, 0, 250, 0}, 2, false},
        {{250, 0, 250, 0, 250, 0, 200, 0}, 2, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.state, rule.StateInput(c.row.data(), c.interval)) << ::testing::PrintToString(c.row);
}
