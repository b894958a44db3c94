#ifndef MORAVEL_EXP_EGOMOTIONPLOT_H
#define MORAVEL_EXP_EGOMOTIONPLOT_H

#include <atomic>
#include <cstddef>
#include <vector>

#include <wx/gdicmn.h>

class wxDC;

// The curves the egomotion experiment plots: the real, the detected and the
// error of the forward speed and of the differential speed, one point per
// paint, 2 pixels apart.
//
// Threads: only the painting thread touches the point lists. The worker
// asks for a fresh plot (at every epoch start) through RequestClear, which
// only sets a flag that the next Paint honours; so a paint never reads a
// list while another thread clears it.
class EgomotionPlot
{
public:
    // The values of one cycle.
    struct Values
    {
        float speed, detectedSpeed, speedError;
        float diffSpeed, detectedDiffSpeed, diffSpeedError;
    };

    // Any thread: the next Paint starts the curves anew.
    void RequestClear() { mClearRequested = true; }

    // Painting thread: adds `values` to the curves (clearing them first when
    // requested, or when they would be wider than `width`), then draws the
    // speed plot and the differential-speed plot as enabled, at `x`, `y`.
    void Paint(wxDC& dc, int x, int y, int width, const Values& values, bool speed, bool diffSpeed);

    // Painting thread: the points in the first curve.
    size_t GetLength() const { return mSpeedPoints.size(); }

private:
    void Clear();
    // Draws a curve of points relative to (x, y).
    static void PaintCurve(wxDC& dc, const std::vector<wxPoint>& points, int x, int y);

    std::atomic<bool> mClearRequested{false};
    std::vector<wxPoint> mSpeedPoints, mDetectedSpeedPoints, mSpeedErrorPoints;
    std::vector<wxPoint> mDiffSpeedPoints, mDetectedDiffSpeedPoints, mDiffSpeedErrorPoints;
};

#endif
