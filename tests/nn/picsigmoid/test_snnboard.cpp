// The board's sigmoid arithmetic itself: the transfer table, the weight
// decoding, the weighted sums and their limits, and the update order.
#include <cstring>

#include <gtest/gtest.h>

#include "nn/picsigmoid/board/snnboard.h"
#include "snnreference.h"

namespace
{
// A board at rest with all weights 0.
SnnState RestingBoard()
{
    // The braces are what clears the weights. snn_init resets the activations and sensors but
    // leaves the weights alone, so without them the weights would be indeterminate.
    SnnState state{};
    snn_init(&state);
    return state;
}
} // namespace

TEST(SnnBoard, TheTransferTableIsTheRoundedSigmoidOfTheSignedByte)
{
    for (int b = 0; b < 256; ++b)
    {
        // The table is indexed by the byte's bit pattern: entries 128 to 255 stand for -128 to -1,
        // so entry 255 is the sigmoid of -1.
        const int x = b < 128 ? b : b - 256;
        EXPECT_EQ(SnnReference::Sigmoid(x), snnSigmoid[b]) << "entry " << b;
    }
    struct Case
    {
        int index;
        int value;
    };
    // Fixed values at zero and at the ends of the signed range, independent of the reference
    // formula. The ends give 254 and 1, so the table itself holds neither 255 nor 0.
    const Case cases[] = {{0, 128}, {127, 254}, {128, 1}, {255, 124}};
    for (const Case& c : cases)
        EXPECT_EQ(c.value, snnSigmoid[c.index]) << "entry " << c.index;
}

TEST(SnnBoard, BufferBytesDecodeAsFourBitSignMagnitude)
{
    struct Case
    {
        unsigned char byte;
        int weight;
    };
    // Bits 0 to 2 are the magnitude and bit 3 the sign; the upper four bits are ignored. 0xF3 is
    // therefore 3, 0x80 is 0, and 0xFE is binary 1110 in its low half, which gives -6.
    const Case cases[] = {{0x00, 0},  {0x07, 7},  {0x0F, -7}, {0x08, 0},  {0xF3, 3},
                          {0x0D, -5}, {0x09, -1}, {0x01, 1},  {0x80, 0},  {0xFE, -6}};
    for (const Case& c : cases)
    {
        // Each case in every one of the 18 positions, the others 0.
        for (int position = 0; position < SNN_GENOME_BUFFER_SIZE; ++position)
        {
            unsigned char buffer[SNN_GENOME_BUFFER_SIZE] = {};
            buffer[position] = c.byte;
            SnnState state{};
            snn_build_nn(&state, buffer);
            for (int n = 0; n < SNN_NUM_NEURONS; ++n)
                for (int k = 0; k < SNN_NUM_WEIGHTS; ++k)
                    ASSERT_EQ(SNN_NUM_WEIGHTS * n + k == position ? c.weight : 0, state.snnConn[n][k])
                        << "byte " << std::hex << (int)c.byte << std::dec << " at " << position;
        }
    }
}

TEST(SnnBoard, ActivationOfASum)
{
    struct Case
    {
        int sum;
        int activation;
    };
    // The sum is divided by 32 and cut towards zero, so -31 to 31 share the value 128, while -32
    // and -33 both use the entry for -1. 4064 / 32 = 127 and -4096 / 32 = -128 are the last table
    // entries; one step beyond either, the result jumps to 255 or 0.
    const Case cases[] = {
        {0, 128},       {31, 128},      {32, snnSigmoid[1]}, {1785, snnSigmoid[55]},
        {-31, 128},     {-32, 124},     {-33, 124},          {-64, snnSigmoid[254]},
        {4064, 254},    {4065, 255},    {14287, 255},        {-4096, 1},
        {-4097, 0},     {-14287, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.activation, snn_activation((snnInt16)c.sum)) << "sum " << c.sum;
        EXPECT_EQ(SnnReference::Activation(c.sum), snn_activation((snnInt16)c.sum)) << "sum " << c.sum;
    }
    // Every sum the board can reach.
    for (int sum = -14287; sum <= 14287; ++sum)
        ASSERT_EQ(SnnReference::Activation(sum), snn_activation((snnInt16)sum)) << "sum " << sum;
}

TEST(SnnBoard, AnUpdateWeighsSensorsNeuronsAndTheBias)
{
    struct Case
    {
        const char* what;
        int weights[SNN_NUM_WEIGHTS]; // of neuron 0
        int oldActivations[SNN_NUM_NEURONS];
        int sensors[SNN_NUM_SENSORS];
        int sum;
    };
    // Weights are listed as two neurons, six sensors, then the bias. In the mixed row the sum is
    // 48, which is cut to 1 after the division by 32 and so picks table entry 1.
    const Case cases[] = {
        {"all weights 0", {0, 0, 0, 0, 0, 0, 0, 0, 0}, {200, 100}, {255, 255, 255, 255, 255, 255}, 0},
        {"sensor 0 at 255 with +7", {0, 0, 7, 0, 0, 0, 0, 0, 0}, {0, 0}, {255, 0, 0, 0, 0, 0}, 1785},
        {"the bias input is -1", {0, 0, 0, 0, 0, 0, 0, 0, 7}, {0, 0}, {0, 0, 0, 0, 0, 0}, -7},
        {"a negative bias weight adds", {0, 0, 0, 0, 0, 0, 0, 0, -5}, {0, 0}, {0, 0, 0, 0, 0, 0}, 5},
        {"neurons count with their old activations", {3, -2, 0, 0, 0, 0, 0, 0, 0}, {100, 50}, {0, 0, 0, 0, 0, 0},
         300 - 100},
        {"every input at its largest", {7, 7, 7, 7, 7, 7, 7, 7, -7}, {255, 255}, {255, 255, 255, 255, 255, 255},
         8 * 7 * 255 + 7},
        {"every input against", {-7, -7, -7, -7, -7, -7, -7, -7, 7}, {255, 255}, {255, 255, 255, 255, 255, 255},
         -8 * 7 * 255 - 7},
        {"mixed", {1, 0, -3, 2, 0, 5, -1, 4, 2}, {10, 0}, {1, 2, 3, 4, 5, 6}, 10 - 3 + 4 + 20 - 5 + 24 - 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh board for each case, since snn_update overwrites the activations and would carry
        // them into the next one.
        SnnState state = RestingBoard();
        // The weights are written directly, bypassing the buffer, so this test does not depend on
        // the decoding.
        for (int k = 0; k < SNN_NUM_WEIGHTS; ++k)
            state.snnConn[0][k] = (snnInt8)c.weights[k];
        for (int j = 0; j < SNN_NUM_NEURONS; ++j)
            state.snnMemPot[j] = (snnUint8)c.oldActivations[j];
        for (int s = 0; s < SNN_NUM_SENSORS; ++s)
            state.snnSensor[s] = (snnUint8)c.sensors[s];
        snn_update(&state);
        EXPECT_EQ(SnnReference::Activation(c.sum), state.snnMemPot[0]) << "sum " << c.sum;
        // Neuron 1 has no weights at all: 128 whatever its inputs.
        EXPECT_EQ(128, state.snnMemPot[1]);
    }
}

TEST(SnnBoard, BothNeuronsSeeTheOldActivations)
{
    // Each neuron hears only the other, +7: from 0 and 200 the new values are
    // sigmoid(0) for neuron 1 and sigmoid(7 * 200 / 32) for neuron 0.
    SnnState state = RestingBoard();
    state.snnConn[0][1] = 7;
    state.snnConn[1][0] = 7;
    state.snnMemPot[0] = 0;
    state.snnMemPot[1] = 200;
    snn_update(&state);
    // 1400 / 32 is cut to 43, whose sigmoid is 226. Neuron 1 must still work with neuron 0's old
    // 0; with the new 226 it would reach 232 instead of 128.
    EXPECT_EQ(SnnReference::Activation(1400), state.snnMemPot[0]);
    EXPECT_EQ(128, state.snnMemPot[1]) << "neuron 0's new value must not be seen yet";
    snn_update(&state);
    EXPECT_EQ(SnnReference::Activation(7 * 128), state.snnMemPot[0]);
    // The second update swaps in the first one's results: neuron 1 now hears 226, sum 1582, and
    // neuron 0 hears 128, sum 896.
    EXPECT_EQ(SnnReference::Activation(7 * SnnReference::Activation(1400)), state.snnMemPot[1]);
}

TEST(SnnBoard, BuildingChangesOnlyTheWeightsAndInitOnlyTheActivationsAndSensors)
{
    unsigned char buffer[SNN_GENOME_BUFFER_SIZE];
    // Gives 18 different bytes from 3 to 88, some with bits above the low four set.
    for (int i = 0; i < SNN_GENOME_BUFFER_SIZE; ++i)
        buffer[i] = (unsigned char)(i * 5 + 3);
    SnnState state{};
    // Marker values that building must leave alone and that init must then clear.
    state.snnMemPot[1] = 77;
    state.snnSensor[4] = 12;
    snn_build_nn(&state, buffer);
    EXPECT_EQ(77, state.snnMemPot[1]);
    EXPECT_EQ(12, state.snnSensor[4]);

    snn_init(&state);
    EXPECT_EQ(0, state.snnMemPot[1]);
    EXPECT_EQ(0, state.snnSensor[4]);
    // Byte 17 is 88 = 0x58: sign set, magnitude 0.
    EXPECT_EQ(0, state.snnConn[1][8]);
    // Byte 2 is 13 = 0x0D: -5, kept by init.
    EXPECT_EQ(-5, state.snnConn[0][2]) << "init keeps the weights";
}
