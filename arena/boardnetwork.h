#ifndef MORAVEL_ARENA_BOARDNETWORK_H
#define MORAVEL_ARENA_BOARDNETWORK_H

#include <cstddef>
#include <cstdint>

#include "nn/picspiking/board/pnnboard.h"

// The embedded spiking network as the simulated extension board runs it,
// on the board's own arithmetic (pnnboard, shared with the workbench's
// emulation). The board unpacks the uploaded 41-byte genome buffer itself;
// each control cycle the 32 sensor bytes pick the sensors' spike patterns
// and the network makes its 8 updates. The last two neurons drive the
// wheels: output k is neuron 6 + k's spikes of the cycle / 4 (0 ... 1).
class BoardNetwork
{
public:
    static constexpr size_t GENOME_BUFFER_SIZE = PNN_GENOME_BUFFER_SIZE;
    static constexpr int SENSORS = PNN_NUM_SENSORS;
    static constexpr int OUTPUTS = 2;

    BoardNetwork();

    // Wires the network from a genome buffer and clears its state, as a
    // network freshly uploaded. False (nothing changed) for a buffer of
    // another size.
    bool Load(const uint8_t* buffer, size_t size);
    bool IsLoaded() const { return mLoaded; }
    void Unload() { mLoaded = false; }

    // One control cycle on the sensors' bytes 0 ... 255.
    void Cycle(const uint8_t* sensors);
    // Output k (0 or 1) of the last cycle; 0 before the first.
    float Output(int k) const;
    uint8_t SpikeCount(int neuron) const;
    const PnnState& State() const { return mState; }

private:
    PnnState mState;
    bool mLoaded = false;
    bool mCycled = false;
};

#endif
