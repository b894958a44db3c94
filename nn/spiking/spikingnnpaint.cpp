// Drawing of the spiking network: its connectivity matrix and the spike
// rasters of its neurons.
#include <algorithm>
#include <unordered_map>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/pen.h>

#include "nn/spiking/spikingbase.h"
#include "nn/spiking/spikingnn.h"
#include "nn/synapse.h"

namespace
{
const int CELL = 12;
// Room for the row labels on the left and the column labels on top.
const int MATRIX_LEFT = 40;
const int MATRIX_TOP = 50;
const int LABEL_ROW_Y = 34;
const int LABEL_STAGGER = 12;
const int LABEL_COLUMN_X = 10;
// The activity's title, and where the rasters start below it.
const int TITLE_X = 10;
const int TITLE_Y = 10;
const int RASTER_TOP = 40;

// Small enough for two letters over a 12-pixel column.
wxFont LabelFont()
{
    return wxFont(wxFontInfo(7).Family(wxFONTFAMILY_SWISS));
}
} // namespace

wxSize SpikingNN::GetPaintArchitectureSize()
{
    return wxSize(CELL * mSize + 50, CELL * (mSize - mNumInput) + 70);
}

wxSize SpikingNN::GetPaintActivitySize()
{
    return wxSize(18 * mSize + 75, 13 * mSize + 130);
}

void SpikingNN::PaintArchitecture(wxDC& dc, wxPoint& point, wxSize&)
{
    if (mSize == 0)
        return;
    const unsigned rows = mSize - mNumInput;
    const int left = point.x + MATRIX_LEFT;
    const int top = point.y + MATRIX_TOP;
    const int right = left + CELL * mSize;
    const int bottom = top + CELL * (int)rows;

    wxFont previous = dc.GetFont();
    dc.SetFont(LabelFont());
    dc.SetTextForeground(*wxBLACK);
    // Group labels over the columns and before the rows, a line between
    // neighbouring groups. Column labels alternate between two heights, so
    // that those of one-column groups do not run into each other.
    dc.SetPen(*wxBLACK_PEN);
    int group = 0;
    for (unsigned i = 0; i < mSize; ++i)
    {
        const char* label = GroupLabel(i);
        const bool starts = i == 0 || wxStrcmp(label, GroupLabel(i - 1)) != 0;
        if (!starts)
            continue;
        const int x = left + CELL * (int)i;
        dc.DrawText(label, x + 1, point.y + LABEL_ROW_Y - (group++ % 2) * LABEL_STAGGER);
        if (i > 0)
            dc.DrawLine(x, top - 4, x, bottom + 4);
        if (i < rows)
        {
            const int y = top + CELL * (int)i;
            dc.DrawText(label, point.x + LABEL_COLUMN_X, y);
            if (i > 0)
                dc.DrawLine(left - 4, y, right + 4, y);
        }
    }
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(left, top, right - left + 1, bottom - top + 1);

    std::unordered_map<const Neuron*, unsigned> slotOf;
    for (unsigned i = 0; i < mSize; ++i)
        if (mNeurons[i])
            slotOf[mNeurons[i].get()] = i;
    wxSize cellSize(CELL, CELL);
    for (unsigned row = 0; row < rows; ++row)
    {
        Neuron* post = mNeurons[row].get();
        if (!post)
            continue;
        for (Synapse* synapse : post->GetIncoming())
        {
            if (!synapse->GetExistence())
                continue;
            auto pre = slotOf.find(synapse->GetPreNeuron());
            if (pre == slotOf.end())
                continue;
            wxPoint cell(left + CELL * (int)pre->second, top + CELL * (int)row);
            synapse->PaintArchitecture(dc, cell, cellSize);
        }
    }
    if (previous.IsOk())
        dc.SetFont(previous);
}

void SpikingNN::PaintActivity(wxDC& dc, wxPoint& point, wxSize& size)
{
    wxFont previous = dc.GetFont();
    wxFont title = previous.IsOk() ? previous : *wxNORMAL_FONT;
    title.MakeBold();
    dc.SetFont(title);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText("Spiking Neural Network", point.x + TITLE_X, point.y + TITLE_Y);
    dc.SetFont(LabelFont());

    const unsigned short updates = GetUpdatesPerCycle();
    const int perCycle = std::max(1, (int)updates * SpikingBase::DisplaySpaceSpikes);
    const int visible = std::max(1, (size.GetWidth() - 40) / perCycle);
    const unsigned short cyclesVisible = (unsigned short)std::min(visible, 65535);
    wxPoint position(point.x, point.y + RASTER_TOP);
    for (unsigned i = 0; i < mSize; ++i)
    {
        SpikingBase* neuron = SpikingAt(i);
        if (!neuron)
        {
            position.y += SpikingBase::PaintRowHeight;
            continue;
        }
        dc.DrawText(GroupLabel(i), position.x + 2, position.y - 1);
        neuron->PaintActivity(dc, position, cyclesVisible, mCurrentCycle, updates);
    }
    if (previous.IsOk())
        dc.SetFont(previous);
}
