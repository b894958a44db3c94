/*
 * Computes a two-neuron network in integer arithmetic on an SnnState that the caller owns.
 * snn_build_nn fills only the weights and snn_init only the activations and sensor values, so the
 * two can run in either order, but every field must be set before snn_update reads it. snn_update
 * forms each neuron's weighted sum and turns it into a byte through snn_activation and the table
 * snnSigmoid.
 */
#include "nn/picsigmoid/board/snnboard.h"

#include <cstring>

// Entries 0 ... 127 for x = 0 ... 127, entries 128 ... 255 for x = -128 ... -1.
const snnUint8 snnSigmoid[256] = {
    128, 131, 134, 137, 140, 143, 146, 149, 151, 154, 157, 160, 163, 166, 168, 171,
    174, 176, 179, 182, 184, 186, 189, 191, 193, 196, 198, 200, 202, 204, 206, 208,
    209, 211, 213, 214, 216, 218, 219, 221, 222, 223, 225, 226, 227, 228, 229, 230,
    231, 232, 233, 234, 235, 236, 237, 238, 238, 239, 240, 241, 241, 242, 242, 243,
    243, 244, 244, 245, 245, 246, 246, 247, 247, 247, 248, 248, 248, 249, 249, 249,
    249, 250, 250, 250, 250, 251, 251, 251, 251, 251, 252, 252, 252, 252, 252, 252,
    252, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 253, 254, 254, 254, 254,
    254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 5, 5, 5,
    6, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 10, 10, 11, 11,
    12, 12, 13, 13, 14, 14, 15, 16, 17, 17, 18, 19, 20, 21, 22, 23,
    24, 25, 26, 27, 28, 29, 30, 32, 33, 34, 36, 37, 39, 41, 42, 44,
    46, 47, 49, 51, 53, 55, 57, 59, 62, 64, 66, 69, 71, 73, 76, 79,
    81, 84, 87, 89, 92, 95, 98, 101, 104, 106, 109, 112, 115, 118, 121, 124,
};

void snn_build_nn(SnnState* state, const snnUint8* genomeBuffer)
{
    for (snnUint8 n = 0; n < SNN_NUM_NEURONS; ++n)
    {
        for (snnUint8 k = 0; k < SNN_NUM_WEIGHTS; ++k)
        {
            const snnUint8 b = genomeBuffer[SNN_NUM_WEIGHTS * n + k];
            const snnInt8 magnitude = (snnInt8)(b & 7);
            // Byte 11 has bit 3 set and magnitude 3, so it gives -3; byte 8 gives plain 0.
            state->snnConn[n][k] = (b & 8) ? (snnInt8)-magnitude : magnitude;
        }
    }
}

void snn_init(SnnState* state)
{
    std::memset(state->snnMemPot, 0, sizeof state->snnMemPot);
    std::memset(state->snnSensor, 0, sizeof state->snnSensor);
}

snnUint8 snn_activation(snnInt16 sum)
{
    // The two limits keep the quotient below within -128 ... 127, so it fits a signed byte: 4064 /
    // 32 = 127 and -4096 / 32 = -128.
    if (sum > 4064)
        return 255;
    if (sum < -4096)
        return 0;
    // Division truncates toward zero: -33 gives -1, not -2.
    const snnInt8 q = (snnInt8)(sum / 32);
    // The cast moves negative quotients to the table's upper half: sum -33 gives q = -1, index 255
    // and activation 124.
    return snnSigmoid[(snnUint8)q];
}

void snn_update(SnnState* state)
{
    snnUint8 next[SNN_NUM_NEURONS];
    for (snnUint8 n = 0; n < SNN_NUM_NEURONS; ++n)
    {
        const snnInt8* w = state->snnConn[n];
        snnInt16 s = 0;
        // With weights of at most 7 in magnitude the sum stays within 8 * 7 * 255 + 7 = 14287, so
        // 16 bits hold it.
        for (snnUint8 j = 0; j < SNN_NUM_NEURONS; ++j)
            s = (snnInt16)(s + w[j] * state->snnMemPot[j]);
        for (snnUint8 k = 0; k < SNN_NUM_SENSORS; ++k)
            s = (snnInt16)(s + w[SNN_NUM_NEURONS + k] * state->snnSensor[k]);
        // The bias input is -1 in the units of the other inputs.
        s = (snnInt16)(s - w[SNN_BIAS_WEIGHT]);
        next[n] = snn_activation(s);
    }
    // Both neurons saw the old activations; only now are they replaced.
    std::memcpy(state->snnMemPot, next, sizeof next);
}
