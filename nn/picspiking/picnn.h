#ifndef MORAVEL_NN_PICSPIKING_PICNN_H
#define MORAVEL_NN_PICSPIKING_PICNN_H

#include <vector>

#include "nn/iembeddednn.h"
#include "nn/neuralnetwork.h"
#include "nn/picspiking/picnnwrapper.h"

// The extension board's spiking network, emulated bit for bit: 8 neurons,
// 32 on/off sensors, 8 updates per control cycle. The last `numOutput`
// neurons are the outputs; an output is its neuron's spikes in the cycle
// divided by 4 (0, 0.25, ... 1: a neuron fires at most every second update).
// The network keeps its genome in the board's 41-byte buffer, which the
// embedded experiments send to the robot.
//
// Inputs: each of the 32 input values times 255, truncated, of which the low
// 8 bits pick the sensor's spike pattern (values outside [0, 1] wrap around).
class PicNN : public NeuralNetwork, public IEmbeddedNN
{
public:
    // Drawing of the spike rasters.
    static const int SpikeDrawHeight = 8;
    static const int NumUpdatesToDrawRatio = 1;
    static const int DisplaySpaceSpikes = 5;
    static constexpr unsigned char NUM_INPUTS = PNN_NUM_SENSORS;
    static constexpr unsigned char NUM_NEURONS = PNN_NUM_NEURONS;
    // Neurons, then sensors, in the activity record.
    static constexpr unsigned char NUM_UNITS = PNN_NUM_NEURONS + PNN_NUM_SENSORS;

    // More than 8 outputs are limited to 8.
    explicit PicNN(unsigned char numOutput);
    ~PicNN() override;

    // Room for the spikes of `numCycles` cycles of every neuron and sensor;
    // cycles beyond it are computed but not recorded.
    void AllocActivityStorage(unsigned short numCycles) override;
    // Converts the 32 values into the sensors' spike patterns at once (the
    // array is not kept); without an array every sensor is silent.
    void SetInput(float* input) override;
    // One board cycle for cycle mCurrentCycle, recording its spikes.
    void Compute() override;
    using NeuralNetwork::SaveActivity;
    // One line per unit and recorded cycle: "u c " and its 8 update flags.
    void SaveActivity(FileWriter* file) override;
    wxSize GetPaintArchitectureSize() override;
    wxSize GetPaintActivitySize() override;
    // The connection matrix: a row per neuron, a column per neuron and per
    // sensor, neurons' circles filled when excitatory.
    void PaintArchitecture(wxDC& dc, wxPoint& point, wxSize& size) override;
    // The title "PicNN" and a spike raster per neuron and per sensor.
    void PaintActivity(wxDC& dc, wxPoint& point, wxSize& size) override;

    // Copies the 41-byte buffer and rewires the emulated board from it; the
    // potentials are kept.
    void SetEmbeddedGenomeBuffer(unsigned char* buffer) override;

    unsigned char GetConn(unsigned char neuron) const;
    pnnInput GetConnS(unsigned char neuron) const;
    unsigned char GetNeuronSigns() const;
    unsigned char GetNumInternal() const { return mNumInternal; }
    // Whether unit `unit` (neurons 0 ... 7, then sensors 0 ... 31) fired in
    // update `update` of cycle `cycle`; false for anything not recorded.
    bool GetActivity(unsigned unit, unsigned short cycle, unsigned update) const;
    const PicNNWrapper& GetBoard() const { return mBoard; }

private:
    size_t ActivityIndex(unsigned unit, unsigned short cycle, unsigned update) const;

    unsigned char mNumInput;
    unsigned char mNumNeurons;
    unsigned char mNumInternal;
    unsigned char mUpdatesPerCycle;
    unsigned short mMaxNumCycles;
    std::vector<unsigned char> mActivity;
    PicNNWrapper mBoard;
};

#endif
