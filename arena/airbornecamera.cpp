/*
 * Turns a pose in the world into a row of grey bytes by casting one ray per pixel and adding noise
 * from the caller's generator.
 */
#include "arena/airbornecamera.h"

#include <algorithm>
#include <cmath>

#include "arena/arenanoise.h"
#include "arena/world.h"

namespace
{
const double DEG = 3.14159265358979323846 / 180.0;
const double MAX_RANGE = 10000.0;
} // namespace

std::vector<uint8_t> AirborneCameraRow(const World& world, const Pose& pose, int count, double fieldDegrees,
                                       double gain, ArenaNoise& noise)
{
    std::vector<uint8_t> row;
    const double field = fieldDegrees * DEG;
    const std::vector<Cylinder> noBodies;
    for (int i = 0; i < count; ++i)
    {
        // Rays go through pixel centres: 6 pixels over 120 degrees look at +50, +30, +10, -10, -30
        // and -50 from the heading.
        const double angle = pose.heading + field / 2.0 - field * (i + 0.5) / count;
        const Vec2 dir = Vec2::FromAngle(angle);
        RayHit hit;
        double grey = 0.0;
        if (world.CastRay(pose.position, dir, MAX_RANGE, noBodies, hit))
            grey = world.CameraGrey(hit, pose.position, dir) * (1.0 - 0.3 * std::min(hit.distance / 1000.0, 1.0));
        // Noise is drawn even when the ray meets nothing, so the number of draws depends only on
        // `count`.
        grey = grey * gain + 3.0 * noise.Gaussian();
        row.push_back(static_cast<uint8_t>(std::lround(std::clamp(grey, 0.0, 255.0))));
    }
    return row;
}
