#ifndef MORAVEL_NN_PICSIGMOID_PICSIGMNN_H
#define MORAVEL_NN_PICSIGMOID_PICSIGMNN_H

#include <vector>

#include "nn/iembeddednn.h"
#include "nn/neuralnetwork.h"
#include "nn/picsigmoid/picsigmnnwrapper.h"

// The extension board's sigmoid network, emulated bit for bit: 2 neurons,
// 6 sensors and a bias, one update per control cycle. The last `numOutput`
// neurons are the outputs; an output is its neuron's activation (0 ... 255)
// divided by 255. The network keeps its weights in the board's 18-byte
// buffer, which the embedded experiments send to the robot.
//
// Inputs: each of the first 6 input values times 255, truncated, low 8 bits
// (values outside [0, 1] wrap around).
class PicSigmNN : public NeuralNetwork, public IEmbeddedNN
{
public:
    // Height of an activation trace.
    static const int MembranePotentialDrawHeight = 10;
    static constexpr unsigned char NUM_INPUTS = SNN_NUM_SENSORS;
    static constexpr unsigned char NUM_NEURONS = SNN_NUM_NEURONS;
    // Neurons 0 and 1, sensors 0 ... 5, then the bias in the activity record.
    static constexpr unsigned char NUM_UNITS = SNN_NUM_WEIGHTS;
    static constexpr unsigned char BIAS_UNIT = NUM_UNITS - 1;

    // More than 2 outputs are limited to 2.
    explicit PicSigmNN(unsigned char numOutput);
    ~PicSigmNN() override;

    // Room for the activity of `numCycles` cycles of every unit; cycles
    // beyond it are computed but not recorded.
    void AllocActivityStorage(unsigned short numCycles) override;
    // Reads exactly 6 values into the sensors (the array is not kept);
    // without an array every sensor reads 0.
    void SetInput(float* input) override;
    // One board update for cycle mCurrentCycle, recording its activity.
    void Compute() override;
    using NeuralNetwork::SaveActivity;
    // One line per unit but the bias and per recorded cycle: "u c value".
    void SaveActivity(FileWriter* file) override;
    wxSize GetPaintArchitectureSize() override;
    wxSize GetPaintActivitySize() override;
    // The weight matrix: a row per neuron, a column per neuron, sensor and
    // the bias, red for positive and blue for negative weights.
    void PaintArchitecture(wxDC& dc, wxPoint& point, wxSize& size) override;
    // The title "PIC-SigmNN" and an activation trace per neuron and sensor.
    void PaintActivity(wxDC& dc, wxPoint& point, wxSize& size) override;

    // Copies the 18-byte buffer and sets the emulated board's weights from
    // it; the activations are kept.
    void SetEmbeddedGenomeBuffer(unsigned char* buffer) override;

    // Weight `input` (neurons 0, 1, sensors 0 ... 5, bias) of `neuron`.
    signed char GetConn(unsigned char neuron, unsigned char input) const;
    unsigned char GetNumInternal() const { return mNumInternal; }
    // The recorded value of `unit` in `cycle`; 0 for anything not recorded.
    float GetActivity(unsigned unit, unsigned short cycle) const;
    const PicSigmNNWrapper& GetBoard() const { return mBoard; }

private:
    size_t ActivityIndex(unsigned unit, unsigned short cycle) const;

    unsigned char mNumInput;
    unsigned char mNumNeurons;
    unsigned char mNumInternal;
    unsigned short mMaxNumCycles;
    std::vector<float> mActivity;
    PicSigmNNWrapper mBoard;
};

#endif
