/*
 * Sorts walls and cylinders into a square grid so that a query looks at nearby cells instead of
 * the whole world. Build must run first and again after the obstacles change; it replaces the old
 * grid. Near then returns candidate indices, which may lie somewhat outside the reach, so exact
 * distances are left to the caller.
 */
#include "arena/obstaclegrid.h"

#include <algorithm>
#include <cmath>

#include "arena/geometry.h"

namespace
{
// True when the segment a-b meets the axis-aligned square of side `size` at `lo`.
bool SegmentMeetsCell(const Vec2& a, const Vec2& b, const Vec2& lo, double size)
{
    // 0.7072 is just above half the diagonal of a unit square, 0.70711, so rounding cannot lose a
    // cell that is touched at its corner.
    const Vec2 centre = lo + Vec2(size / 2, size / 2);
    // The segment's distance to the centre decides for a disc around the
    // square; that keeps a few cells near the corners too many, never too few.
    return arenageom::PointSegmentDistance(centre, a, b) <= size * 0.7072;
}
} // namespace

int ObstacleGrid::CellX(double x) const
{
    // Limited while still a double, because casting a value outside the range of int is undefined.
    // The results -1 and mColumns mean left and right of the grid.
    const double c = std::floor((x - mOrigin.x) / mCell);
    return c < -1.0 ? -1 : c > mColumns ? mColumns : static_cast<int>(c);
}

int ObstacleGrid::CellY(double y) const
{
    const double c = std::floor((y - mOrigin.y) / mCell);
    return c < -1.0 ? -1 : c > mRows ? mRows : static_cast<int>(c);
}

void ObstacleGrid::Build(const std::vector<Vec2>& wallA, const std::vector<Vec2>& wallB,
                         const std::vector<Vec2>& centres, const std::vector<double>& radii, double cellSize)
{
    // Zero columns mark an empty grid, which Near tests before it touches the cells.
    mColumns = mRows = 0;
    mStart.clear();
    mEntries.clear();
    if (wallA.empty() && centres.empty())
        return;
    // The bounds start inside out, so the first obstacle sets both corners.
    Vec2 lo(1e300, 1e300), hi(-1e300, -1e300);
    auto extend = [&lo, &hi](const Vec2& p, double r) {
        lo = Vec2(std::min(lo.x, p.x - r), std::min(lo.y, p.y - r));
        hi = Vec2(std::max(hi.x, p.x + r), std::max(hi.y, p.y + r));
    };
    for (size_t i = 0; i < wallA.size(); ++i)
    {
        extend(wallA[i], 0.0);
        extend(wallB[i], 0.0);
    }
    for (size_t i = 0; i < centres.size(); ++i)
        extend(centres[i], radii[i]);
    // The extra 1, half of it on each side through mOrigin, keeps the area above zero even for a
    // single point.
    const double width = hi.x - lo.x + 1.0, height = hi.y - lo.y + 1.0;
    // A large world gets larger cells, which limits the memory; the 1.01 leaves some room for
    // rounding columns and rows up.
    mCell = std::max(cellSize, std::sqrt(width * height / MAX_CELLS) * 1.01);
    mOrigin = lo - Vec2(0.5, 0.5);
    mColumns = std::max(1, static_cast<int>(std::ceil(width / mCell)));
    mRows = std::max(1, static_cast<int>(std::ceil(height / mCell)));

    // Two passes: count the entries of every cell, then fill them in.
    std::vector<std::vector<int32_t>> cells(static_cast<size_t>(mColumns) * mRows);
    auto clampX = [this](double x) { return std::clamp(CellX(x), 0, mColumns - 1); };
    auto clampY = [this](double y) { return std::clamp(CellY(y), 0, mRows - 1); };
    for (size_t i = 0; i < wallA.size(); ++i)
    {
        const Vec2& a = wallA[i];
        const Vec2& b = wallB[i];
        for (int y = clampY(std::min(a.y, b.y)); y <= clampY(std::max(a.y, b.y)); ++y)
            for (int x = clampX(std::min(a.x, b.x)); x <= clampX(std::max(a.x, b.x)); ++x)
                if (SegmentMeetsCell(a, b, mOrigin + Vec2(x * mCell, y * mCell), mCell))
                    cells[static_cast<size_t>(y) * mColumns + x].push_back(static_cast<int32_t>(i));
    }
    for (size_t i = 0; i < centres.size(); ++i)
    {
        const Vec2& c = centres[i];
        const double r = radii[i];
        // A cylinder is entered in all cells of its bounding square. Index i is stored as -1 - i,
        // so cylinder 0 becomes -1 and cannot be confused with wall 0.
        for (int y = clampY(c.y - r); y <= clampY(c.y + r); ++y)
            for (int x = clampX(c.x - r); x <= clampX(c.x + r); ++x)
                cells[static_cast<size_t>(y) * mColumns + x].push_back(-1 - static_cast<int32_t>(i));
    }
    // The lists are joined into one array: cells with 2, 0 and 3 entries give starts 0, 2, 2, 5,
    // the last marking the end of the final cell.
    mStart.reserve(cells.size() + 1);
    for (const std::vector<int32_t>& cell : cells)
    {
        mStart.push_back(static_cast<uint32_t>(mEntries.size()));
        mEntries.insert(mEntries.end(), cell.begin(), cell.end());
    }
    mStart.push_back(static_cast<uint32_t>(mEntries.size()));
}

void ObstacleGrid::Near(const Vec2& centre, double reach, std::vector<int>& walls, std::vector<int>& cylinders) const
{
    walls.clear();
    cylinders.clear();
    if (mColumns == 0)
        return;
    // Not clamped into the grid as in Build: with 10 columns, a query wholly to the right gives x0
    // = 10 and x1 = 9, and the loop finds nothing.
    const int x0 = std::max(0, CellX(centre.x - reach)), x1 = std::min(mColumns - 1, CellX(centre.x + reach));
    const int y0 = std::max(0, CellY(centre.y - reach)), y1 = std::min(mRows - 1, CellY(centre.y + reach));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            for (const int32_t* e = CellBegin(x, y); e != CellEnd(x, y); ++e)
                (*e >= 0 ? walls : cylinders).push_back(*e >= 0 ? *e : -1 - *e);
    // Objects spanning several cells come once, in the order of the world's lists.
    for (std::vector<int>* list : {&walls, &cylinders})
        if (list->size() > 1)
        {
            // Sorting comes first because std::unique removes only neighbouring duplicates.
            std::sort(list->begin(), list->end());
            list->erase(std::unique(list->begin(), list->end()), list->end());
        }
}
