/*
 * Computes the scale and origin that map world millimetres to window pixels, with y flipped.
 */
#include "arena/viewer/viewtransform.h"

#include <algorithm>
#include <cmath>

void ViewTransform::Fit(double worldWidth, double worldHeight, int clientWidth, int clientHeight, int margin)
{
    const double w = std::max(1.0, static_cast<double>(clientWidth - 2 * margin));
    const double h = std::max(1.0, static_cast<double>(clientHeight - 2 * margin));
    // For 1000 x 500 mm in 532 x 332 pixels with margin 16: min(500 / 1000, 300 / 500) = 0.5.
    const double scale = std::min(w / std::max(worldWidth, 1e-9), h / std::max(worldHeight, 1e-9));
    mScale = std::clamp(scale, MIN_SCALE, MAX_SCALE);
    CentreOn(Vec2(worldWidth / 2.0, worldHeight / 2.0), clientWidth, clientHeight);
}

void ViewTransform::ZoomAt(double factor, const Vec2& screen)
{
    // Written as a negation so that NaN is refused too.
    if (!(factor > 0.0) || !std::isfinite(factor))
        return;
    // Taken before the scale changes; the clamped scale then places the origin, so the anchor
    // holds at the limits too.
    const Vec2 anchor = ToWorld(screen);
    mScale = std::clamp(mScale * factor, MIN_SCALE, MAX_SCALE);
    // The world point under the cursor stays under it.
    mOrigin = Vec2(screen.x - anchor.x * mScale, screen.y + anchor.y * mScale);
}

void ViewTransform::Pan(double dx, double dy)
{
    mOrigin += Vec2(dx, dy);
}

void ViewTransform::CentreOn(const Vec2& world, int clientWidth, int clientHeight)
{
    mOrigin = Vec2(clientWidth / 2.0 - world.x * mScale, clientHeight / 2.0 + world.y * mScale);
}
