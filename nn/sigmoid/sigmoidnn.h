#ifndef MORAVEL_NN_SIGMOID_SIGMOIDNN_H
#define MORAVEL_NN_SIGMOID_SIGMOIDNN_H

#include <wx/colour.h>

#include "nn/neuralnetwork.h"
#include "nn/sigmoid/sigmoidneuron.h"

// A network of sigmoid neurons. Slot layout: the internal neurons first,
// then the output neurons (output k is neuron numInternal + k), then the
// inputs (input k is neuron numInternal + numOutput + k) and last the one
// bias neuron, which always holds -1. The factory wires the synapses.
class SigmoidNN : public NeuralNetwork
{
public:
    // The most neuron slots a network can have.
    static constexpr unsigned MAX_SIZE = 255;

    // Every slot holds a new neuron of its type. Counts whose slots would
    // exceed MAX_SIZE give an empty network (no neurons, no outputs); the
    // factory refuses such settings before it gets here (see Fits).
    SigmoidNN(unsigned char numInput, unsigned char numInternal, unsigned char numOutput,
              unsigned char strengthRange);
    ~SigmoidNN() override;

    // True when the counts give at most MAX_SIZE slots.
    static bool Fits(unsigned numInput, unsigned numInternal, unsigned numOutput);

    // Puts the network back into the state the constructor and the
    // factory's wiring left it in, before the genes were decoded into it:
    // cycle and outputs 0, every neuron renewed (SigmoidNeuron::Renew),
    // every synapse existing with the strength range as its strength, no
    // parameters and no observers. Neurons and synapses are kept, so that
    // the factory can decode the next genome of the same shape into them.
    void Renew();

    void AllocActivityStorage(unsigned short numCycles) override;
    // Input k takes input[k] (the array is not kept; a null array gives 0
    // to every input); the bias takes -1.
    void SetInput(float* input) override;
    // Computes every neuron from the highest index down to 0 for the
    // current cycle, then copies the output neurons' potentials.
    void Compute() override;
    using NeuralNetwork::SaveActivity;
    // A header line, one line per neuron with its activity of cycles
    // 0 ... current cycle - 1, and a closing line.
    void SaveActivity(FileWriter* file) override;
    wxSize GetPaintArchitectureSize() override;
    wxSize GetPaintActivitySize() override;
    // The strength matrix: a column per neuron, a row per non-input neuron.
    void PaintArchitecture(wxDC& dc, wxPoint& point, wxSize& size) override;
    // A row per neuron with its type letter and its recent activity.
    void PaintActivity(wxDC& dc, wxPoint& point, wxSize& size) override;
    // The colour of a synapse in the matrix: white to red for positive
    // strengths, white to blue for negative ones, by |strength| / range.
    static wxColour StrengthColour(float strength, unsigned char range);

    // Null for an index beyond the slots.
    SigmoidNeuron* GetSigmoidNeuron(unsigned i);
    unsigned char GetNumInput() const;
    unsigned char GetNumInternal() const;
    unsigned char GetNumBias() const;
    // Internal plus output neurons.
    unsigned char GetNumNeurons() const;
    unsigned char GetStrengthRange() const;
    unsigned OutputNeuronIndex(unsigned k) const;
    unsigned InputNeuronIndex(unsigned k) const;
    unsigned BiasNeuronIndex() const;

protected:
    unsigned char mNumInput;
    unsigned char mNumInternal;
    unsigned char mNumBias;
    unsigned char mNumNeurons;
    unsigned char mStrengthRange;
};

#endif
