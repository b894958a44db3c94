// The Laplace filter over a pixel row: interior outputs, the copied edges,
// custom kernels and rows too short for the kernel.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "utils/vision/laplacefilter.h"

namespace
{
// The row must hold GetSize() values, because Apply gets a bare pointer without a length. The
// outputs are copied into a vector for comparison.
std::vector<float> Filtered(LaplaceFilter& filter, const std::vector<float>& row)
{
    const float* out = filter.Apply(row.data());
    return std::vector<float>(out, out + filter.GetSize());
}

void ExpectNear(const std::vector<float>& expected, const std::vector<float>& actual)
{
    // The sizes must match before the loop indexes both vectors; a failed ASSERT leaves this
    // helper only, not the calling test.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-6) << "output " << i;
}
} // namespace

TEST(LaplaceFilterTest, DefaultKernel)
{
    struct Case
    {
        const char* what;
        std::vector<float> row;
        std::vector<float> expected;
    };
    // Each interior output is |x[i] - (x[i-1] + x[i+1]) / 2|. For the bright pixel that gives |1 -
    // 0| = 1 at index 2 and |0 - 0.5| = 0.5 at 1 and 3; output 0 then copies output 1.
    const Case cases[] = {
        {"a uniform row has no edges", {0.4f, 0.4f, 0.4f, 0.4f, 0.4f}, {0, 0, 0, 0, 0}},
        {"a bright pixel: 1 there, 0.5 beside it", {0, 0, 1, 0, 0, 0}, {0.5f, 0.5f, 1, 0.5f, 0, 0}},
        {"a dark pixel in a bright row, absolute values", {1, 1, 0, 1, 1}, {0.5f, 0.5f, 1, 0.5f, 0.5f}},
        {"a step", {0, 0, 0, 1, 1, 1}, {0, 0, 0.5f, 0.5f, 0, 0}},
        {"a ramp has no curvature", {0, 0.25f, 0.5f, 0.75f, 1}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LaplaceFilter filter((unsigned char)c.row.size(), 0, nullptr);
        // Dimension 0 with a null kernel selects the default kernel of three values.
        EXPECT_EQ(3, filter.GetDimension());
        ExpectNear(c.expected, Filtered(filter, c.row));
    }
}

TEST(LaplaceFilterTest, EdgesCopyTheNearestInteriorOutput)
{
    std::vector<float> row(64);
    for (int i = 0; i < 64; ++i)
        row[i] = (float)((i * 37) % 11) / 10.0f;
    LaplaceFilter filter(64, 3, nullptr);
    const std::vector<float> out = Filtered(filter, row);
    EXPECT_FLOAT_EQ(out[1], out[0]);
    EXPECT_FLOAT_EQ(out[62], out[63]);
    // Worked out: row[29] = 0.6, row[30] = 1.0 and row[31] = 0.3, so the output is |1.0 - 0.45| =
    // 0.55.
    EXPECT_NEAR(std::fabs(row[30] - (row[29] + row[31]) / 2), out[30], 1e-6);
}

TEST(LaplaceFilterTest, BytesAreScaledToUnitFirst)
{
    // 255 becomes 1.0, so the outputs are those of a float row with one bright pixel.
    const unsigned char pixels[5] = {0, 0, 255, 0, 0};
    LaplaceFilter filter(5, 0, nullptr);
    const float* out = filter.Apply(pixels);
    ExpectNear({0.5f, 0.5f, 1, 0.5f, 0.5f}, std::vector<float>(out, out + 5));
}

TEST(LaplaceFilterTest, ACustomFiveValueKernelCopiesTwoEdgeValuesOnEachSide)
{
    float* kernel = new float[5]{1, 0, 0, 0, -1};
    LaplaceFilter filter(7, 5, kernel);
    EXPECT_EQ(5, filter.GetDimension());
    // Interior outputs 2 ... 4: |x[i-2] - x[i+2]|.
    const std::vector<float> out = Filtered(filter, {0.1f, 0.2f, 0.3f, 0.9f, 0.5f, 0.6f, 0.0f});
    // |0.1 - 0.5| = 0.4, |0.2 - 0.6| = 0.4 and |0.3 - 0.0| = 0.3 are outputs 2, 3 and 4. Outputs 0
    // and 1 repeat output 2, and 5 and 6 repeat output 4.
    ExpectNear({0.4f, 0.4f, 0.4f, 0.4f, 0.3f, 0.3f, 0.3f}, out);
}

TEST(LaplaceFilterTest, ARowShorterThanTheKernelGivesZerosWithoutReadingPastIt)
{
    struct Case
    {
        unsigned char size;
        unsigned char dimension;
    };
    // Each size is below its kernel's dimension, so no interior output exists to copy to the
    // edges. Size 0 must give an empty result.
    const Case cases[] = {{2, 3}, {1, 3}, {4, 5}, {0, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (int)c.size << " pixels, kernel " << (int)c.dimension);
        float* kernel = c.dimension == 3 ? nullptr : new float[c.dimension]();
        LaplaceFilter filter(c.size, c.dimension, kernel);
        // Exactly the row's pixels: a read beyond them is caught by the address sanitizer.
        std::vector<float> row(c.size, 1.0f);
        ExpectNear(std::vector<float>(c.size, 0.0f), Filtered(filter, row));
    }
}
