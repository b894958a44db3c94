// Drawing of the embedded sigmoid network: its weight matrix and the
// activation traces of its neurons and sensors.
#include <algorithm>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/pen.h>

#include "nn/picsigmoid/picsigmnn.h"
#include "nn/sigmoid/sigmoidnn.h"

namespace
{
const int CELL = 12;
// Room left of the matrix for the row letters and above it for the headers.
const int LABEL_WIDTH = 20;
const int HEADER_HEIGHT = 20;
const int LEGEND_LINE = 15;
const int ARCHITECTURE_WIDTH = 440;
// The activity's title, the first trace row, the row height and where the
// traces start right of their letters.
const int TITLE_X = 10;
const int TITLE_Y = 5;
const int TRACE_TOP = 30;
const int TRACE_ROW = 15;
const int TRACE_LEFT = 30;
// Weights run from -7 to +7: the colours of the sigmoid network's matrix at
// that range.
const unsigned char WEIGHT_RANGE = 7;

// I for internal and O for output neurons, S for sensors, B for the bias.
const char* UnitLetter(unsigned unit, unsigned char numInternal)
{
    if (unit < numInternal)
        return "I";
    if (unit < PicSigmNN::NUM_NEURONS)
        return "O";
    return unit == PicSigmNN::BIAS_UNIT ? "B" : "S";
}

// The letter with the neuron's or the sensor's number.
wxString NumberedUnitLetter(unsigned unit, unsigned char numInternal)
{
    const unsigned number = unit < PicSigmNN::NUM_NEURONS ? unit : unit - PicSigmNN::NUM_NEURONS;
    return wxString::Format("%s%u", UnitLetter(unit, numInternal), number);
}

// The legends are longer than the area is wide in the default font.
wxFont LegendFont()
{
    return wxFont(wxFontInfo(7).Family(wxFONTFAMILY_SWISS));
}
} // namespace

wxSize PicSigmNN::GetPaintArchitectureSize()
{
    return wxSize(ARCHITECTURE_WIDTH, CELL * NUM_NEURONS + 70);
}

wxSize PicSigmNN::GetPaintActivitySize()
{
    return wxSize((int)(1.5 * ARCHITECTURE_WIDTH), 15 * (NUM_UNITS - 1) + 145);
}

void PicSigmNN::PaintArchitecture(wxDC& dc, wxPoint& point, wxSize&)
{
    const int x0 = point.x + LABEL_WIDTH;
    const int y0 = point.y + HEADER_HEIGHT;
    dc.SetTextForeground(*wxBLACK);
    for (unsigned unit = 0; unit < NUM_UNITS; ++unit)
    {
        const char* letter = UnitLetter(unit, mNumInternal);
        dc.DrawText(letter, x0 + CELL * (int)unit + 2, point.y + 4);
        if (unit < NUM_NEURONS)
            dc.DrawText(letter, point.x + 6, y0 + CELL * (int)unit);
    }

    // One cell per weight: row the neuron, column where the input comes from.
    for (unsigned char n = 0; n < NUM_NEURONS; ++n)
    {
        for (unsigned char input = 0; input < NUM_UNITS; ++input)
        {
            const wxColour colour = SigmoidNN::StrengthColour(GetConn(n, input), WEIGHT_RANGE);
            dc.SetPen(wxPen(colour));
            dc.SetBrush(wxBrush(colour));
            dc.DrawRectangle(x0 + CELL * input, y0 + CELL * n, CELL, CELL);
        }
    }

    // Frame and the lines between neurons, sensors and the bias across, and
    // between internal and output neurons down.
    const int width = CELL * NUM_UNITS;
    const int height = CELL * NUM_NEURONS;
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(x0, y0, width + 1, height + 1);
    for (int column : {(int)NUM_NEURONS, (int)BIAS_UNIT})
        dc.DrawLine(x0 + CELL * column, y0, x0 + CELL * column, y0 + height + 1);
    if (mNumInternal > 0 && mNumInternal < NUM_NEURONS)
        dc.DrawLine(x0, y0 + CELL * mNumInternal, x0 + width + 1, y0 + CELL * mNumInternal);

    const wxFont previous = dc.GetFont();
    dc.SetFont(LegendFont());
    int y = y0 + height + 8;
    dc.DrawText("Synaptic strength: red = positive, blue = negative", point.x, y);
    y += LEGEND_LINE;
    dc.DrawText("I: Internal neuron | O: Output neuron | S: Sensor input | B: Bias neuron", point.x, y);
    if (previous.IsOk())
        dc.SetFont(previous);
}

void PicSigmNN::PaintActivity(wxDC& dc, wxPoint& point, wxSize& size)
{
    const wxFont previous = dc.GetFont();
    wxFont title = previous.IsOk() ? previous : *wxNORMAL_FONT;
    title.MakeBold();
    dc.SetFont(title);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText("PIC-SigmNN", point.x + TITLE_X, point.y + TITLE_Y);
    dc.SetFont(previous.IsOk() ? previous : *wxNORMAL_FONT);
    dc.SetPen(*wxBLACK_PEN);

    // One pixel column per cycle, the latest cycles when they do not fit.
    const unsigned visible = (unsigned)std::max(1, size.GetWidth() - TRACE_LEFT - 10);
    const unsigned current = mCurrentCycle;
    const unsigned first = current + 1 > visible ? current + 1 - visible : 0;
    // The bias is constant (-1): its row would stay empty.
    for (unsigned unit = 0; unit < BIAS_UNIT; ++unit)
    {
        const int top = point.y + TRACE_TOP + TRACE_ROW * (int)unit;
        const int base = top + MembranePotentialDrawHeight + 2;
        dc.DrawText(NumberedUnitLetter(unit, mNumInternal), point.x + TITLE_X, top);
        for (unsigned c = first; c <= current; ++c)
        {
            const float value = std::min(GetActivity(unit, (unsigned short)c), 1.0f);
            const int height = (int)(MembranePotentialDrawHeight * value);
            if (height <= 0)
                continue;
            const int x = point.x + TRACE_LEFT + (int)(c - first);
            dc.DrawLine(x, base, x, base - height);
        }
    }
}
