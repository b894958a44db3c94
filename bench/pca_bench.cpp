// Time of the principal-component projection at the size the object
// distinction experiment uses (16 pixels, 5 projections, a record of 300
// frames): one analysis (mean, covariance, Jacobi eigen-decomposition,
// ordering, new weights) of 10, 100 and 299 frames, one projection, and
// a whole epoch of 300 cycles in the experiment's pattern (an analysis at
// cycles 10, 20, ..., 290 and 299, a projection every cycle). The frames are
// camera rows of a few bright and dark patterns with noise, so that the
// covariance has several directions of variance.
#include <chrono>
#include <cstdio>
#include <vector>

#include "utils/pca/sangerrule.h"
#include "utils/randomtools.h"

namespace
{
typedef std::chrono::steady_clock Clock;

const unsigned char PIXELS = 16;
const unsigned char OUTPUTS = 5;
const unsigned short RECORD = 300;

std::vector<std::vector<unsigned char>> Frames(unsigned count)
{
    std::vector<std::vector<unsigned char>> frames(count, std::vector<unsigned char>(PIXELS));
    for (unsigned r = 0; r < count; ++r)
    {
        // An object of 3 to 7 pixels somewhere in the row, plus noise.
        const int width = 3 + RandomTools::RandInt16(5);
        const int left = RandomTools::RandInt16(PIXELS - width + 1);
        const int grey = r % 2 == 0 ? 40 : 220;
        for (int i = 0; i < PIXELS; ++i)
        {
            const int base = i >= left && i < left + width ? grey : 128;
            const int value = base + (int)RandomTools::RandFloat(10.0f);
            frames[r][i] = (unsigned char)(value < 0 ? 0 : (value > 255 ? 255 : value));
        }
    }
    return frames;
}

template <class F>
double MicrosecondsPerCall(F call, int repeats)
{
    const auto start = Clock::now();
    for (int k = 0; k < repeats; ++k)
        call();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / repeats;
}
} // namespace

int main()
{
    RandomTools::Init(1);
    const std::vector<std::vector<unsigned char>> frames = Frames(RECORD);
    SangerRule rule(PIXELS, OUTPUTS, RECORD);
    rule.InitialisationValues();
    for (unsigned short r = 0; r < RECORD; ++r)
        rule.SaveVisualData(frames[r].data(), r, 1);

    std::printf("Principal components of %u-pixel rows, %u projections\n", (unsigned)PIXELS, (unsigned)OUTPUTS);
    bool converged = true;
    for (unsigned short n : {10, 100, 299})
    {
        const double us = MicrosecondsPerCall(
            [&] {
                converged = rule.ApplyPCAnalytic(n) && converged;
                rule.SangerWeightComePCAnalytic();
            },
            2000);
        std::printf("  analysis of %3u frames: %8.1f us\n", (unsigned)n, us);
    }
    std::printf("  every decomposition converged: %s\n", converged ? "yes" : "no");
    volatile float sink = 0.0f;
    const double projection =
        MicrosecondsPerCall([&] { sink = sink + rule.ProjectionPC(frames[7].data(), 1)[0]; }, 200000);
    std::printf("  one projection:         %8.3f us\n", projection);

    const double epoch = MicrosecondsPerCall(
        [&] {
            for (unsigned short r = 0; r < RECORD; ++r)
            {
                rule.SaveVisualData(frames[r].data(), r, 1);
                if (r == 0)
                    rule.InitialisationValues();
                else if (r % 10 == 0 || r == RECORD - 1)
                {
                    rule.ApplyPCAnalytic(r);
                    rule.SangerWeightComePCAnalytic();
                }
                sink = sink + rule.ProjectionPC(frames[r].data(), 1)[0];
            }
        },
        50);
    std::printf("  epoch of %u cycles:     %8.1f us (%.1f us per cycle)\n", (unsigned)RECORD, epoch,
                epoch / RECORD);
    return 0;
}
