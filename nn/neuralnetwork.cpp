/*
 * Keeps the state that the network kinds share (neuron slots, output array, cycle counter) and
 * frames the steps that derived classes fill in. Saving opens a replacing file, lets the derived
 * SaveActivity write into it and then commits it. Painting splits an area in two and hands each
 * part to a derived paint method. The output getters read mOutput, so their values are those the
 * last Compute left there.
 */
#include "nn/neuralnetwork.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/log.h>

#include "nn/neuron.h"
#include "utils/filewriter.h"
#include "utils/statusline.h"

NeuralNetwork::NeuralNetwork(unsigned char size, unsigned char numOutput)
    : mSize(size), mNeurons(size), mNumOutput(numOutput), mOutput(numOutput, 0.0f), mCurrentCycle(0)
{
}

NeuralNetwork::~NeuralNetwork() = default;

wxSize NeuralNetwork::GetPaintArchitectureSize()
{
    return wxSize(0, 0);
}

wxSize NeuralNetwork::GetPaintActivitySize()
{
    return wxSize(0, 0);
}

unsigned short NeuralNetwork::GetCurrentCycle()
{
    return mCurrentCycle;
}

void NeuralNetwork::SetCurrentCycle(unsigned short cycle)
{
    mCurrentCycle = cycle;
}

float NeuralNetwork::GetOutputValue(unsigned char i)
{
    return i < mNumOutput ? mOutput[i] : 0.0f;
}

float* NeuralNetwork::GetOutputValues()
{
    return mOutput.data();
}

unsigned char NeuralNetwork::GetNumOutput()
{
    return mNumOutput;
}

unsigned char NeuralNetwork::GetSize()
{
    return mSize;
}

Neuron* NeuralNetwork::GetNeuron(unsigned char i)
{
    return i < mSize ? mNeurons[i].get() : nullptr;
}

void NeuralNetwork::SetNeuron(unsigned char i, Neuron* neuron)
{
    // Ownership is taken before the range check, so a rejected neuron is deleted when `owned` goes
    // out of scope.
    std::unique_ptr<Neuron> owned(neuron);
    if (i < mSize)
        mNeurons[i] = std::move(owned);
}

signed char NeuralNetwork::SaveActivity(wxString& filename)
{
    // Rewritten every epoch: no sync, the next epoch writes it again.
    ReplacingFile file;
    if (!file.Open(filename, ReplacingFile::NO_SYNC))
    {
        StatusLine("NeuralNetwork - Couldn't open file" + QuotedPath(filename) + " for writing.");
        return 1;
    }
    // The pointer argument selects the virtual overload. It returns nothing, so a failed write
    // shows up only in the result of Commit.
    SaveActivity(&file);
    if (!file.Commit())
    {
        StatusLineErr("NeuralNetwork - Error while writing file" + QuotedPath(filename) + ": " + file.GetErrorText() +
                          ".",
                      1);
        return 1;
    }
    return 0;
}

wxSize NeuralNetwork::GetPaintSize()
{
    wxSize architecture = GetPaintArchitectureSize();
    wxSize activity = GetPaintActivitySize();
    return wxSize(architecture.GetWidth() + activity.GetWidth(),
                  std::max(architecture.GetHeight(), activity.GetHeight()));
}

void NeuralNetwork::Paint(wxDC& dc, wxPoint& point, wxSize& size)
{
    // A negative area paints nothing rather than a mirrored clip.
    int width = std::max(size.GetWidth(), 0);
    int height = std::max(size.GetHeight(), 0);
    // The fraction is cut off and the architecture gets the remainder, so the parts meet without a
    // gap: a width of 101 gives 60 and 41.
    int w = (int)(width * 0.6);

    // Local copies, because the paint methods may change the origin and size they are given.
    wxPoint architectureOrigin(point.x + w, point.y);
    wxSize architectureSize(width - w, height);
    dc.SetClippingRegion(architectureOrigin, architectureSize);
    PaintArchitecture(dc, architectureOrigin, architectureSize);
    // Clipping regions intersect in wxWidgets. If this one stayed set, the activity part would be
    // clipped to nothing.
    dc.DestroyClippingRegion();

    wxPoint activityOrigin(point);
    wxSize activitySize(w, height);
    dc.SetClippingRegion(activityOrigin, activitySize);
    PaintActivity(dc, activityOrigin, activitySize);
    dc.DestroyClippingRegion();
}
