/*
 * Evaluates a piecewise linear curve by scanning its points in order for the first one at or
 * beyond the input.
 */
#include "arena/responsetable.h"

#include <cstddef>

ResponseTable::ResponseTable(std::initializer_list<std::pair<double, double>> points) : mPoints(points) {}

double ResponseTable::Eval(double x) const
{
    if (mPoints.empty())
        return 0.0;
    if (x <= mPoints.front().first)
        return mPoints.front().second;
    for (std::size_t i = 1; i < mPoints.size(); ++i)
    {
        const auto& p0 = mPoints[i - 1];
        const auto& p1 = mPoints[i];
        // Where points share an input, the first one answers for exactly that input: with (0, 10),
        // (5, 20), (5, 40), x = 5 gives 20.
        if (x <= p1.first)
        {
            const double span = p1.first - p0.first;
            if (span <= 0.0)
                return p1.second;
            // From (10, 100) to (20, 50), x = 14 gives 100 - 50 * 4 / 10 = 80.
            return p0.second + (p1.second - p0.second) * (x - p0.first) / span;
        }
    }
    return mPoints.back().second;
}

ResponseTable ResponseTable::ScaledInput(double factor) const
{
    ResponseTable t;
    t.mPoints = mPoints;
    for (auto& p : t.mPoints)
        p.first *= factor;
    return t;
}
