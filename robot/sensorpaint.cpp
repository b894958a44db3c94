/*
 * Draws grey squares and paired gauges for sensor panels and computes the mean shown beside them.
 * The drawing functions leave their last brush, and PaintGauges also its pen, set in the context,
 * so callers choose their own before drawing on.
 */
#include "robot/sensorpaint.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

void PaintGreySquares(wxDC& dc, const unsigned char* values, int count, int x, int y, int width, int height)
{
    for (int i = 0; i < count; ++i)
    {
        dc.SetBrush(wxBrush(wxColour(values[i], values[i], values[i])));
        dc.DrawRectangle(x + i * width, y, width, height);
    }
}

int MeanValue(const unsigned char* values, int count)
{
    if (count <= 0)
        return 0;
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += values[i];
    return sum / count;
}

void PaintGauges(wxDC& dc, const wxString& label, int first, int second, int x, int y)
{
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawText(label, x, y);
    const int centre = y + 50;
    const int values[2] = {first, second};
    for (int i = 0; i < 2; ++i)
    {
        int gx = x + 10 + i * 30;
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(gx, centre - 25, 12, 50);
        // +-127 fills 25 pixels up or down.
        int height = values[i] * 25 / 127;
        dc.SetBrush(*wxBLACK_BRUSH);
        // Screen y grows downward, so a positive bar starts above the centre and a negative one
        // starts at it.
        if (height > 0)
            dc.DrawRectangle(gx, centre - height, 12, height);
        else if (height < 0)
            dc.DrawRectangle(gx, centre, 12, -height);
    }
}
