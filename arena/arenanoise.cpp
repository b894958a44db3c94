#include "arena/arenanoise.h"

#include <cmath>

ArenaNoise::ArenaNoise(uint32_t seed) : mEngine(seed) {}

void ArenaNoise::Reseed(uint32_t seed)
{
    mEngine.seed(seed);
    mHaveSpare = false;
    mSpare = 0.0;
}

double ArenaNoise::Uniform()
{
    return (static_cast<double>(mEngine()) + 0.5) / 4294967296.0;
}

int ArenaNoise::UniformInt(int lo, int hi)
{
    if (hi <= lo)
        return lo;
    const double span = static_cast<double>(hi) - lo + 1.0;
    int v = lo + static_cast<int>(Uniform() * span);
    return v > hi ? hi : v;
}

double ArenaNoise::Gaussian()
{
    if (mHaveSpare)
    {
        mHaveSpare = false;
        return mSpare;
    }
    const double u1 = Uniform();
    const double u2 = Uniform();
    const double r = std::sqrt(-2.0 * std::log(u1));
    const double a = 6.28318530717958647692 * u2;
    mSpare = r * std::sin(a);
    mHaveSpare = true;
    return r * std::cos(a);
}
