#ifndef MORAVEL_UTILS_RANDOMTOOLS_H
#define MORAVEL_UTILS_RANDOMTOOLS_H

// Random numbers from one 15-bit generator (values r in 0 ... 32767).
// The state belongs to the calling thread: Init seeds only that thread's
// sequence, and a thread that never calls Init starts from the same fixed
// state at every program start, so runs are reproducible.
class RandomTools
{
public:
    static const int RAND_RANGE = 32767;

    static void Init(unsigned seed);
    // The next raw value r of the calling thread's sequence.
    static int Next();

    // True when r <= trunc(p * 32767).
    static bool Flip(float p);
    // trunc((r / 32767) * (n - 1)): in 0 ... n - 1, n - 1 only for r = 32767.
    static unsigned short RandInt16(unsigned short n);
    // (r / 32767) * 2x - x: uniform in [-x, x].
    static float RandFloat(float x);
    // r / 32767, in [0, 1].
    static double RandUnityDouble();
    static float RandUnityFloat();
    // Polar method over RandFloat(1).
    static float RandGaussian(float mean, float sd);
};

#endif
