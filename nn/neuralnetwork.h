#ifndef MORAVEL_NN_NEURALNETWORK_H
#define MORAVEL_NN_NEURALNETWORK_H

#include <memory>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "nn/iparameterizable.h"
#include "utils/observable.h"

class Neuron;
class wxDC;
class FileWriter;

// A controller built from one genome. Each control cycle the evaluation sets
// the current cycle, hands over the input array and lets the network compute
// its outputs (normally in [0, 1]). The network owns its neurons.
class NeuralNetwork : public IParameterizable, public Observable
{
public:
    // `size` neuron slots, all empty; `numOutput` outputs, all 0.
    NeuralNetwork(unsigned char size, unsigned char numOutput);
    ~NeuralNetwork() override;
    NeuralNetwork(const NeuralNetwork&) = delete;
    NeuralNetwork& operator=(const NeuralNetwork&) = delete;

    // Prepares the recording of `numCycles` cycles of activity.
    virtual void AllocActivityStorage(unsigned short numCycles) = 0;
    // The input array of the next Compute; it must stay valid until Compute
    // returns (each network says whether it keeps or copies it).
    virtual void SetInput(float* input) = 0;
    // Fills the output values from the current input.
    virtual void Compute() = 0;
    // Writes the recorded activity into an open file.
    virtual void SaveActivity(FileWriter* file) = 0;
    // Sizes the two drawings need; 0 x 0 unless a network draws something.
    virtual wxSize GetPaintArchitectureSize();
    virtual wxSize GetPaintActivitySize();
    // Draw into the area at `point` with `size`; both may be changed.
    virtual void PaintArchitecture(wxDC& dc, wxPoint& point, wxSize& size) = 0;
    virtual void PaintActivity(wxDC& dc, wxPoint& point, wxSize& size) = 0;

    unsigned short GetCurrentCycle();
    void SetCurrentCycle(unsigned short cycle);
    // 0 for an index beyond the outputs.
    float GetOutputValue(unsigned char i);
    // The output array itself (GetNumOutput() values).
    float* GetOutputValues();
    unsigned char GetNumOutput();
    unsigned char GetSize();
    // Null for an empty slot or an index beyond the slots.
    Neuron* GetNeuron(unsigned char i);
    // Puts `neuron` into slot i and takes ownership; a neuron already there
    // is deleted. For an index beyond the slots the neuron is deleted.
    void SetNeuron(unsigned char i, Neuron* neuron);

    // Writes the activity into `filename`, which takes the place of an
    // existing file once complete. Returns 0, or 1 with a status line when
    // the file cannot be opened or written.
    signed char SaveActivity(wxString& filename);

    // Architecture width + activity width, the larger of the two heights.
    wxSize GetPaintSize();
    // Paints the activity into the left 60 % of the area and the
    // architecture into the rest, each clipped to its part.
    void Paint(wxDC& dc, wxPoint& point, wxSize& size);

protected:
    unsigned char mSize;
    std::vector<std::unique_ptr<Neuron>> mNeurons;
    unsigned char mNumOutput;
    std::vector<float> mOutput;
    unsigned short mCurrentCycle;
};

#endif
