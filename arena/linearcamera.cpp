/*
 * Turns the robot's pose into one ray per pixel and keeps the resulting greys until the next
 * active Sense or a Reset. Reset blanks the pixels but leaves the active flag as it is.
 */
#include "arena/linearcamera.h"

#include <algorithm>
#include <cmath>

#include "arena/arenanoise.h"
#include "arena/arenarobot.h"
#include "arena/world.h"

namespace
{
const double DEG = 3.14159265358979323846 / 180.0;
const double MAX_RANGE = 3000.0;
} // namespace

LinearCamera::LinearCamera(const SensorMount& mount, const LinearCameraModel& model)
    : mMount(mount), mField(model.fieldDegrees * DEG), mPixels(static_cast<size_t>(std::max(1, model.pixels)), 0)
{
}

void LinearCamera::Reset(ArenaRobot&)
{
    std::fill(mPixels.begin(), mPixels.end(), 0);
}

void LinearCamera::Sense(const ArenaRobot& robot, const SenseContext& context)
{
    if (!mActive)
        return;
    const Pose& pose = robot.GetPose();
    const Vec2 origin = pose.ToWorld(mMount.position, context.cosHeading, context.sinHeading);
    const int count = GetPixelCount();
    for (int i = 0; i < count; ++i)
    {
        // The half puts the ray in the pixel's middle: 16 pixels over 36 degrees are 2.25 each, so
        // pixel 0 looks 16.875 degrees left and pixel 15 as far right.
        const double angle = pose.heading + mMount.heading + mField / 2.0 - mField * (i + 0.5) / count;
        const Vec2 dir = Vec2::FromAngle(angle);
        RayHit hit;
        double grey = 0.0;
        if (context.world.CastRay(origin, dir, MAX_RANGE, context.bodies, hit))
            grey = context.world.CameraGrey(hit, origin, dir) * (1.0 - 0.3 * std::min(hit.distance / 1000.0, 1.0));
        // Noise is drawn even when the ray met nothing, so an active camera takes one draw per
        // pixel.
        grey += 3.0 * context.noise.Gaussian();
        mPixels[i] = static_cast<int>(std::lround(std::clamp(grey, 0.0, 255.0)));
    }
}
