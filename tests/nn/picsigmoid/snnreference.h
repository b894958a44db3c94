#ifndef MORAVEL_TESTS_NN_PICSIGMOID_SNNREFERENCE_H
#define MORAVEL_TESTS_NN_PICSIGMOID_SNNREFERENCE_H

#include <array>
#include <cmath>
#include <vector>

// A second computation of the board's sigmoid network, written for the
// tests from the description of the board rather than from its code: plain
// ints and doubles, the weights read straight from the genes (4 per weight:
// magnitude bits 1, 2, 4, then the sign), the transfer function evaluated
// from its formula instead of a table. The emulation must agree with it
// activation for activation.
class SnnReference
{
public:
    static constexpr int NEURONS = 2;
    static constexpr int SENSORS = 6;
    static constexpr int WEIGHTS = NEURONS + SENSORS + 1;

    explicit SnnReference(const std::vector<unsigned char>& genes)
    {
        for (int n = 0; n < NEURONS; ++n)
            for (int k = 0; k < WEIGHTS; ++k)
                mWeight[n][k] = WeightOfGenes(genes.data() + 4 * (WEIGHTS * n + k));
    }

    // The weight four genes stand for.
    static int WeightOfGenes(const unsigned char* g)
    {
        const int magnitude = (g[0] ? 1 : 0) + (g[1] ? 2 : 0) + (g[2] ? 4 : 0);
        return g[3] ? -magnitude : magnitude;
    }

    // 255 / (1 + e^(-x/21)) to the nearest integer (halves up).
    static int Sigmoid(int x) { return (int)std::floor(255.0 / (1.0 + std::exp(-x / 21.0)) + 0.5); }

    // A neuron's activation from its weighted sum.
    static int Activation(int sum)
    {
        if (sum > 4064)
            return 255;
        if (sum < -4096)
            return 0;
        return Sigmoid((int)std::trunc(sum / 32.0));
    }

    // One step with the sensor values 0 ... 255; returns the sums.
    std::array<int, NEURONS> Step(const std::array<int, SENSORS>& sensors)
    {
        std::array<int, NEURONS> sums{};
        std::array<int, NEURONS> next{};
        for (int n = 0; n < NEURONS; ++n)
        {
            int s = 0;
            for (int j = 0; j < NEURONS; ++j)
                s += mWeight[n][j] * mActivation[j];
            for (int k = 0; k < SENSORS; ++k)
                s += mWeight[n][NEURONS + k] * sensors[k];
            s += mWeight[n][WEIGHTS - 1] * -1; // the bias input is -1
            sums[n] = s;
            next[n] = Activation(s);
        }
        mActivation = next;
        return sums;
    }

    int GetActivation(int n) const { return mActivation[n]; }
    int GetWeight(int n, int k) const { return mWeight[n][k]; }

private:
    int mWeight[NEURONS][WEIGHTS] = {};
    std::array<int, NEURONS> mActivation{};
};

#endif
