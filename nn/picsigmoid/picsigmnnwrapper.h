#ifndef MORAVEL_NN_PICSIGMOID_PICSIGMNNWRAPPER_H
#define MORAVEL_NN_PICSIGMOID_PICSIGMNNWRAPPER_H

#include "nn/picsigmoid/board/snnboard.h"

// One emulated board sigmoid network: the state the board keeps in its
// globals, behind operations that forward to the board code (snn_*). Each
// PicSigmNN owns one, so two networks never share activations or weights.
// Indices beyond the 2 neurons, 6 sensors or 9 weights are ignored (reads
// give 0).
class PicSigmNNWrapper
{
public:
    PicSigmNNWrapper();

    // Weights from an 18-byte genome buffer (snn_build_nn).
    void BuildNN(const unsigned char* genomeBuffer);
    // Activations and sensor values to 0 (snn_init).
    void Init();
    // One step of both neurons (snn_update).
    void Update();
    void SetSensorValue(unsigned char sensor, unsigned char value);
    unsigned char GetSensorValue(unsigned char sensor) const;
    unsigned char GetMemPot(unsigned char neuron) const;
    // Weight `input` of neuron `neuron`: inputs 0 and 1 are the neurons,
    // 2 ... 7 the sensors, 8 the bias.
    signed char GetConn(unsigned char neuron, unsigned char input) const;

    static unsigned char GetNeuronNum() { return SNN_NUM_NEURONS; }
    static unsigned char GetSensorNum() { return SNN_NUM_SENSORS; }

private:
    SnnState mState;
};

#endif
