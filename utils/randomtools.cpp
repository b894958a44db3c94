/*
 * Shapes the raw draws of Next into integer, symmetric, unit and Gaussian values, each draw
 * advancing the calling thread's state.
 */
#include "utils/randomtools.h"

#include <cmath>

void RandomTools::Init(unsigned seed)
{
    sState = seed;
}

unsigned short RandomTools::RandInt16(unsigned short n)
{
    // Drawn before the test, so n = 0 also uses up one number of the sequence.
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
        // A zero s is redrawn, as it would break the logarithm and the division.
        s = u * u + v * v;
    } while (!(s > 0 && s <= 1));
    return mean + sd * v * std::sqrt(-2.0f * std::log(s) / s);
}
