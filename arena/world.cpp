#include "arena/world.h"

#include <algorithm>
#include <limits>

#include "arena/geometry.h"

void World::SetSize(double width, double height)
{
    mWidth = width;
    mHeight = height;
}

void World::CollectNear(const Vec2& centre, double reach, NearSet& out) const
{
    out.walls.clear();
    out.cylinders.clear();
    for (size_t i = 0; i < mWalls.size(); ++i)
        if (arenageom::PointSegmentDistance(centre, mWalls[i].a, mWalls[i].b) <= reach)
            out.walls.push_back(static_cast<int>(i));
    for (size_t i = 0; i < mCylinders.size(); ++i)
    {
        const double r = reach + mCylinders[i].radius;
        if ((mCylinders[i].centre - centre).Length2() <= r * r)
            out.cylinders.push_back(static_cast<int>(i));
    }
}

namespace
{
void TryWall(const Wall& w, const Vec2& origin, const Vec2& dir, double& best, RayHit& hit, bool& found)
{
    double t;
    if (arenageom::RaySegment(origin, dir, w.a, w.b, best, t) && t <= best)
    {
        best = t;
        hit.distance = t;
        hit.kind = SURFACE_WALL;
        hit.colour = w.colour;
        hit.radius = 0.0;
        found = true;
    }
}

void TryCylinder(const Cylinder& c, const Vec2& origin, const Vec2& dir, double& best, RayHit& hit, bool& found)
{
    double t;
    if (arenageom::RayCircle(origin, dir, c.centre, c.radius, best, t) && t <= best)
    {
        best = t;
        hit.distance = t;
        hit.kind = SURFACE_CYLINDER;
        hit.colour = c.colour;
        hit.radius = c.radius;
        found = true;
    }
}
} // namespace

bool World::CastRay(const Vec2& origin, const Vec2& dir, double maxRange, const NearSet& near, RayHit& hit) const
{
    double best = maxRange;
    bool found = false;
    for (int i : near.walls)
        TryWall(mWalls[i], origin, dir, best, hit, found);
    for (int i : near.cylinders)
        TryCylinder(mCylinders[i], origin, dir, best, hit, found);
    return found;
}

bool World::CastRay(const Vec2& origin, const Vec2& dir, double maxRange, RayHit& hit) const
{
    double best = maxRange;
    bool found = false;
    for (const Wall& w : mWalls)
        TryWall(w, origin, dir, best, hit, found);
    for (const Cylinder& c : mCylinders)
        TryCylinder(c, origin, dir, best, hit, found);
    return found;
}

bool World::IsBlocked(const Vec2& a, const Vec2& b) const
{
    const Vec2 d = b - a;
    const double len = d.Length();
    if (len <= 0.0)
        return false;
    const Vec2 dir = d * (1.0 / len);
    double t;
    for (const Wall& w : mWalls)
        if (arenageom::RaySegment(a, dir, w.a, w.b, len, t))
            return true;
    for (const Cylinder& c : mCylinders)
        if (arenageom::RayCircle(a, dir, c.centre, c.radius, len, t))
            return true;
    return false;
}

double World::Sweep(const Vec2& start, const Vec2& delta, double radius, const NearSet& near) const
{
    double s = 1.0;
    for (int i : near.walls)
        s = std::min(s, arenageom::SweepDiscSegment(start, delta, radius, mWalls[i].a, mWalls[i].b));
    for (int i : near.cylinders)
        s = std::min(s, arenageom::SweepDiscCircle(start, delta, radius, mCylinders[i].centre, mCylinders[i].radius));
    return s;
}

bool World::Overlaps(const Vec2& centre, double radius) const
{
    return Clearance(centre) < radius;
}

double World::Clearance(const Vec2& centre) const
{
    double best = std::numeric_limits<double>::infinity();
    for (const Wall& w : mWalls)
        best = std::min(best, arenageom::PointSegmentDistance(centre, w.a, w.b));
    for (const Cylinder& c : mCylinders)
        best = std::min(best, (c.centre - centre).Length() - c.radius);
    return best;
}

double World::FloorGrey(const Vec2& p) const
{
    for (auto it = mPatches.rbegin(); it != mPatches.rend(); ++it)
        if (p.x >= it->min.x && p.x <= it->max.x && p.y >= it->min.y && p.y <= it->max.y)
            return it->grey;
    return mFloorGrey;
}
