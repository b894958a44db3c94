#ifndef MORAVEL_NN_PICSIGMOID_BOARD_SNNBOARD_H
#define MORAVEL_NN_PICSIGMOID_BOARD_SNNBOARD_H

// The embedded sigmoid network of the robot's extension board: 2 integer
// neurons fed by each other, by 6 sensors and by a bias, one update per
// control cycle. Weights are 4-bit sign-magnitude values (-7 ... +7),
// activations and sensor values bytes (0 ... 255), and the transfer function
// a 256-entry table. This is the board's arithmetic, kept exactly, so that
// the workbench's emulation and the simulated board compute the same
// activations bit for bit.
//
// The board keeps its network in global variables; here they are the
// members of one SnnState, so that the workbench and a simulated board can
// each run their own. The members keep the board's names.
//
// Plain C++ without the GUI library: the simulated arena links it as well.

#include <cstdint>

typedef std::uint8_t snnUint8;
typedef std::int8_t snnInt8;
typedef std::uint16_t snnUint16;
typedef std::int16_t snnInt16;

enum
{
    SNN_NUM_NEURONS = 2,
    SNN_NUM_SENSORS = 6,
    // Per neuron: from neurons 0 and 1, from sensors 0 ... 5, the bias.
    SNN_NUM_WEIGHTS = SNN_NUM_NEURONS + SNN_NUM_SENSORS + 1,
    SNN_BIAS_WEIGHT = SNN_NUM_WEIGHTS - 1,
    // One byte per weight: byte 9n + k holds weight k of neuron n.
    SNN_GENOME_BUFFER_SIZE = SNN_NUM_NEURONS * SNN_NUM_WEIGHTS
};

struct SnnState
{
    // Weights of neuron n, each -7 ... +7: entries 0 and 1 from neurons 0
    // and 1, entries 2 ... 7 from sensors 0 ... 5, entry 8 the bias.
    snnInt8 snnConn[SNN_NUM_NEURONS][SNN_NUM_WEIGHTS];
    // Neuron activations.
    snnUint8 snnMemPot[SNN_NUM_NEURONS];
    snnUint8 snnSensor[SNN_NUM_SENSORS];
};

// Transfer table: entry b is the nearest integer to 255 / (1 + e^(-x/21)),
// x being b read as a two's-complement byte (entry 0 is 128, 127 is 254,
// 128 is 1, 255 is 124).
extern const snnUint8 snnSigmoid[256];

// Weights from an SNN_GENOME_BUFFER_SIZE-byte genome buffer: of each byte
// only bit 3 (set = negative) and the magnitude in bits 0 ... 2 count. The
// activations and sensor values are not touched.
void snn_build_nn(SnnState* state, const snnUint8* genomeBuffer);
// Activations and sensor values to 0.
void snn_init(SnnState* state);
// A neuron's new activation from its weighted sum: 255 above 4064, 0 below
// -4096, otherwise the table at the sum divided by 32 (toward zero).
snnUint8 snn_activation(snnInt16 sum);
// One step: both neurons from the old activations, then both replaced.
void snn_update(SnnState* state);

#endif
