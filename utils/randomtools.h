#ifndef MORAVEL_UTILS_RANDOMTOOLS_H
#define MORAVEL_UTILS_RANDOMTOOLS_H

#include <cmath>

// Random numbers from one 15-bit generator (values r in 0 ... 32767).
// The state belongs to the calling thread: Init seeds only that thread's
// sequence, and a thread that never calls Init starts from the same fixed
// state at every program start, so runs are reproducible.
//
// The draws a spiking network makes for every neuron in every update are
// inline, so that the network's inner loop calls no function for them.
class RandomTools
{
public:
    static const int RAND_RANGE = 32767;

    static void Init(unsigned seed);
    // The calling thread's generator state, and putting it back: a sequence
    // continued from a saved state draws what it would have drawn.
    static unsigned long GetState() { return sState; }
    static void SetState(unsigned long state) { sState = state & 0xFFFFFFFFUL; }
    // The next raw value r of the calling thread's sequence: the linear
    // congruential generator of the C standard's example rand().
    static int Next()
    {
        sState = (sState * 1103515245UL + 12345UL) & 0xFFFFFFFFUL;
        return (int)((sState / 65536UL) % 32768UL);
    }

    // True when r <= trunc(p * 32767).
    static bool Flip(float p) { return Next() <= FlipLimit(p); }
    // The bound Flip(p) compares r with, for a p used for many draws:
    // Flip(p) is Next() <= FlipLimit(p). Not a number never wins (-1).
    static double FlipLimit(float p) { return std::isnan(p) ? -1.0 : std::trunc((double)p * RAND_RANGE); }
    // trunc((r / 32767) * (n - 1)): in 0 ... n - 1, n - 1 only for r = 32767.
    static unsigned short RandInt16(unsigned short n);
    // (r / 32767) * 2x - x: uniform in [-x, x].
    static float RandFloat(float x);
    // r / 32767, in [0, 1].
    static double RandUnityDouble() { return (double)Next() / RAND_RANGE; }
    static float RandUnityFloat();
    // Polar method over RandFloat(1).
    static float RandGaussian(float mean, float sd);

private:
    static inline thread_local unsigned long sState = 1;
};

#endif
