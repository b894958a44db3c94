#ifndef MORAVEL_NN_PICSPIKING_PICNNWRAPPER_H
#define MORAVEL_NN_PICSPIKING_PICNNWRAPPER_H

#include "nn/picspiking/board/pnnboard.h"

// One emulated board network: the state the board keeps in its globals,
// behind operations that forward to the board code (pnn_*). Each PicNN owns
// one, so two networks never share potentials or wiring. Indices beyond the
// 8 neurons or 32 sensors are ignored (reads give 0).
class PicNNWrapper
{
public:
    PicNNWrapper();

    // Wiring from a 41-byte genome buffer (pnn_build_nn).
    void BuildNN(const unsigned char* genomeBuffer);
    // All dynamic state to 0 (pnn_init).
    void Init();
    // One board cycle (pnn_cycle).
    void Cycle();
    // One update of the current cycle (pnn_update).
    void Update(unsigned char update);
    // The sensor's spike pattern for the cycle, from its value 0 ... 255.
    void SetSensorValue(unsigned char sensor, unsigned char value);

    unsigned char GetSpikeCount(unsigned char neuron) const;
    void ResetSpikeCounter(unsigned char neuron);
    unsigned char GetNeuronSigns() const;
    unsigned char GetConn(unsigned char neuron) const;
    pnnInput GetConnS(unsigned char neuron) const;
    pnnInput GetSensorInst() const;
    unsigned char GetSpikes() const;
    unsigned char GetMemPot(unsigned char neuron) const;

    static unsigned char GetNeuronNum() { return PNN_NUM_NEURONS; }
    static unsigned char GetSensorNum() { return PNN_NUM_SENSORS; }
    static unsigned char GetUpdatesPerCycle() { return PNN_UPDATES_PER_CYCLE; }

private:
    PnnState mState;
};

#endif
