#ifndef MORAVEL_ARENA_ARENANOISE_H
#define MORAVEL_ARENA_ARENANOISE_H

#include <cstdint>
#include <random>

// The arena's only source of randomness: a std::mt19937 seeded from the
// command line. The distributions are computed here from the raw 32-bit
// outputs (not with the library's distribution classes), so a seed gives the
// same numbers on every platform.
class ArenaNoise
{
public:
    explicit ArenaNoise(uint32_t seed);

    // Restarts the sequence of `seed`.
    void Reseed(uint32_t seed);

    // Uniform in (0, 1).
    double Uniform();
    // Uniform integer in [lo, hi].
    int UniformInt(int lo, int hi);
    // Standard normal, by the ziggurat method (128 layers): one raw output
    // and a multiplication for 99 % of the values; the rest falls back on
    // the exact density test (exp, log), so the distribution is exact.
    double Gaussian();

private:
    double GaussianSlowPath(int32_t draw, int layer);

    std::mt19937 mEngine;
};

#endif
