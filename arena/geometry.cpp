#include "arena/geometry.h"

#include <algorithm>
#include <cmath>

namespace arenageom
{
namespace
{
// Smallest non-negative root s of |p + s * d - c| = r for a general (non-unit)
// direction d, or a negative value when there is none.
double FirstCircleEntry(const Vec2& p, const Vec2& d, const Vec2& c, double r)
{
    const Vec2 m = p - c;
    const double a = d.Length2();
    if (a <= 0.0)
        return -1.0;
    const double b = m.Dot(d);
    const double cc = m.Length2() - r * r;
    const double disc = b * b - a * cc;
    if (disc < 0.0)
        return -1.0;
    const double s = (-b - std::sqrt(disc)) / a;
    return s;
}

// Closest point of the segment a-b to p.
Vec2 ClosestOnSegment(const Vec2& p, const Vec2& a, const Vec2& b)
{
    const Vec2 ab = b - a;
    const double len2 = ab.Length2();
    double u = len2 > 0.0 ? (p - a).Dot(ab) / len2 : 0.0;
    u = std::clamp(u, 0.0, 1.0);
    return a + ab * u;
}
} // namespace

double PointSegmentDistance(const Vec2& p, const Vec2& a, const Vec2& b)
{
    return (p - ClosestOnSegment(p, a, b)).Length();
}

bool RaySegment(const Vec2& origin, const Vec2& dir, const Vec2& a, const Vec2& b, double maxT, double& t)
{
    const Vec2 e = b - a;
    const double denom = dir.Cross(e);
    if (std::fabs(denom) < 1e-12)
        return false; // parallel: a grazing ray does not reflect
    const Vec2 w = a - origin;
    const double tt = w.Cross(e) / denom;
    const double u = w.Cross(dir) / denom;
    if (tt < 0.0 || tt > maxT || u < 0.0 || u > 1.0)
        return false;
    t = tt;
    return true;
}

bool RayCircle(const Vec2& origin, const Vec2& dir, const Vec2& centre, double radius, double maxT, double& t)
{
    const Vec2 m = origin - centre;
    const double c = m.Length2() - radius * radius;
    if (c <= 0.0)
    {
        t = 0.0;
        return true;
    }
    const double b = m.Dot(dir);
    if (b > 0.0)
        return false; // pointing away
    const double disc = b * b - c;
    if (disc < 0.0)
        return false;
    const double tt = -b - std::sqrt(disc);
    if (tt > maxT)
        return false;
    t = std::max(0.0, tt);
    return true;
}

double SweepDiscSegment(const Vec2& start, const Vec2& delta, double radius, const Vec2& a, const Vec2& b)
{
    if (delta.Length2() <= 0.0)
        return 1.0;
    const Vec2 closest = ClosestOnSegment(start, a, b);
    const Vec2 away = start - closest;
    if (away.Length2() < radius * radius)
        return away.Dot(delta) < 0.0 ? 0.0 : 1.0; // overlapping: only moving out is allowed

    double best = 1.0;
    // The two long sides of the capsule around the segment.
    const Vec2 e = b - a;
    const double len = e.Length();
    if (len > 0.0)
    {
        const Vec2 n = Vec2(-e.y, e.x) * (1.0 / len);
        const double side = (start - a).Dot(n) >= 0.0 ? 1.0 : -1.0;
        const Vec2 offset = n * (side * radius);
        const double dist = (start - a).Dot(n) * side - radius; // gap to the near side
        const double approach = -delta.Dot(n) * side;            // closing speed per unit s
        if (approach > 0.0)
        {
            const double s = dist / approach;
            if (s >= 0.0 && s <= best)
            {
                const Vec2 hit = start + delta * s - offset;
                const double u = (hit - a).Dot(e) / (len * len);
                if (u >= 0.0 && u <= 1.0)
                    best = s;
            }
        }
    }
    // The rounded ends.
    for (const Vec2* end : {&a, &b})
    {
        const double s = FirstCircleEntry(start, delta, *end, radius);
        if (s >= 0.0 && s < best)
            best = s;
    }
    return best;
}

double SweepDiscCircle(const Vec2& start, const Vec2& delta, double radius, const Vec2& centre, double obstacleRadius)
{
    if (delta.Length2() <= 0.0)
        return 1.0;
    const double reach = radius + obstacleRadius;
    const Vec2 away = start - centre;
    if (away.Length2() < reach * reach)
        return away.Dot(delta) < 0.0 ? 0.0 : 1.0;
    const double s = FirstCircleEntry(start, delta, centre, reach);
    if (s >= 0.0 && s < 1.0)
        return s;
    return 1.0;
}
} // namespace arenageom
