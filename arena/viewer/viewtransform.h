#ifndef MORAVEL_ARENA_VIEWER_VIEWTRANSFORM_H
#define MORAVEL_ARENA_VIEWER_VIEWTRANSFORM_H

#include "arena/vec2.h"

// The mapping of the arena viewer from world millimetres (x right, y up) to
// window pixels (x right, y down): a scale in pixels per millimetre and the
// pixel where the world's origin lies. Zooming keeps the point under the
// cursor in place; the scale stays within MIN_SCALE ... MAX_SCALE.
class ViewTransform
{
public:
    static constexpr double MIN_SCALE = 0.005;
    static constexpr double MAX_SCALE = 100.0;

    // The whole world of `worldWidth` x `worldHeight` mm, as large as it fits
    // into `clientWidth` x `clientHeight` pixels with `margin` pixels around,
    // centred.
    void Fit(double worldWidth, double worldHeight, int clientWidth, int clientHeight, int margin);
    // By `factor` (above 1 closer) about the window point `screen`.
    void ZoomAt(double factor, const Vec2& screen);
    // Moves the picture by `dx`, `dy` pixels.
    void Pan(double dx, double dy);
    // Puts the world point `world` in the middle of the window.
    void CentreOn(const Vec2& world, int clientWidth, int clientHeight);

    Vec2 ToScreen(const Vec2& world) const { return Vec2(mOrigin.x + world.x * mScale, mOrigin.y - world.y * mScale); }
    Vec2 ToWorld(const Vec2& screen) const
    {
        return Vec2((screen.x - mOrigin.x) / mScale, (mOrigin.y - screen.y) / mScale);
    }
    // Pixels per millimetre.
    double Scale() const { return mScale; }

private:
    double mScale = 1.0;
    Vec2 mOrigin;
};

#endif
