#ifndef MORAVEL_NN_SPIKING_SPIKINGNNGLOBALS_H
#define MORAVEL_NN_SPIKING_SPIKINGNNGLOBALS_H

#include <atomic>

// The settings every spiking network of the program run shares: updates per
// control cycle, the output window, the length of the spike window that the
// synapses look back over, and the bias receptor's input. The network, its
// neurons and its factory read them; the factory's dialogs and settings
// files, the delay receptor and the time-series experiment write them. They
// are atomics because a network built on the worker thread may set the bias
// activity while the window reads it.
class SpikingNNGlobals
{
public:
    // Updates of the spike window ring buffer; a synapse's delay indexes it.
    static constexpr unsigned short SpikeWindowLen = 20;
    static constexpr unsigned short DEFAULT_UPDATES_PER_CYCLE = 20;
    static constexpr unsigned short DEFAULT_OUTPUT_WINDOW_LEN = 20;
    static constexpr float DEFAULT_BIAS_ACTIVITY = 0.5f;
    // The ranges the architecture dialog accepts.
    static constexpr unsigned short MAX_UPDATES_PER_CYCLE = 5000;
    static constexpr unsigned short MAX_OUTPUT_WINDOW_LEN = 2500;

    static unsigned short GetUpdatesPerCycle();
    // Accepts 1 ... MAX_UPDATES_PER_CYCLE; any other value keeps the current
    // one and returns false.
    static bool SetUpdatesPerCycle(unsigned short updates);
    static unsigned short GetOutputWindowLen();
    // Accepts 1 ... MAX_OUTPUT_WINDOW_LEN; any other value keeps the current
    // one and returns false.
    static bool SetOutputWindowLen(unsigned short len);
    static unsigned short GetSpikeWindowLen();
    static float GetBiasActivity();
    static void SetBiasActivity(float activity);

private:
    static std::atomic<unsigned short> sUpdatesPerCycle;
    static std::atomic<unsigned short> sOutputWindowLen;
    static std::atomic<float> sBiasActivity;
};

#endif
