#ifndef MORAVEL_TESTS_NN_PICSPIKING_PICREFERENCE_H
#define MORAVEL_TESTS_NN_PICSPIKING_PICREFERENCE_H

#include <algorithm>
#include <array>
#include <vector>

// A second computation of the board's spiking network, written for the
// tests from the description of the board rather than from its code: plain
// ints and bools, the wiring read straight from the genes (gene block of 41
// per neuron: sign, 8 neuron connections, 32 sensor connections), the spike
// patterns from sorting all byte values. The emulation must agree with it
// spike for spike.
class PicReference
{
public:
    static constexpr int NEURONS = 8;
    static constexpr int SENSORS = 32;
    static constexpr int UPDATES = 8;

    explicit PicReference(const std::vector<unsigned char>& genes)
    {
        for (int n = 0; n < NEURONS; ++n)
        {
            const unsigned char* block = genes.data() + 41 * n;
            mExcitatory[n] = block[0] != 0;
            for (int k = 0; k < NEURONS; ++k)
                mFromNeuron[n][k] = block[1 + k] != 0;
            for (int s = 0; s < SENSORS; ++s)
                mFromSensor[n][s] = block[9 + s] != 0;
        }
        std::array<int, 256> values;
        for (int v = 0; v < 256; ++v)
            values[v] = v;
        std::sort(values.begin(), values.end(), [](int a, int b) {
            const int ca = __builtin_popcount(a), cb = __builtin_popcount(b);
            return ca != cb ? ca < cb : a < b;
        });
        mPattern = values;
    }

    // The pattern of sensor value v: does it fire in update u?
    bool SensorFires(int value, int update) const { return (mPattern[value] >> (7 - update)) & 1; }

    // One cycle for the sensor values; returns, per update, which neurons
    // fired, and counts the spikes per neuron into `counts`.
    std::array<std::array<bool, NEURONS>, UPDATES> Cycle(const std::array<int, SENSORS>& sensorValues,
                                                        std::array<int, NEURONS>& counts)
    {
        std::array<std::array<bool, NEURONS>, UPDATES> fired{};
        counts.fill(0);
        for (int u = 0; u < UPDATES; ++u)
        {
            std::array<bool, NEURONS> now{};
            for (int n = 0; n < NEURONS; ++n)
            {
                if (mLast[n])
                    continue; // rests in the update after a spike
                int p = mPotential[n];
                for (int s = 0; s < SENSORS; ++s)
                    if (mFromSensor[n][s] && SensorFires(sensorValues[s], u))
                        ++p;
                int inhibition = 0;
                for (int k = 0; k < NEURONS; ++k)
                    if (mFromNeuron[n][k] && mLast[k])
                        (mExcitatory[k] ? p : inhibition) += 1;
                p = std::max(p - inhibition, 0);
                if (p >= 10)
                {
                    now[n] = true;
                    ++counts[n];
                    p = 0;
                }
                else if (p >= 2)
                {
                    p -= 2;
                }
                mPotential[n] = p;
            }
            mLast = now;
            fired[u] = now;
        }
        return fired;
    }

private:
    std::array<bool, NEURONS> mExcitatory{};
    bool mFromNeuron[NEURONS][NEURONS] = {};
    bool mFromSensor[NEURONS][SENSORS] = {};
    std::array<int, 256> mPattern{};
    std::array<int, NEURONS> mPotential{};
    std::array<bool, NEURONS> mLast{};
};

#endif
