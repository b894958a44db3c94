// The board's arithmetic itself: the spike-pattern table, the sensor
// lookup, the neuron dynamics and the buffer unpacking.
#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "nn/picspiking/board/pnnboard.h"

namespace
{
// A board at rest whose neuron 0 is fed by sensors 0 ... numSensors-1; all
// neurons excitatory, no neuron-to-neuron connections.
PnnState BoardWithSensorsOnNeuron0(int numSensors)
{
    // The braces zero the wiring, which the |= below relies on; pnn_init leaves the signs as they
    // are.
    PnnState state{};
    pnn_init(&state);
    state.pnnSigns = 0xFF;
    // Sensor 0 is the top bit of the word, so ten sensors give 0xFFC00000.
    for (int s = 0; s < numSensors; ++s)
        state.pnnConnS[0] |= 1u << (31 - s);
    return state;
}

// Writes spike patterns straight into the sensors, bypassing the table that turns a value into a
// pattern. 0xFF therefore means firing in every update.
void AllSensorsFire(PnnState& state, pnnUint8 pattern)
{
    for (int s = 0; s < PNN_NUM_SENSORS; ++s)
        state.pnnSensors[s] = pattern;
}
} // namespace

TEST(PnnBoard, TheSpikeTableOrdersAllBytesByBitCountThenValue)
{
    // Together with the order check below, this leaves just one possible table: all bytes occur
    // once, and each neighbouring pair is strictly ascending.
    std::vector<int> seen(256, 0);
    for (int i = 0; i < 256; ++i)
        ++seen[pnnTemporalSpikeSequence[i]];
    EXPECT_EQ(std::vector<int>(256, 1), seen) << "every byte value exactly once";
    for (int i = 1; i < 256; ++i)
    {
        const int a = pnnTemporalSpikeSequence[i - 1], b = pnnTemporalSpikeSequence[i];
        const int ca = pnn_count_bits_8((pnnUint8)a), cb = pnn_count_bits_8((pnnUint8)b);
        EXPECT_TRUE(ca < cb || (ca == cb && a < b)) << "entries " << i - 1 << " and " << i;
    }
    struct Case
    {
        int index;
        int pattern;
    };
    // The entries sit at the borders of the bit-count groups: one bit fills 1 to 8, two bits 9 to
    // 36, three bits start at 37. Four bits start at 93, and 0x78 is the 35th of them, hence entry
    // 127.
    const Case cases[] = {{0, 0x00}, {1, 0x01}, {2, 0x02}, {8, 0x80}, {9, 0x03}, {36, 0xC0}, {37, 0x07},
                          {127, 0x78}, {254, 0xFE}, {255, 0xFF}};
    for (const Case& c : cases)
        EXPECT_EQ(c.pattern, pnnTemporalSpikeSequence[c.index]) << "entry " << c.index;
}

TEST(PnnBoard, SensorValuesFireInTheUpdatesOfTheirPattern)
{
    struct Case
    {
        int value;
        unsigned char firingUpdates; // bit 7 = update 0
    };
    const Case cases[] = {{0, 0x00}, {1, 0x01}, {8, 0x80}, {255, 0xFF}, {127, 0x78}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // The other sensors keep the empty pattern, so comparing the whole word below also catches
        // a bit set for the wrong sensor.
        PnnState state{};
        state.pnnSensors[5] = pnnTemporalSpikeSequence[c.value];
        for (int u = 0; u < 8; ++u)
        {
            // The same state serves all eight updates, so the lookup must replace the previous
            // word; bits left from an earlier update would fail the comparison.
            pnn_compute_sensor_inst_value_lookup(&state, (pnnUint8)u);
            const bool fires = (c.firingUpdates >> (7 - u)) & 1;
            EXPECT_EQ(fires ? 1u << (31 - 5) : 0u, state.pnnSensorsInst) << "update " << u;
        }
    }
}

TEST(PnnBoard, BitCounts)
{
    EXPECT_EQ(0, pnn_count_bits_8(0));
    EXPECT_EQ(8, pnn_count_bits_8(0xFF));
    // 0x83 is 10000011, three bits spread over both ends of the byte.
    EXPECT_EQ(3, pnn_count_bits_8(0x83));
    EXPECT_EQ(0, pnn_count_bits_inputs(0));
    EXPECT_EQ(32, pnn_count_bits_inputs(0xFFFFFFFFu));
    EXPECT_EQ(2, pnn_count_bits_inputs(0x80000001u));
}

TEST(PnnBoard, NeuronDynamicsFromRest)
{
    struct Case
    {
        const char* what;
        int sensors;                 // sensors feeding neuron 0, all firing every update
        std::vector<int> potentials; // neuron 0's potential after updates 0, 1, ...
        int spikesInCycle;
    };
    // Input is added first. A potential of 10 or more fires and resets to 0; otherwise 2 leaks
    // away if at least 2 is there. Three sensors thus gain one per update until 7 + 3 = 10 fires
    // at update 7. With 32 sensors the excess over 10 is dropped, not kept for the next spike.
    const Case cases[] = {
        {"ten sensors reach 10 and fire at once", 10, {0, 0, 0, 0, 0, 0, 0, 0}, 4},
        {"five sensors climb 5, 8, 11 and fire at the third update", 5, {3, 6, 0, 0, 3, 6, 0, 0}, 2},
        {"one sensor: 1 stays, 2 leaks to 0", 1, {1, 0, 1, 0, 1, 0, 1, 0}, 0},
        {"two sensors stay at 0", 2, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"three sensors climb by one and fire at the last update", 3, {1, 2, 3, 4, 5, 6, 7, 0}, 1},
        {"all 32 sensors fire every second update", 32, {0, 0, 0, 0, 0, 0, 0, 0}, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PnnState state = BoardWithSensorsOnNeuron0(c.sensors);
        AllSensorsFire(state, 0xFF);
        // The updates are stepped one by one instead of through pnn_cycle, so that the potential
        // can be read in between; the counters are therefore cleared by hand.
        std::memset(state.pnnSpikeCounter, 0, sizeof state.pnnSpikeCounter);
        for (int u = 0; u < 8; ++u)
        {
            pnn_update(&state, (pnnUint8)u);
            EXPECT_EQ(c.potentials[u], state.pnnMemPot[0]) << "after update " << u;
        }
        EXPECT_EQ(c.spikesInCycle, state.pnnSpikeCounter[0]);
    }
}

TEST(PnnBoard, AFiringNeuronRestsInTheNextUpdate)
{
    PnnState state = BoardWithSensorsOnNeuron0(10);
    AllSensorsFire(state, 0xFF);
    pnn_cycle(&state);
    // It fires at updates 0, 2, 4 and 6: spikes alternate with rests.
    EXPECT_EQ(4, state.pnnSpikeCounter[0]);
    EXPECT_EQ(0x00, state.pnnSpikes) << "update 7 is a rest";
    // Update 7 was the rest, so the first update of a new cycle can fire again. The resting state
    // crosses the cycle border.
    pnn_update(&state, 0);
    EXPECT_EQ(0x80, state.pnnSpikes);
    pnn_update(&state, 1);
    EXPECT_EQ(0x00, state.pnnSpikes);
}

TEST(PnnBoard, SpikesOfOtherNeuronsCountOneUpdateLater)
{
    // In the first two cases neuron 1 keeps 4 - 2 = 2 after update 0. Update 1 then gives 2 + 4 +
    // 1 - 2 = 5 with excitation, or 2 + 4 - 1 - 2 = 3 with inhibition.
    struct Case
    {
        const char* what;
        pnnUint8 signs;
        int sensorsOnNeuron1;
        int expectedPotential; // neuron 1, after the update that follows neuron 0's spike
    };
    // Neuron 0 fires at update 0 (ten sensors); neuron 1 listens to it.
    const Case cases[] = {
        {"an excitatory spike adds one", 0xFF, 4, 4 - 2 + 4 + 1 - 2},
        {"an inhibitory spike takes one away", 0x7F, 4, 4 - 2 + 4 - 1 - 2},
        {"inhibition beyond the potential leaves 0, never less", 0x7F, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PnnState state = BoardWithSensorsOnNeuron0(10);
        state.pnnSigns = c.signs;
        // The top bit stands for neuron 0 as the source. With signs 0x7F, that neuron alone is
        // inhibitory.
        state.pnnConn[1] = 0x80;
        // Neuron 1 gets sensors from 10 upwards, separate from the ten that drive neuron 0.
        for (int s = 10; s < 10 + c.sensorsOnNeuron1; ++s)
            state.pnnConnS[1] |= 1u << (31 - s);
        AllSensorsFire(state, 0xFF);
        pnn_update(&state, 0);
        // Without this spike the expected potentials below would mean nothing, so the case stops
        // here if it is absent.
        ASSERT_EQ(0x80, state.pnnSpikes & 0x80);
        // Neuron 0's spike reaches neuron 1 only now.
        pnn_update(&state, 1);
        EXPECT_EQ(c.expectedPotential, state.pnnMemPot[1]);
    }
}

TEST(PnnBoard, InhibitionLargerThanExcitationAndPotentialGivesZero)
{
    PnnState state{};
    pnn_init(&state);
    state.pnnSigns = 0x00; // all inhibitory
    state.pnnConn[7] = 0x7E; // neuron 7 listens to neurons 1 ... 6
    // Writing the spikes directly stands in for a previous update. Neuron 7's own bit stays clear,
    // otherwise it would rest and skip the sum.
    state.pnnSpikes = 0x7E;  // which all fired in the last update
    state.pnnMemPot[7] = 3;
    state.pnnConnS[7] = 0x3; // sensors 30 and 31
    AllSensorsFire(state, 0xFF);
    // The sum is 3 + 2 - 6 = -1. In unsigned arithmetic an unclamped result would wrap to a large
    // number and look like a spike.
    pnn_update(&state, 0);
    EXPECT_EQ(0, state.pnnMemPot[7]) << "3 + 2 - 6 is below 0";
    EXPECT_EQ(0, state.pnnSpikes & 0x01);
}

TEST(PnnBoard, BuildingReadsTheBufferLittleEndianAndLeavesTheStateAlone)
{
    unsigned char buffer[PNN_GENOME_BUFFER_SIZE];
    // Steps of 7 give 41 different byte values, so a swapped or shifted byte cannot go unnoticed.
    for (int i = 0; i < PNN_GENOME_BUFFER_SIZE; ++i)
        buffer[i] = (unsigned char)(i * 7 + 1);
    PnnState state{};
    // Nonzero potential, spikes and counter are planted first, to show that rewiring does not
    // reset a running board.
    state.pnnMemPot[3] = 6;
    state.pnnSpikes = 0x12;
    state.pnnSpikeCounter[2] = 3;
    pnn_build_nn(&state, buffer);
    EXPECT_EQ(buffer[0], state.pnnSigns);
    for (int n = 0; n < 8; ++n)
    {
        const unsigned char* b = buffer + 1 + 5 * n;
        EXPECT_EQ(b[0], state.pnnConn[n]);
        // The casts come before the shifts because a byte promoted to int could overflow when
        // shifted by 24.
        EXPECT_EQ((pnnInput)b[1] | (pnnInput)b[2] << 8 | (pnnInput)b[3] << 16 | (pnnInput)b[4] << 24,
                  state.pnnConnS[n]);
    }
    EXPECT_EQ(6, state.pnnMemPot[3]);
    EXPECT_EQ(0x12, state.pnnSpikes);
    EXPECT_EQ(3, state.pnnSpikeCounter[2]);

    // The opposite split: pnn_init clears the running state and keeps what pnn_build_nn loaded.
    pnn_init(&state);
    EXPECT_EQ(0, state.pnnMemPot[3]);
    EXPECT_EQ(0, state.pnnSpikes);
    EXPECT_EQ(0, state.pnnSpikeCounter[2]);
    EXPECT_EQ(buffer[0], state.pnnSigns) << "init keeps the wiring";
}
