/*
 * Answers geometric questions about the arena: what lies near a point, what a ray meets first, how
 * far a disc can move and how bright a surface or the floor looks. CollectNear fills a NearSet
 * that CastRay, CastFan and Sweep then search, while the other queries look at the world's own
 * lists or the grid. Ray results are used as multiples of the direction, so directions need length
 * 1 for distances to be millimetres. All rays share one scheme: a running nearest distance that
 * each hit shortens.
 */
#include "arena/world.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "arena/geometry.h"

void World::SetSize(double width, double height)
{
    mWidth = width;
    mHeight = height;
}

void World::BuildIndex(double cellSize)
{
    // The arrays are filled in the order of mWalls and mCylinders, so an index into them is also
    // an index into the world's lists. Robots' bodies move and stay out of the grid.
    std::vector<Vec2> wallA, wallB, centres;
    std::vector<double> radii;
    for (const Wall& w : mWalls)
    {
        wallA.push_back(w.a);
        wallB.push_back(w.b);
    }
    for (const Cylinder& c : mCylinders)
    {
        centres.push_back(c.centre);
        radii.push_back(c.radius);
    }
    mGrid.Build(wallA, wallB, centres, radii, cellSize);
    mIndexed = true;
}

void World::CollectNear(const Vec2& centre, double reach, NearSet& out) const
{
    out.walls.clear();
    out.cylinders.clear();
    // Bodies are cleared but not refilled here, so a caller has to add them after this call.
    out.bodies.clear();
    if (!mIndexed)
    {
        for (size_t i = 0; i < mWalls.size(); ++i)
            out.walls.push_back(static_cast<int>(i));
        for (size_t i = 0; i < mCylinders.size(); ++i)
            out.cylinders.push_back(static_cast<int>(i));
    }
    else
    {
        // Every object is listed in each cell its surface touches, so the
        // cells of the square around the centre hold all within reach.
        mGrid.Near(centre, reach, out.walls, out.cylinders);
    }
    // The exact test keeps what really lies within reach.
    size_t kept = 0;
    // Filters in place: `kept` never passes the entry being read, so only entries already tested
    // are overwritten.
    for (int i : out.walls)
        if (arenageom::PointSegmentDistance(centre, mWalls[i].a, mWalls[i].b) <= reach)
            out.walls[kept++] = i;
    out.walls.resize(kept);
    kept = 0;
    for (int i : out.cylinders)
    {
        // Compares squares to save a root: with reach 50 and radius 20, centres up to 70 mm apart
        // stay (4900).
        const double r = reach + mCylinders[i].radius;
        if ((mCylinders[i].centre - centre).Length2() <= r * r)
            out.cylinders[kept++] = i;
    }
    out.cylinders.resize(kept);
}

namespace
{
// `best` is both the limit for this test and its result, so a later, farther object can't replace
// a nearer one; at equal distance the later one wins. Each field of `hit` is written, so nothing
// remains of an earlier cylinder hit, and without a hit it keeps its old contents.
void TryWall(const Wall& w, int index, const Vec2& origin, const Vec2& dir, double& best, RayHit& hit, bool& found)
{
    double t;
    if (arenageom::RaySegment(origin, dir, w.a, w.b, best, t) && t <= best)
    {
        best = t;
        hit.distance = t;
        hit.kind = SURFACE_WALL;
        hit.colour = w.colour;
        hit.radius = 0.0;
        hit.wall = index;
        hit.cylinder = -1;
        found = true;
    }
}

// `index` is -1 for a robot's body.
void TryCylinder(const Cylinder& c, int index, const Vec2& origin, const Vec2& dir, double& best, RayHit& hit,
                 bool& found)
{
    double t;
    if (arenageom::RayCircle(origin, dir, c.centre, c.radius, best, t) && t <= best)
    {
        best = t;
        hit.distance = t;
        hit.kind = SURFACE_CYLINDER;
        hit.colour = c.colour;
        hit.radius = c.radius;
        hit.wall = -1;
        hit.cylinder = index;
        found = true;
    }
}
} // namespace

bool World::CastRay(const Vec2& origin, const Vec2& dir, double maxRange, const NearSet& near, RayHit& hit) const
{
    double best = maxRange;
    bool found = false;
    for (int i : near.walls)
        TryWall(mWalls[i], i, origin, dir, best, hit, found);
    for (int i : near.cylinders)
        TryCylinder(mCylinders[i], i, origin, dir, best, hit, found);
    for (const Cylinder& c : near.bodies)
        TryCylinder(c, -1, origin, dir, best, hit, found);
    return found;
}

bool World::CastRay(const Vec2& origin, const Vec2& dir, double maxRange, const std::vector<Cylinder>& bodies,
                    RayHit& hit) const
{
    double best = maxRange;
    bool found = false;
    if (mIndexed)
    {
        // The cells along the ray hold every object it can meet.
        mGrid.Along(origin, origin + dir * maxRange, [&](int entry) {
            // Grid entries from 0 up are walls, negative ones cylinders: -1 is cylinder 0 and -3
            // is cylinder 2. Meeting an object again in another cell changes nothing, as it gives
            // the same distance.
            if (entry >= 0)
                TryWall(mWalls[entry], entry, origin, dir, best, hit, found);
            else
                TryCylinder(mCylinders[-1 - entry], -1 - entry, origin, dir, best, hit, found);
            // The walk goes on after a hit, because the first object listed along the way need not
            // be the nearest.
            return false;
        });
    }
    else
    {
        for (size_t i = 0; i < mWalls.size(); ++i)
            TryWall(mWalls[i], static_cast<int>(i), origin, dir, best, hit, found);
        for (size_t i = 0; i < mCylinders.size(); ++i)
            TryCylinder(mCylinders[i], static_cast<int>(i), origin, dir, best, hit, found);
    }
    for (const Cylinder& c : bodies)
        TryCylinder(c, -1, origin, dir, best, hit, found);
    return found;
}

void World::CastFan(const Vec2& origin, const Vec2* dirs, int count, double maxRange, const NearSet& near,
                    RayHit* hits, bool* found) const
{
    // The middle ray stands for the whole fan in the tests below; of five rays it is dirs[2].
    const Vec2& ahead = dirs[count / 2];
    double best[8];
    const int n = count < 8 ? count : 8;
    for (int k = 0; k < n; ++k)
    {
        best[k] = maxRange;
        found[k] = false;
    }
    for (int i : near.walls)
    {
        const Wall& w = mWalls[i];
        // If both ends lie behind the middle ray's origin, so does all of the wall between them,
        // and no ray within 90 degrees of the middle can meet it.
        if ((w.a - origin).Dot(ahead) < 0.0 && (w.b - origin).Dot(ahead) < 0.0)
            continue;
        // `near` may have been collected with a larger reach than this fan's range, so distance is
        // tested again.
        if (arenageom::PointSegmentDistance(origin, w.a, w.b) > maxRange)
            continue;
        for (int k = 0; k < n; ++k)
            TryWall(w, i, origin, dirs[k], best[k], hits[k], found[k]);
    }
    auto tryDisc = [&](const Cylinder& c, int index) {
        const Vec2 to = c.centre - origin;
        const double reach = maxRange + c.radius;
        // A disc is behind only when its centre is more than a radius back: with radius 20, a
        // centre 15 mm behind still reaches 5 mm ahead.
        if (to.Dot(ahead) < -c.radius || to.Length2() > reach * reach)
            return;
        for (int k = 0; k < n; ++k)
            TryCylinder(c, index, origin, dirs[k], best[k], hits[k], found[k]);
    };
    for (int i : near.cylinders)
        tryDisc(mCylinders[i], i);
    for (const Cylinder& c : near.bodies)
        tryDisc(c, -1);
}

bool World::IsBlocked(const Vec2& a, const Vec2& b) const
{
    const Vec2 d = b - a;
    const double len = d.Length();
    // Equal points leave no direction to scale to length 1, and count as not blocked.
    if (len <= 0.0)
        return false;
    const Vec2 dir = d * (1.0 / len);
    double t;
    // Takes the grid's entry numbers, so the same test serves the grid walk and the plain loops,
    // which number cylinders the same way. Any hit is enough, so the distance in `t` goes unused.
    auto blocks = [&](int entry) {
        if (entry >= 0)
            return arenageom::RaySegment(a, dir, mWalls[entry].a, mWalls[entry].b, len, t);
        const Cylinder& c = mCylinders[-1 - entry];
        return arenageom::RayCircle(a, dir, c.centre, c.radius, len, t);
    };
    if (mIndexed)
        return mGrid.Along(a, b, blocks);
    for (size_t i = 0; i < mWalls.size(); ++i)
        if (blocks(static_cast<int>(i)))
            return true;
    for (size_t i = 0; i < mCylinders.size(); ++i)
        if (blocks(-1 - static_cast<int>(i)))
            return true;
    return false;
}

double World::Sweep(const Vec2& start, const Vec2& delta, double radius, const NearSet& near) const
{
    // Starts at the full move and takes the smallest fraction: 0.8 and 0.6 give 0.6. Only `near`
    // is tested, so it must cover the disc's radius plus the length of `delta` around `start`.
    double s = 1.0;
    for (int i : near.walls)
        s = std::min(s, arenageom::SweepDiscSegment(start, delta, radius, mWalls[i].a, mWalls[i].b));
    for (int i : near.cylinders)
        s = std::min(s, arenageom::SweepDiscCircle(start, delta, radius, mCylinders[i].centre, mCylinders[i].radius));
    for (const Cylinder& c : near.bodies)
        s = std::min(s, arenageom::SweepDiscCircle(start, delta, radius, c.centre, c.radius));
    return s;
}

bool World::Overlaps(const Vec2& centre, double radius) const
{
    // A disc that just touches a surface doesn't overlap it.
    return Clearance(centre) < radius;
}

double World::Clearance(const Vec2& centre) const
{
    // Stays infinite in a world without objects and turns negative inside a cylinder. Tests every
    // wall and cylinder, indexed or not.
    double best = std::numeric_limits<double>::infinity();
    for (const Wall& w : mWalls)
        best = std::min(best, arenageom::PointSegmentDistance(centre, w.a, w.b));
    for (const Cylinder& c : mCylinders)
        best = std::min(best, (c.centre - centre).Length() - c.radius);
    return best;
}

double World::FloorGrey(const Vec2& p) const
{
    // Runs backwards so that a patch added later covers earlier ones; edges belong to the patch.
    for (auto it = mPatches.rbegin(); it != mPatches.rend(); ++it)
        if (p.x >= it->min.x && p.x <= it->max.x && p.y >= it->min.y && p.y <= it->max.y)
            return it->GreyAt(p);
    return mFloorGrey;
}

double FloorPatch::GreyAt(const Vec2& p) const
{
    // Written as a negation so that a NaN size also means a plain patch.
    if (!(checkerSize > 0.0))
        return grey;
    const long column = static_cast<long>(std::floor((p.x - min.x) / checkerSize));
    const long row = static_cast<long>(std::floor((p.y - min.y) / checkerSize));
    // With 100 mm squares, the point 150, 50 from `min` is in column 1, row 0: odd, so
    // checkerGrey. Negative odd sums leave -1, which is not 0 either.
    return (column + row) % 2 == 0 ? grey : checkerGrey;
}

double StripePattern::GreyAt(double along) const
{
    // Without usable bands the surface counts as white; this also keeps a zero width or an
    // infinite position out of the division and cast below.
    if (greys.empty() || !(width > 0.0) || !std::isfinite(along))
        return 1.0;
    const double band = std::floor(along / width);
    const double n = static_cast<double>(greys.size());
    // The band number modulo the number of greys, also for negative positions.
    const double k = band - n * std::floor(band / n);
    // With three greys 10 mm wide, -5 mm is band -1, and -1 + 3 gives index 2, the last grey. The
    // min holds the index in range should rounding lift it to the count.
    const size_t index = std::min(greys.size() - 1, static_cast<size_t>(k));
    return greys[index];
}

double World::CameraGrey(const RayHit& hit, const Vec2& origin, const Vec2& dir) const
{
    int pattern = -1;
    double along = 0.0;
    const Vec2 point = origin + dir * hit.distance;
    if (hit.wall >= 0 && hit.wall < static_cast<int>(mWalls.size()))
    {
        const Wall& w = mWalls[hit.wall];
        pattern = w.pattern;
        // The offset continues a box's bands round its corners: 100 mm along the second wall of a
        // box 800 mm wide is 900 mm.
        along = w.patternOffset + (point - w.a).Length();
    }
    else if (hit.cylinder >= 0 && hit.cylinder < static_cast<int>(mCylinders.size()))
    {
        const Cylinder& c = mCylinders[hit.cylinder];
        pattern = c.pattern;
        const Vec2 radial = point - c.centre;
        double angle = std::atan2(radial.y, radial.x);
        // atan2 gives negative angles below the centre; a full turn more makes the arc grow
        // counter-clockwise from the east point all the way round.
        if (angle < 0.0)
            angle += 2.0 * 3.14159265358979323846;
        along = angle * c.radius;
    }
    // Surfaces with no pattern, or an index outside the list, fall through to the plain grey of
    // their colour.
    if (pattern >= 0 && pattern < static_cast<int>(mPatterns.size()))
        return 255.0 * std::clamp(mPatterns[pattern].GreyAt(along), 0.0, 1.0);
    return hit.colour == SURFACE_DARK ? DARK_CAMERA_GREY : WHITE_CAMERA_GREY;
}
