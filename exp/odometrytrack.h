#ifndef MORAVEL_EXP_ODOMETRYTRACK_H
#define MORAVEL_EXP_ODOMETRYTRACK_H

#include <cstddef>
#include <deque>

#include <wx/gdicmn.h>

class Khepera;
class wxDC;

// The odometry track the camera experiments draw: the pose integrated from
// the wheel position changes of each painted cycle (distance (dl + dr) / 16,
// turn (dl - dr) x 0.16 / 53 radians), drawn as connected lines. It only
// grows while the view paints, and keeps its latest MAX_POINTS points.
class OdometryTrack
{
public:
    static constexpr size_t MAX_POINTS = 10000;

    // With delta positions enabled on `khepera` (null: none), extends the
    // track by its last changes and draws it offset by (x + 400, y + 400).
    void ExtendAndPaint(wxDC& dc, Khepera* khepera, int x, int y);
    size_t GetLength() const { return mPoints.size(); }

private:
    float X = 0.0f, Y = 0.0f, Theta = 0.0f;
    std::deque<wxPoint> mPoints;
};

#endif
