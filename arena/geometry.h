#ifndef MORAVEL_ARENA_GEOMETRY_H
#define MORAVEL_ARENA_GEOMETRY_H

#include "arena/vec2.h"

// Intersection tests of the arena. Rays are origin + t * dir with a unit
// direction, t in millimetres; sweeps are start + s * delta with s in [0, 1].
namespace arenageom
{
// Distance from `p` to the segment a-b.
double PointSegmentDistance(const Vec2& p, const Vec2& a, const Vec2& b);

// First t in [0, maxT] where the ray meets the segment a-b.
bool RaySegment(const Vec2& origin, const Vec2& dir, const Vec2& a, const Vec2& b, double maxT, double& t);

// First t in [0, maxT] where the ray meets the circle; 0 when the origin lies inside.
bool RayCircle(const Vec2& origin, const Vec2& dir, const Vec2& centre, double radius, double maxT, double& t);

// Fraction s in [0, 1] of `delta` a disc of `radius` starting at `start`
// can travel before touching the segment a-b (1 when it never touches).
// A disc that already overlaps the segment may move away but not further in.
double SweepDiscSegment(const Vec2& start, const Vec2& delta, double radius, const Vec2& a, const Vec2& b);

// The same against a circle (a cylinder of radius `obstacleRadius`).
double SweepDiscCircle(const Vec2& start, const Vec2& delta, double radius, const Vec2& centre, double obstacleRadius);
} // namespace arenageom

#endif
