#ifndef MORAVEL_NN_SIGMOID_SIGMOIDNEURON_H
#define MORAVEL_NN_SIGMOID_SIGMOIDNEURON_H

#include <memory>

#include "nn/neuron.h"

class wxDC;
class FileWriter;
class wxPoint;

// Role of a neuron in a sigmoid network.
enum SigmoidNeuronType
{
    BiasNeuron = 0,
    InputNeuron = 1,
    InternalNeuron = 2,
    OutputNeuron = 3
};

// A rate-coded neuron. Input and bias neurons hold the value the network
// gives them; internal and output neurons turn the weighted sum s of their
// incoming signals into 1 / (1 + e^(alpha * s)). Signals from internal and
// output neurons arrive one cycle late: they are read from the activity the
// pre-neuron recorded in the previous cycle.
class SigmoidNeuron : public Neuron
{
public:
    // Pixels a potential of 1 takes in the activity plot.
    static constexpr int MembranePotentialDrawHeight = 10;

    SigmoidNeuron();
    ~SigmoidNeuron() override;

    // Computes the potential of cycle `currentCycle` and records it as that
    // cycle's activity (a cycle beyond the storage is computed, not recorded).
    void ComputeMembranePotential(unsigned short currentCycle);
    // The activity recorded for `cycle`; 0 for a cycle beyond the storage
    // and for a cycle not computed since the storage was allocated.
    float GetActivity(unsigned short cycle) const;

    float GetAlpha() const;
    void SetAlpha(float alpha);
    bool GetInhibitory() const;
    // Makes the neuron inhibitory; nothing makes it excitatory again.
    void SetInhibitory();
    SigmoidNeuronType GetType() const;
    void SetType(SigmoidNeuronType type);

    // Room for `numCycles` cycles of activity, all 0 (the storage already
    // there is reused when it is large enough).
    void AllocActivityStorage(unsigned short numCycles);
    // Back to the state of a new neuron of the same type: potential 0,
    // alpha -1, excitatory, no parameters and no activity storage (its
    // memory is kept for the next AllocActivityStorage). The synapses stay.
    void Renew();
    unsigned short GetMaxNumCycles() const;
    // One line: the activity of cycles 0 ... numCycles - 1 as "%.2f " each
    // (cycles beyond the storage are left out), then a line feed.
    void SaveActivity(FileWriter* file, unsigned short numCycles);
    // The type letter at `position`, then the activity of the last
    // `cyclesVisible` cycles before `currentCycle`, one pixel per cycle,
    // each a vertical line up from the row's base line.
    void PaintActivity(wxDC& dc, wxPoint& position, unsigned short cyclesVisible, unsigned short currentCycle);

    // "I", "O", "S" or "B": internal, output, sensor input, bias.
    static const char* TypeLetter(SigmoidNeuronType type);

protected:
    float mAlpha;
    unsigned short mMaxNumCycles;
    // The cycles mActivity has room for (at least mMaxNumCycles).
    unsigned short mActivityCapacity;
    std::unique_ptr<float[]> mActivity;
    SigmoidNeuronType mType;
    bool mInhibitory;
};

#endif
