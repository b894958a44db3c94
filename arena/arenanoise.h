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
    // Standard normal (Box-Muller; the second value of a pair is kept for the next call).
    double Gaussian();

private:
    std::mt19937 mEngine;
    bool mHaveSpare = false;
    double mSpare = 0.0;
};

#endif
