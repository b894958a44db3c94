/*
 * Integrates wheel position changes into a pose, one step per call, and redraws the whole stored
 * path.
 */
#include "exp/odometrytrack.h"

#include <cmath>

#include <wx/dc.h>
#include <wx/pen.h>

#include "robot/khepera.h"

void OdometryTrack::ExtendAndPaint(wxDC& dc, Khepera* khepera, int x, int y)
{
    if (!khepera || !khepera->GetSensorEnabled(SENSOR_DELTA_POSITION))
        return;
    const int dl = khepera->GetDeltaPositionLeft();
    const int dr = khepera->GetDeltaPositionRight();
    // Integer division drops the remainder: dl = 10 and dr = 13 give 23 / 16 = 1.
    const int distance = (dl + dr) / 16;
    // Both coordinates use the heading from before this step; the turn is added afterwards.
    X += std::cos(Theta) * (float)distance;
    Y += std::sin(Theta) * (float)distance;
    Theta += (float)(dl - dr) * 0.16f / 53.0f;
    // Only the stored point is cut to whole pixels; the pose keeps its fractions, so they still
    // add up.
    mPoints.push_back(wxPoint((int)X, (int)Y));
    if (mPoints.size() > MAX_POINTS)
        mPoints.pop_front();

    dc.SetPen(*wxBLACK_PEN);
    const int ox = x + 400, oy = y + 400;
    for (size_t i = 1; i < mPoints.size(); ++i)
        dc.DrawLine(ox + mPoints[i - 1].x, oy + mPoints[i - 1].y, ox + mPoints[i].x, oy + mPoints[i].y);
}
