#ifndef MORAVEL_ARENA_OBSTACLEGRID_H
#define MORAVEL_ARENA_OBSTACLEGRID_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "arena/vec2.h"

// A uniform grid over the world's walls and cylinders, so that a query near
// a point or along a line looks at the few objects of the cells it crosses,
// whatever the number of objects in the world. Each cell lists the objects
// whose surface passes through it: walls as indices >= 0, cylinder i as
// -1 - i.
class ObstacleGrid
{
public:
    // An empty grid: every query finds nothing.
    ObstacleGrid() = default;

    // Indexes the objects; `cellSize` is a cell's side in millimetres (it is
    // raised where the world would need more than MAX_CELLS cells).
    void Build(const std::vector<Vec2>& wallA, const std::vector<Vec2>& wallB, const std::vector<Vec2>& centres,
               const std::vector<double>& radii, double cellSize);

    // Walls and cylinders listed in the cells that overlap the square of
    // half-side `reach` around `centre`, each once and in ascending order.
    void Near(const Vec2& centre, double reach, std::vector<int>& walls, std::vector<int>& cylinders) const;

    // Calls visit(entry) for the entries of every cell the segment a-b passes
    // through, cell after cell from a towards b, until visit returns true
    // (then true). An object spanning several cells may be visited again.
    template <class Visit> bool Along(const Vec2& a, const Vec2& b, Visit visit) const;

    static constexpr int MAX_CELLS = 1 << 20;

private:
    int CellX(double x) const;
    int CellY(double y) const;
    const int32_t* CellBegin(int cx, int cy) const { return mEntries.data() + mStart[cy * mColumns + cx]; }
    const int32_t* CellEnd(int cx, int cy) const { return mEntries.data() + mStart[cy * mColumns + cx + 1]; }

    Vec2 mOrigin;
    double mCell = 1.0;
    int mColumns = 0;
    int mRows = 0;
    std::vector<uint32_t> mStart;  // per cell, the first entry; one more at the end
    std::vector<int32_t> mEntries; // the objects of every cell, cell after cell
};

template <class Visit> bool ObstacleGrid::Along(const Vec2& a, const Vec2& b, Visit visit) const
{
    if (mColumns == 0)
        return false;
    // Clip the segment to the grid (Liang and Barsky): nothing lies outside.
    const Vec2 full = b - a;
    double t0 = 0.0, t1 = 1.0;
    const double lo[2] = {mOrigin.x, mOrigin.y};
    const double hi[2] = {mOrigin.x + mColumns * mCell, mOrigin.y + mRows * mCell};
    const double p0[2] = {a.x, a.y}, dp[2] = {full.x, full.y};
    for (int k = 0; k < 2; ++k)
    {
        if (dp[k] == 0.0)
        {
            if (p0[k] < lo[k] || p0[k] > hi[k])
                return false;
            continue;
        }
        double ta = (lo[k] - p0[k]) / dp[k], tb = (hi[k] - p0[k]) / dp[k];
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1)
            return false;
    }
    const Vec2 from = a + full * t0, to = a + full * t1;
    // Cell walk along the clipped segment (Amanatides and Woo).
    int cx = std::min(mColumns - 1, std::max(0, CellX(from.x))), cy = std::min(mRows - 1, std::max(0, CellY(from.y)));
    const int ex = std::min(mColumns - 1, std::max(0, CellX(to.x))), ey = std::min(mRows - 1, std::max(0, CellY(to.y)));
    const Vec2 d = to - from;
    const int stepX = d.x > 0 ? 1 : -1, stepY = d.y > 0 ? 1 : -1;
    const double inf = 1e300;
    const double dtx = d.x != 0.0 ? mCell / std::fabs(d.x) : inf;
    const double dty = d.y != 0.0 ? mCell / std::fabs(d.y) : inf;
    const double fx = (from.x - mOrigin.x) / mCell - cx;
    const double fy = (from.y - mOrigin.y) / mCell - cy;
    double tx = d.x != 0.0 ? (stepX > 0 ? 1.0 - fx : fx) * dtx : inf;
    double ty = d.y != 0.0 ? (stepY > 0 ? 1.0 - fy : fy) * dty : inf;
    for (int guard = 0; guard < mColumns + mRows + 4; ++guard)
    {
        if (cx < 0 || cy < 0 || cx >= mColumns || cy >= mRows)
            return false;
        for (const int32_t* e = CellBegin(cx, cy); e != CellEnd(cx, cy); ++e)
            if (visit(*e))
                return true;
        if ((cx == ex && cy == ey) || (tx > 1.0 && ty > 1.0))
            return false;
        if (tx < ty)
        {
            cx += stepX;
            tx += dtx;
        }
        else
        {
            cy += stepY;
            ty += dty;
        }
    }
    return false;
}

#endif
