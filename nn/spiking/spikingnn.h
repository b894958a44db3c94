#ifndef MORAVEL_NN_SPIKING_SPIKINGNN_H
#define MORAVEL_NN_SPIKING_SPIKINGNN_H

#include <vector>

#include "nn/neuralnetwork.h"
#include "nn/spiking/spikingnnglobals.h"

class NeuralNetworkTopology;
class Regulator;
class SpikingBase;
class SpikingNNTopology;
class SpikingOutputAC;
class SpikingReceptor;

// A network of spiking neurons on a SpikingNNTopology: internal and output
// neurons, one output converter per output neuron, the bias receptor and one
// receptor per sensor, in the topology's index order. The factory fills the
// slots and wires the synapses.
//
// Every control cycle runs UpdatesPerCycle updates of all neurons in index
// order (converters after their output neurons, receptors last) and then
// turns the converters' spikes into the output values. The settings of
// spike timing are shared by every spiking network of the program run (see
// SpikingNNGlobals); the statics here are their usual names.
//
// Compute allocates no memory: everything it needs is prepared when the
// network is built and when its activity storage is allocated.
class SpikingNN : public NeuralNetwork
{
public:
    // The most neuron slots (neuron indices are bytes) and outputs a network
    // can have.
    static constexpr unsigned MAX_SIZE = 255;
    static constexpr unsigned short SpikeWindowLen = SpikingNNGlobals::SpikeWindowLen;

    // Slots for every neuron of the topology and one output per converter.
    // A topology with more than MAX_SIZE neurons (or none) gives an empty
    // network: no slots, no outputs. The topology is not owned; the
    // network keeps what it needs of it, so painting never reads it.
    explicit SpikingNN(SpikingNNTopology* topology);
    ~SpikingNN() override;

    // True when a network on the topology can hold all its neurons.
    static bool Fits(NeuralNetworkTopology* topology);

    // Every spiking neuron records numCycles x UpdatesPerCycle spikes.
    void AllocActivityStorage(unsigned short numCycles) override;
    // The bias receptor takes BiasActivity, sensor k takes input[k]; the
    // array is not kept. A null array gives every sensor 0.
    void SetInput(float* input) override;
    // One control cycle (see the class comment); then the regulator, if any.
    void Compute() override;
    using NeuralNetwork::SaveActivity;
    // A header line, one line per neuron with its spikes of cycles 0 ...
    // current cycle - 1, and a closing line.
    void SaveActivity(FileWriter* file) override;
    wxSize GetPaintArchitectureSize() override;
    wxSize GetPaintActivitySize() override;
    // The connectivity matrix: a column per neuron, a row per non-input
    // neuron, each existing synapse painting its cell, with group labels
    // N (internal), O (output), AC (converter), B (bias), S (sensor).
    void PaintArchitecture(wxDC& dc, wxPoint& point, wxSize& size) override;
    // A title and a spike raster of the recent cycles per neuron.
    void PaintActivity(wxDC& dc, wxPoint& point, wxSize& size) override;

    // Not owned; null removes it.
    virtual void SetRegulator(Regulator* regulator);
    // The topology the network was built on (the factory's: it may be gone
    // once the factory has rebuilt its topology).
    virtual NeuralNetworkTopology* GetNNTopology();

    Regulator* GetRegulator();
    // The spiking neuron in slot i; null for an empty slot, a neuron of
    // another kind or an index beyond the slots.
    SpikingBase* GetSpikingNeuron(unsigned i);
    unsigned char GetNumInternal() const;
    // Output neurons, and as many converters.
    unsigned char GetNumAC() const;
    // The bias receptor and the sensors.
    unsigned char GetNumInput() const;
    // Slot of input k (0: the bias receptor).
    unsigned GetInputNeuronIndex(unsigned k) const;
    // Slot of the converter of output k.
    unsigned GetConverterIndex(unsigned k) const;

    static unsigned short GetUpdatesPerCycle();
    // Values outside 1 ... 5000 are refused (false).
    static bool SetUpdatesPerCycle(unsigned short updates);
    static unsigned short GetOutputWindowLen();
    // Values outside 1 ... 2500 are refused (false).
    static bool SetOutputWindowLen(unsigned short len);
    static unsigned short GetSpikeWindowLen();
    static float GetBiasActivity();
    static void SetBiasActivity(float activity);

protected:
    // Group letter of slot i for the drawings.
    const char* GroupLabel(unsigned i) const;
    // The spiking neuron in slot i without touching the typed views, for
    // readers on other threads (painting).
    SpikingBase* SpikingAt(unsigned i) const;
    // Brings the typed views of the slots up to date after a slot changed.
    void RefreshNeuronCache();
    bool NeuronCacheValid() const;

    unsigned char mNumAC;
    unsigned char mNumInternal;
    unsigned char mNumInput;
    Regulator* mRegulator;             // not owned
    NeuralNetworkTopology* mNNTopology; // not owned
    // Typed views of the slots, sized once so that refreshing them
    // allocates nothing.
    std::vector<Neuron*> mCachedSlots;
    std::vector<SpikingBase*> mSpiking;
    std::vector<SpikingOutputAC*> mConverters; // by output
    std::vector<SpikingReceptor*> mReceptors;  // by input
};

#endif
