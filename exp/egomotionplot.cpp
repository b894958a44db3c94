/*
 * Keeps six point lists, one per curve, and redraws them whole at each paint. Paint first honours
 * a pending clear or starts over at the right edge, then appends one point to every list, and
 * finally draws the enabled plots through PaintCurve. The lists grow and empty together, so the
 * length of one gives the x position for all.
 */
#include "exp/egomotionplot.h"

#include <cmath>

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/pen.h>

namespace
{
// Points of a curve are this many pixels apart.
const int POINT_STEP = 2;
// Height of the plots; the differential speed is drawn around its middle.
const int PLOT_HEIGHT = 120;

// The colours of the three kinds of curve, and their labels.
const wxColour REAL_COLOUR(0, 0, 200);
const wxColour DETECTED_COLOUR(200, 0, 0);
const wxColour ERROR_COLOUR(0, 150, 0);

// `value` x `scale` as whole pixels, the value limited to [-1, 1] (NaN is 0)
// so that a wild estimate stays near its plot.
int Pixels(float value, int scale)
{
    // NaN would pass both comparisons below, and converting it to int is undefined.
    if (std::isnan(value))
        return 0;
    const float limited = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
    return (int)(limited * (float)scale);
}
} // namespace

void EgomotionPlot::Clear()
{
    for (std::vector<wxPoint>* list : {&mSpeedPoints, &mDetectedSpeedPoints, &mSpeedErrorPoints, &mDiffSpeedPoints,
                                       &mDetectedDiffSpeedPoints, &mDiffSpeedErrorPoints})
        list->clear();
}

void EgomotionPlot::PaintCurve(wxDC& dc, const std::vector<wxPoint>& points, int x, int y)
{
    // A line needs two points, so the first point after a clear is drawn as a dot.
    if (points.size() > 1)
        dc.DrawLines((int)points.size(), points.data(), x, y);
    else if (points.size() == 1)
        dc.DrawPoint(x + points[0].x, y + points[0].y);
}

void EgomotionPlot::Paint(wxDC& dc, int x, int y, int width, const Values& v, bool speed, bool diffSpeed)
{
    // With a width of 300, the point at index 150 lands on x = 300; the next paint finds 151
    // points and starts over. The exchange comes first, so a request is consumed even when the
    // width alone would clear.
    if (mClearRequested.exchange(false) || (int)mSpeedPoints.size() > width / 2)
        Clear();
    const int px = POINT_STEP * (int)mSpeedPoints.size();
    // Screen y grows downwards: a speed of 0.25 or -0.25 gives 120 - 30 = 90. Points are added
    // even while a plot is switched off, so its curve is complete when it is shown.
    mSpeedPoints.push_back(wxPoint(px, PLOT_HEIGHT - Pixels(std::fabs(v.speed), PLOT_HEIGHT)));
    mDetectedSpeedPoints.push_back(wxPoint(px, PLOT_HEIGHT - Pixels(std::fabs(v.detectedSpeed), PLOT_HEIGHT)));
    mSpeedErrorPoints.push_back(wxPoint(px, PLOT_HEIGHT - Pixels(v.speedError, PLOT_HEIGHT)));
    // Signed offsets from the middle line: 0.5 gives -30, above it, and -0.5 gives 30, below it.
    mDiffSpeedPoints.push_back(wxPoint(px, -Pixels(v.diffSpeed, PLOT_HEIGHT / 2)));
    mDetectedDiffSpeedPoints.push_back(wxPoint(px, -Pixels(v.detectedDiffSpeed, PLOT_HEIGHT / 2)));
    mDiffSpeedErrorPoints.push_back(wxPoint(px, PLOT_HEIGHT - Pixels(v.diffSpeedError, PLOT_HEIGHT)));

    const struct
    {
        const char* text;
        int x;
        const wxColour& colour;
    } labels[] = {{"real", 120, REAL_COLOUR}, {"detected", 175, DETECTED_COLOUR}, {"error", 255, ERROR_COLOUR}};
    for (const auto& label : labels)
    {
        dc.SetTextForeground(label.colour);
        dc.DrawText(label.text, x + label.x, y + 70);
    }
    dc.SetTextForeground(*wxBLACK);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    if (speed)
    {
        dc.DrawText("Speed", x, y + 70);
        dc.SetPen(*wxBLACK_PEN);
        // The extra pixel puts the bottom border at y + 210, where a speed of 0 is drawn.
        dc.DrawRectangle(x, y + 90, width, PLOT_HEIGHT + 1);
        dc.SetPen(wxPen(REAL_COLOUR));
        PaintCurve(dc, mSpeedPoints, x, y + 90);
        dc.SetPen(wxPen(DETECTED_COLOUR));
        PaintCurve(dc, mDetectedSpeedPoints, x, y + 90);
        dc.SetPen(wxPen(ERROR_COLOUR));
        PaintCurve(dc, mSpeedErrorPoints, x, y + 90);
    }
    if (diffSpeed)
    {
        dc.DrawText("Diff Speed", x, y + 230);
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawRectangle(x, y + 250, width, PLOT_HEIGHT);
        dc.DrawLine(x, y + 310, x + width, y + 310);
        dc.SetPen(wxPen(REAL_COLOUR));
        PaintCurve(dc, mDiffSpeedPoints, x, y + 310);
        dc.SetPen(wxPen(DETECTED_COLOUR));
        PaintCurve(dc, mDetectedDiffSpeedPoints, x, y + 310);
        dc.SetPen(wxPen(ERROR_COLOUR));
        // Error points are measured from the top of the frame, not its middle, hence y + 250
        // instead of y + 310.
        PaintCurve(dc, mDiffSpeedErrorPoints, x, y + 250);
    }
    dc.SetPen(*wxBLACK_PEN);
}
