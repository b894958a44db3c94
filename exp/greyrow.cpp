/*
 * Draws values as rows of grey rectangles, either from ready grey bytes or from fractions that
 * GreyLevel converts first. PaintSelectedAndPreprocessed stacks one row of each kind with labels
 * and a legend. The pen, brush and text colour set on the device context stay set afterwards.
 */
#include "exp/greyrow.h"

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/pen.h>

namespace
{
// Where the rows of pixels start, right of their labels.
const int ROW_LEFT = 150;
}

unsigned char GreyLevel(float value)
{
    const float level = value * 255.0f;
    // The negated test also catches NaN, for which every ordered comparison is false; a plain
    // level <= 0 would let it through to the cast.
    if (!(level > 0.0f))
        return 0;
    // The limit is applied before the cast, because converting a float too large for the byte is
    // undefined. A value of 0.5 gives 127.5 and so 127.
    return level >= 255.0f ? 255 : (unsigned char)level;
}

void PaintGreyRow(wxDC& dc, int x, int y, const unsigned char* greys, size_t count, int width, int height, int step)
{
    dc.SetPen(*wxBLACK_PEN);
    for (size_t i = 0; i < count; ++i)
    {
        dc.SetBrush(wxBrush(wxColour(greys[i], greys[i], greys[i])));
        // With the default width of 15 and step of 14, neighbours overlap by one pixel and share a
        // single border line.
        dc.DrawRectangle(x + step * (int)i, y, width, height);
    }
}

void PaintGreyRow(wxDC& dc, int x, int y, const float* values, size_t count, int width, int height, int step)
{
    dc.SetPen(*wxBLACK_PEN);
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned char grey = GreyLevel(values[i]);
        dc.SetBrush(wxBrush(wxColour(grey, grey, grey)));
        dc.DrawRectangle(x + step * (int)i, y, width, height);
    }
}

void PaintSelectedAndPreprocessed(wxDC& dc, int x, int y, const unsigned char* selected, size_t numSelected,
                                  const float* preprocessed, size_t numPreprocessed)
{
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText("Selected vision", x, y);
    // At the default height the rows end at y + 40 and y + 100, clear of the label at y + 60 and
    // the legend at y + 120.
    PaintGreyRow(dc, x + ROW_LEFT, y + 20, selected, numSelected);
    dc.DrawText("Preprocessed vision", x, y + 60);
    PaintGreyRow(dc, x + ROW_LEFT, y + 80, preprocessed, numPreprocessed);
    dc.DrawText("Black = 0%, white = 100%", x, y + 120);
}
