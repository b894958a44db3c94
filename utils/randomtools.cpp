#include "utils/randomtools.h"

#include <cmath>

namespace
{
// The linear congruential generator of the C standard's example rand(),
// one state per thread.
const unsigned long DEFAULT_STATE = 1;
thread_local unsigned long tState = DEFAULT_STATE;
}

void RandomTools::Init(unsigned seed)
{
    tState = seed;
}

int RandomTools::Next()
{
    tState = (tState * 1103515245UL + 12345UL) & 0xFFFFFFFFUL;
    return (int)((tState / 65536UL) % 32768UL);
}

bool RandomTools::Flip(float p)
{
    // NaN never wins; the comparison below then uses -1.
    double limit = std::isnan(p) ? -1.0 : std::trunc((double)p * RAND_RANGE);
    return Next() <= limit;
}

unsigned short RandomTools::RandInt16(unsigned short n)
{
    int r = Next();
    if (n == 0)
        return 0;
    return (unsigned short)(((double)r / RAND_RANGE) * (double)(n - 1));
}

float RandomTools::RandFloat(float x)
{
    int r = Next();
    return (float)(((double)r / RAND_RANGE) * 2.0 * x - x);
}

double RandomTools::RandUnityDouble()
{
    return (double)Next() / RAND_RANGE;
}

float RandomTools::RandUnityFloat()
{
    return (float)Next() / (float)RAND_RANGE;
}

float RandomTools::RandGaussian(float mean, float sd)
{
    float u, v, s;
    do
    {
        u = RandFloat(1);
        v = RandFloat(1);
        s = u * u + v * v;
    } while (!(s > 0 && s <= 1));
    return mean + sd * v * std::sqrt(-2.0f * std::log(s) / s);
}
