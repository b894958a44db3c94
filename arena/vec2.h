#ifndef MORAVEL_ARENA_VEC2_H
#define MORAVEL_ARENA_VEC2_H

#include <cmath>

// A point or direction in the arena plane, in millimetres.
struct Vec2
{
    double x = 0.0;
    double y = 0.0;

    Vec2() = default;
    Vec2(double ax, double ay) : x(ax), y(ay) {}

    Vec2 operator+(const Vec2& o) const { return Vec2(x + o.x, y + o.y); }
    Vec2 operator-(const Vec2& o) const { return Vec2(x - o.x, y - o.y); }
    Vec2 operator*(double s) const { return Vec2(x * s, y * s); }
    Vec2& operator+=(const Vec2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }

    double Dot(const Vec2& o) const { return x * o.x + y * o.y; }
    double Cross(const Vec2& o) const { return x * o.y - y * o.x; }
    double Length2() const { return x * x + y * y; }
    double Length() const { return std::sqrt(Length2()); }

    // This vector turned counter-clockwise by `angle` radians.
    Vec2 Rotated(double angle) const
    {
        const double c = std::cos(angle), s = std::sin(angle);
        return Vec2(c * x - s * y, s * x + c * y);
    }
    // This vector turned counter-clockwise by the angle of cosine `c` and sine `s`.
    Vec2 Turned(double c, double s) const { return Vec2(c * x - s * y, s * x + c * y); }
    static Vec2 FromAngle(double angle) { return Vec2(std::cos(angle), std::sin(angle)); }
};

// Position and heading of a body: heading 0 points along +x, counter-clockwise positive (radians).
struct Pose
{
    Vec2 position;
    double heading = 0.0;

    // A point given in the body frame (x forward, y left) in world coordinates.
    Vec2 ToWorld(const Vec2& local) const { return position + local.Rotated(heading); }
    // The same with the heading's cosine and sine known.
    Vec2 ToWorld(const Vec2& local, double c, double s) const { return position + local.Turned(c, s); }
};

#endif
