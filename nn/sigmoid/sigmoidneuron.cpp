#include "nn/sigmoid/sigmoidneuron.h"
#include "utils/filewriter.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/pen.h>
#include <wx/string.h>

#include "nn/synapse.h"

SigmoidNeuron::SigmoidNeuron()
    : mAlpha(-1.0f), mMaxNumCycles(0), mActivityCapacity(0), mType(InputNeuron), mInhibitory(false)
{
}

SigmoidNeuron::~SigmoidNeuron() = default;

void SigmoidNeuron::ComputeMembranePotential(unsigned short currentCycle)
{
    if (mType == InternalNeuron || mType == OutputNeuron)
    {
        float s = 0.0f;
        for (Synapse* synapse : mIncoming)
        {
            Neuron* pre = synapse->GetPreNeuron();
            if (!pre)
                continue;
            const float w = synapse->GetStrength();
            // An exact type test is much cheaper than a dynamic_cast here,
            // in the innermost loop; sigmoid networks hold no subclasses.
            SigmoidNeuron* sigmoid =
                typeid(*pre) == typeid(SigmoidNeuron) ? static_cast<SigmoidNeuron*>(pre) : nullptr;
            if (sigmoid && (sigmoid->mType == InternalNeuron || sigmoid->mType == OutputNeuron))
            {
                // Computed neurons speak with one cycle's delay; at cycle 0
                // they have nothing to say yet.
                if (currentCycle == 0)
                    continue;
                const float a = sigmoid->GetActivity((unsigned short)(currentCycle - 1));
                if (sigmoid->mInhibitory)
                    s = s + w * a;
                else
                    s = s - w * a;
            }
            else
            {
                // Inputs and the bias as set for this cycle.
                s = s + w * pre->GetMembranePotential();
            }
        }
        mMembranePotential = (float)(1.0 / (1.0 + std::exp((double)mAlpha * (double)s)));
    }
    if (currentCycle < mMaxNumCycles)
        mActivity[currentCycle] = mMembranePotential;
}

float SigmoidNeuron::GetActivity(unsigned short cycle) const
{
    return cycle < mMaxNumCycles ? mActivity[cycle] : 0.0f;
}

float SigmoidNeuron::GetAlpha() const
{
    return mAlpha;
}

void SigmoidNeuron::SetAlpha(float alpha)
{
    mAlpha = alpha;
}

bool SigmoidNeuron::GetInhibitory() const
{
    return mInhibitory;
}

void SigmoidNeuron::SetInhibitory()
{
    mInhibitory = true;
}

SigmoidNeuronType SigmoidNeuron::GetType() const
{
    return mType;
}

void SigmoidNeuron::SetType(SigmoidNeuronType type)
{
    mType = type;
}

void SigmoidNeuron::AllocActivityStorage(unsigned short numCycles)
{
    if (numCycles > mActivityCapacity)
    {
        mActivity.reset(new float[numCycles]);
        mActivityCapacity = numCycles;
    }
    // Zeroed: a cycle that was never computed must not read as garbage.
    std::fill(mActivity.get(), mActivity.get() + numCycles, 0.0f);
    mMaxNumCycles = numCycles;
}

void SigmoidNeuron::Renew()
{
    mMembranePotential = 0.0f;
    mAlpha = -1.0f;
    mInhibitory = false;
    mMaxNumCycles = 0;
    ClearParameters();
}

unsigned short SigmoidNeuron::GetMaxNumCycles() const
{
    return mMaxNumCycles;
}

void SigmoidNeuron::SaveActivity(FileWriter* file, unsigned short numCycles)
{
    if (!file)
        return;
    const unsigned short cycles = std::min(numCycles, mMaxNumCycles);
    wxString line;
    line.reserve((size_t)cycles * 6 + 1);
    for (unsigned short c = 0; c < cycles; ++c)
        line << wxString::FromCDouble((double)mActivity[c], 2) << ' ';
    line << '\n';
    file->Write(line);
}

void SigmoidNeuron::PaintActivity(wxDC& dc, wxPoint& position, unsigned short cyclesVisible,
                                  unsigned short currentCycle)
{
    const wxColour colour = mInhibitory ? wxColour(0, 160, 0) : *wxBLACK;
    dc.SetTextForeground(colour);
    dc.SetPen(wxPen(colour));
    dc.DrawText(TypeLetter(mType), position.x, position.y);

    // The trace starts right of the letter; its base line is the row's
    // bottom, so that a potential of 1 fills the row's drawing height.
    const int left = position.x + 20;
    const int base = position.y + MembranePotentialDrawHeight + 2;
    const unsigned short end = std::min(currentCycle, mMaxNumCycles);
    const unsigned short start = end > cyclesVisible ? (unsigned short)(end - cyclesVisible) : 0;
    for (unsigned short c = start; c < end; ++c)
    {
        float a = mActivity[c];
        // Values above 1 (inputs) fill the row; negative values (the bias)
        // and NaN draw nothing.
        if (!(a > 0.0f))
            continue;
        a = std::min(a, 1.0f);
        const int height = (int)(MembranePotentialDrawHeight * a);
        if (height <= 0)
            continue;
        const int x = left + (c - start);
        dc.DrawLine(x, base, x, base - height);
    }
}

const char* SigmoidNeuron::TypeLetter(SigmoidNeuronType type)
{
    switch (type)
    {
    case BiasNeuron:
        return "B";
    case InputNeuron:
        return "S";
    case InternalNeuron:
        return "I";
    case OutputNeuron:
        return "O";
    }
    return "?";
}
