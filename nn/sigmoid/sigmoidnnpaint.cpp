// Drawing of the sigmoid network: the strength matrix (architecture) and
// the activity traces.
#include <algorithm>
#include <cmath>
#include <map>

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/pen.h>

#include "nn/sigmoid/sigmoidnn.h"
#include "nn/synapse.h"

namespace
{
const int CELL = 12;
// Room left of the matrix for the row labels and above it for the headers.
const int LABEL_WIDTH = 20;
const int HEADER_HEIGHT = 20;
const int LEGEND_LINE = 15;

const wxColour INHIBITORY_GREEN(0, 160, 0);

// Restores the pen, brush, font and text colour a painting changes.
class DCStateKeeper
{
public:
    // Takes its copies before the painting changes anything, so it must be created ahead of the
    // first Set call. It holds the DC by reference and must not outlive it.
    explicit DCStateKeeper(wxDC& dc)
        : mDC(dc), mPen(dc.GetPen()), mBrush(dc.GetBrush()), mFont(dc.GetFont()),
          mText(dc.GetTextForeground())
    {
    }
    ~DCStateKeeper()
    {
        mDC.SetPen(mPen);
        mDC.SetBrush(mBrush);
        // A DC may have had no valid font when painting began; then there is nothing to put back.
        if (mFont.IsOk())
            mDC.SetFont(mFont);
        mDC.SetTextForeground(mText);
    }
    // A copy would restore the same state a second time when it is destroyed, so copying is
    // disabled.
    DCStateKeeper(const DCStateKeeper&) = delete;
    DCStateKeeper& operator=(const DCStateKeeper&) = delete;

private:
    wxDC& mDC;
    wxPen mPen;
    wxBrush mBrush;
    wxFont mFont;
    wxColour mText;
};

// 0 ... 255 for |strength| / range; NaN and a zero range give 0.
unsigned char Intensity(float strength, unsigned char range)
{
    if (range == 0)
        return 0;
    // For strength -2 and range 4 this gives 127.5, returned as 127. The test below is written as
    // !(q > 0.0) because comparisons with NaN are false, which sends NaN to 0. The limit of 255
    // keeps strengths beyond the range from overflowing the byte.
    double q = std::fabs((double)strength) / range * 255.0;
    if (!(q > 0.0))
        return 0;
    return (unsigned char)std::min(q, 255.0);
}
}

wxColour SigmoidNN::StrengthColour(float strength, unsigned char range)
{
    // The intensity is taken away from the two other channels: -2 in a range of 4 gives (128, 128,
    // 255), +4 gives (255, 0, 0) and 0 gives white.
    const unsigned char q = Intensity(strength, range);
    if (strength >= 0.0f)
        return wxColour(255, (unsigned char)(255 - q), (unsigned char)(255 - q));
    return wxColour((unsigned char)(255 - q), (unsigned char)(255 - q), 255);
}

wxSize SigmoidNN::GetPaintArchitectureSize()
{
    // 32 columns need 12 * 32 + 50 = 434 pixels, just under the fixed 440 that leaves room for the
    // legend; 33 columns need 446.
    const int width = mSize <= 32 ? 440 : CELL * mSize + 50;
    const int height = CELL * (mSize - mNumInput) + 70;
    return wxSize(width, height);
}

wxSize SigmoidNN::GetPaintActivitySize()
{
    const wxSize architecture = GetPaintArchitectureSize();
    // The extra height must cover the 30 pixels above the first row in PaintActivity, whose rows
    // are also 15 pixels apart; change the two together.
    return wxSize((int)(1.5 * architecture.GetWidth()), 15 * mSize + 130);
}

void SigmoidNN::PaintArchitecture(wxDC& dc, wxPoint& point, wxSize&)
{
    if (mSize == 0)
        return;
    DCStateKeeper keeper(dc);
    const int x0 = point.x + LABEL_WIDTH;
    const int y0 = point.y + HEADER_HEIGHT;

    // A synapse knows its sender by pointer while the matrix needs a column number, so this map
    // translates one into the other.
    std::map<Neuron*, unsigned> indexOf;
    for (unsigned i = 0; i < mSize; ++i)
        indexOf[mNeurons[i].get()] = i;

    // Column headers (every neuron) and row labels (non-input neurons).
    for (unsigned i = 0; i < mSize; ++i)
    {
        SigmoidNeuron* neuron = GetSigmoidNeuron(i);
        if (!neuron)
            continue;
        dc.SetTextForeground(neuron->GetInhibitory() ? INHIBITORY_GREEN : *wxBLACK);
        const char* letter = SigmoidNeuron::TypeLetter(neuron->GetType());
        dc.DrawText(letter, x0 + CELL * (int)i + 2, point.y + 4);
        if (i < mNumNeurons)
            dc.DrawText(letter, point.x + 6, y0 + CELL * (int)i);
    }

    // One filled square per existing synapse: column pre, row post.
    for (unsigned r = 0; r < mNumNeurons; ++r)
    {
        SigmoidNeuron* post = GetSigmoidNeuron(r);
        if (!post)
            continue;
        for (Synapse* synapse : post->GetIncoming())
        {
            auto found = indexOf.find(synapse->GetPreNeuron());
            if (found == indexOf.end() || !synapse->GetExistence())
                continue;
            const wxColour colour = StrengthColour(synapse->GetStrength(), mStrengthRange);
            // The outline is drawn with the pen, so it takes the square's colour too; otherwise
            // each cell would get a border in the previous pen's colour.
            dc.SetPen(wxPen(colour));
            dc.SetBrush(wxBrush(colour));
            dc.DrawRectangle(x0 + CELL * (int)found->second, y0 + CELL * (int)r, CELL, CELL);
        }
    }

    // Frame and the lines between the groups: internal | output | input |
    // bias across, internal | output down.
    const int width = CELL * mSize;
    const int height = CELL * mNumNeurons;
    dc.SetPen(*wxBLACK_PEN);
    // The frame goes over the finished squares, so its inside must stay transparent or it would
    // cover them. The extra pixel in width and height puts the far edges just outside the last
    // cells.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(x0, y0, width + 1, height + 1);
    // With 4 internal, 2 output and 3 input neurons the lines stand after columns 4, 6 and 9, at
    // x0 + 48, + 72 and + 108. An empty internal group gives 0, which is skipped because the frame
    // is already there.
    const int columns[] = {mNumInternal, mNumNeurons, mNumNeurons + mNumInput};
    for (int c : columns)
        if (c > 0 && c < mSize)
            dc.DrawLine(x0 + CELL * c, y0, x0 + CELL * c, y0 + height + 1);
    if (mNumInternal > 0 && mNumInternal < mNumNeurons)
        dc.DrawLine(x0, y0 + CELL * mNumInternal, x0 + width + 1, y0 + CELL * mNumInternal);

    int y = y0 + height + 8;
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText("Synaptic strength: red = positive, blue = negative", point.x, y);
    y += LEGEND_LINE;
    dc.DrawText("I: Internal neuron | O: Output neuron | S: Sensor input | B: Bias neuron", point.x, y);
    y += LEGEND_LINE;
    dc.SetTextForeground(INHIBITORY_GREEN);
    dc.DrawText("When inhibitory, neurons are painted in green", point.x, y);
}

void SigmoidNN::PaintActivity(wxDC& dc, wxPoint& point, wxSize& size)
{
    DCStateKeeper keeper(dc);
    const wxFont normal = dc.GetFont().IsOk() ? dc.GetFont() : *wxNORMAL_FONT;
    // MakeBold changes this copy, so normal stays as it was for the rows below.
    wxFont title = normal;
    title.MakeBold();
    dc.SetFont(title);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText("Sigmoid Neural Network", point.x + 10, point.y + 5);
    dc.SetFont(normal);

    // One pixel is counted per cycle after 40 are set aside. A width of 660 gives 620 cycles; a
    // width of 30 gives 0, where -10 as an unsigned short would be 65526.
    const int visible = std::max(size.GetWidth() - 40, 0);
    const unsigned short cycles = (unsigned short)std::min(visible, 65535);
    for (unsigned i = 0; i < mSize; ++i)
    {
        SigmoidNeuron* neuron = GetSigmoidNeuron(i);
        if (!neuron)
            continue;
        // Rows follow the slot order, 15 pixels apart below the title: neuron 3 starts 75 pixels
        // down.
        wxPoint row(point.x + 10, point.y + 30 + 15 * (int)i);
        neuron->PaintActivity(dc, row, cycles, mCurrentCycle);
    }
}
