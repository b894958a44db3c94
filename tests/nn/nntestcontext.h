#ifndef MORAVEL_TESTS_NN_NNTESTCONTEXT_H
#define MORAVEL_TESTS_NN_NNTESTCONTEXT_H

#include "nn/inncontext.h"

// Settings for network factories under test: fixed input and output counts
// (changeable between calls, as a new experiment would) and an output folder.
class NNTestContext : public INNContext
{
public:
    NNTestContext(unsigned char inputs, unsigned char outputs, const wxString& dir = wxString())
        : mInputs(inputs), mOutputs(outputs), mDir(dir)
    {
    }

    unsigned char GetNumSensorNeurons() override { return mInputs; }
    unsigned char GetNumOutputNeurons() override { return mOutputs; }
    wxString GetOutputDirectory() override { return mDir; }

    void SetCounts(unsigned char inputs, unsigned char outputs)
    {
        mInputs = inputs;
        mOutputs = outputs;
    }

private:
    unsigned char mInputs;
    unsigned char mOutputs;
    wxString mDir;
};

#endif
