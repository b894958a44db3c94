// Drawing of the embedded spiking network: its connection matrix and the
// spike rasters of its neurons and sensors.
#include <algorithm>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/pen.h>

#include "nn/picspiking/picnn.h"

namespace
{
const int CELL = 12;
// Room for the neurons' circles left of the rows and above the columns.
const int MATRIX_LEFT = 40;
const int MATRIX_TOP = 50;
const int CIRCLE_RADIUS = 4;
const int GROUP_LABEL_Y = 12;
// The activity's title, where the rasters start below it, the height of a
// raster row and the room for its label.
const int TITLE_X = 10;
const int TITLE_Y = 10;
const int RASTER_TOP = 40;
const int RASTER_ROW = 13;
const int RASTER_LEFT = 30;

wxFont LabelFont()
{
    return wxFont(wxFontInfo(7).Family(wxFONTFAMILY_SWISS));
}

// A neuron's circle is filled when it is excitatory; sensors are grey.
void DrawUnitCircle(wxDC& dc, int x, int y, bool neuron, bool excitatory)
{
    dc.SetPen(*wxBLACK_PEN);
    if (!neuron)
        dc.SetBrush(*wxLIGHT_GREY_BRUSH);
    else
        dc.SetBrush(excitatory ? *wxBLACK_BRUSH : *wxWHITE_BRUSH);
    dc.DrawCircle(x, y, CIRCLE_RADIUS);
}

// Sensors are numbered from 0 again after the neurons: unit 7 is "N7", unit 8 is "S0" and unit 39
// is "S31".
wxString UnitLabel(unsigned unit)
{
    return unit < PicNN::NUM_NEURONS ? wxString::Format("N%u", unit)
                                     : wxString::Format("S%u", unit - PicNN::NUM_NEURONS);
}
} // namespace

wxSize PicNN::GetPaintArchitectureSize()
{
    // With 40 units and 8 neurons this is 530 by 166 pixels. The 50 and 70 cover MATRIX_LEFT and
    // MATRIX_TOP plus a margin of 10 and 20, so they must grow with those constants.
    return wxSize(CELL * NUM_UNITS + 50, CELL * NUM_NEURONS + 70);
}

wxSize PicNN::GetPaintActivitySize()
{
    // The 13 per unit matches RASTER_ROW, and both must change together or the lower rows no
    // longer fit. For 40 units the size is 795 by 650, while the rasters end at 40 + 13 * 40 =
    // 560.
    return wxSize(18 * NUM_UNITS + 75, 13 * NUM_UNITS + 130);
}

void PicNN::PaintArchitecture(wxDC& dc, wxPoint& point, wxSize&)
{
    const int left = point.x + MATRIX_LEFT;
    const int top = point.y + MATRIX_TOP;
    const unsigned char signs = GetNeuronSigns();

    // The caller's font is put back at the end, but only if it was valid, since a device context
    // may have none set.
    wxFont previous = dc.GetFont();
    dc.SetFont(LabelFont());
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText("Neurons", left, point.y + GROUP_LABEL_Y);
    dc.DrawText("Sensors", left + CELL * NUM_NEURONS + 2, point.y + GROUP_LABEL_Y);

    for (unsigned column = 0; column < NUM_UNITS; ++column)
    {
        const bool neuron = column < NUM_NEURONS;
        // Sensor columns pass false for the sign, because the sign byte covers just the 8 neurons.
        // Column 7 tests 0x80 >> 7 = 1, the last neuron's bit.
        DrawUnitCircle(dc, left + CELL * (int)column + CELL / 2, top - CELL / 2 - 2, neuron,
                       neuron && (signs & (0x80 >> column)));
    }
    for (unsigned row = 0; row < NUM_NEURONS; ++row)
        DrawUnitCircle(dc, left - CELL / 2 - 4, top + CELL * (int)row + CELL / 2, true, signs & (0x80 >> row));

    for (unsigned row = 0; row < NUM_NEURONS; ++row)
    {
        const unsigned char fromNeurons = GetConn((unsigned char)row);
        const pnnInput fromSensors = GetConnS((unsigned char)row);
        for (unsigned column = 0; column < NUM_UNITS; ++column)
        {
            // The row is the receiving neuron and the column the sender. Neuron columns are read
            // from the top bit down; column 8 is sensor 0 at bit 31 and column 39 is sensor 31 at
            // bit 0.
            const bool connected = column < NUM_NEURONS
                                       ? (fromNeurons & (0x80 >> column)) != 0
                                       : ((fromSensors >> (31 - (column - NUM_NEURONS))) & 1) != 0;
            dc.SetPen(*wxLIGHT_GREY_PEN);
            dc.SetBrush(connected ? *wxBLACK_BRUSH : *wxWHITE_BRUSH);
            dc.DrawRectangle(left + CELL * (int)column, top + CELL * (int)row, CELL, CELL);
        }
    }
    // The line between the neuron and the sensor columns.
    dc.SetPen(*wxBLACK_PEN);
    const int split = left + CELL * NUM_NEURONS;
    dc.DrawLine(split, top - 2, split, top + CELL * NUM_NEURONS + 2);
    if (previous.IsOk())
        dc.SetFont(previous);
}

void PicNN::PaintActivity(wxDC& dc, wxPoint& point, wxSize& size)
{
    wxFont previous = dc.GetFont();
    // The bold face is set on a separate font object, so the font restored at the end keeps its
    // weight. The normal font stands in when the context has no valid one.
    wxFont title = previous.IsOk() ? previous : *wxNORMAL_FONT;
    title.MakeBold();
    dc.SetFont(title);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText("PicNN", point.x + TITLE_X, point.y + TITLE_Y);
    dc.SetFont(LabelFont());
    dc.SetPen(*wxBLACK_PEN);

    // One cycle takes 8 / 1 * 5 = 40 pixels with 8 updates. The divisor must match the step of the
    // update loop below, or the number of visible cycles comes out wrong.
    const int perCycle = mUpdatesPerCycle / NumUpdatesToDrawRatio * DisplaySpaceSpikes;
    // A width of 795 gives 755 / 40 = 18 cycles. At least one is kept, so a very narrow window
    // still shows the current cycle and the value stays positive for the unsigned casts below.
    const int visible = std::max(1, (size.GetWidth() - RASTER_LEFT - 10) / perCycle);
    const unsigned current = mCurrentCycle;
    // The window ends with the current cycle: at cycle 20 with 18 visible it starts at 3. The
    // comparison comes first because the unsigned subtraction would wrap around during the early
    // cycles.
    const unsigned first = current + 1 > (unsigned)visible ? current + 1 - (unsigned)visible : 0;
    for (unsigned unit = 0; unit < NUM_UNITS; ++unit)
    {
        const int top = point.y + RASTER_TOP + RASTER_ROW * (int)unit;
        const int bottom = top + SpikeDrawHeight;
        dc.DrawText(UnitLabel(unit), point.x + 2, top - 1);
        int x = point.x + RASTER_LEFT;
        for (unsigned c = first; c <= current; ++c)
        {
            for (unsigned u = 0; u < mUpdatesPerCycle; u += NumUpdatesToDrawRatio)
            {
                // A spike is a full-height line and silence a short tick, so the time axis stays
                // readable. Cycles that were not recorded also read as silent.
                if (GetActivity(unit, (unsigned short)c, u))
                    dc.DrawLine(x, bottom, x, top);
                else
                    dc.DrawLine(x, bottom, x, bottom - 1);
                x += DisplaySpaceSpikes;
            }
            // The cycle's separator, in the gap after its last update.
            dc.DrawLine(x - 1, bottom + 2, x - 1, top - 2);
        }
    }
    if (previous.IsOk())
        dc.SetFont(previous);
}
