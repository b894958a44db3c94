#ifndef MORAVEL_NN_PICSPIKING_BOARD_PNNBOARD_H
#define MORAVEL_NN_PICSPIKING_BOARD_PNNBOARD_H

// The embedded spiking network of the robot's extension board: 8 integer
// neurons fed by 32 on/off sensors, 8 updates per control cycle. This is the
// board's arithmetic, kept exactly (8-, 16- and 32-bit unsigned integers,
// wrapping as the microcontroller wraps), so that the workbench's emulation
// and the simulated board compute the same spikes bit for bit.
//
// The board keeps its network in global variables; here they are the
// members of one PnnState, so that the workbench and a simulated board can
// each run their own. The members keep the board's names.
//
// Bit order: in every 8-bit neuron mask neuron 0 is 0x80 and neuron 7 0x01;
// in every 32-bit sensor mask sensor 0 is bit 31 and sensor 31 bit 0.
//
// Plain C++ without the GUI library: the simulated arena links it as well.

#include <cstdint>

typedef std::uint8_t pnnUint8;
typedef std::int8_t pnnInt8;
typedef std::uint16_t pnnUint16;
typedef std::uint32_t pnnUint32;
// One bit per sensor.
typedef pnnUint32 pnnInput;

enum
{
    PNN_NUM_NEURONS = 8,
    PNN_NUM_SENSORS = 32,
    PNN_UPDATES_PER_CYCLE = 8,
    // The genome buffer: the sign byte, then per neuron its neuron mask and
    // its sensor mask (least significant byte first).
    PNN_GENOME_BUFFER_SIZE = 1 + PNN_NUM_NEURONS * 5
};

struct PnnState
{
    // Sign of each neuron: bit set = excitatory, clear = inhibitory.
    pnnUint8 pnnSigns;
    // For neuron n, the mask of the neurons that feed it.
    pnnUint8 pnnConn[PNN_NUM_NEURONS];
    // For neuron n, the mask of the sensors that feed it.
    pnnInput pnnConnS[PNN_NUM_NEURONS];
    pnnUint8 pnnMemPot[PNN_NUM_NEURONS];
    // The neurons that fired in the last update.
    pnnUint8 pnnSpikes;
    // Each sensor's spike pattern for the current cycle (bit 7 = update 0).
    pnnUint8 pnnSensors[PNN_NUM_SENSORS];
    // The sensors that fire in the current update.
    pnnInput pnnSensorsInst;
    // Spikes of each neuron since the last reset.
    pnnUint8 pnnSpikeCounter[PNN_NUM_NEURONS];
};

// Sensor value to spike pattern: all byte values ordered by their number of
// one bits and, among equal counts, by value, so a larger sensor value fires
// in more updates.
extern const pnnUint8 pnnTemporalSpikeSequence[256];

// Wiring from a PNN_GENOME_BUFFER_SIZE-byte genome buffer; the dynamic
// state is not touched.
void pnn_build_nn(PnnState* state, const pnnUint8* genomeBuffer);
// Potentials, spike counters, spikes and sensor patterns to 0.
void pnn_init(PnnState* state);
// pnnSensorsInst from bit (7 - update) of every sensor's pattern.
void pnn_compute_sensor_inst_value_lookup(PnnState* state, pnnUint8 update);
pnnUint8 pnn_count_bits_8(pnnUint8 a);
pnnUint8 pnn_count_bits_inputs(pnnInput a);
// One update of all neurons from the previous update's spikes.
void pnn_update(PnnState* state, pnnUint8 update);
// Spike counters to 0, then updates 0 ... 7.
void pnn_cycle(PnnState* state);

#endif
