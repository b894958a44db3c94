#include "arena/linearcamera.h"

#include <algorithm>
#include <cmath>

#include "arena/arenanoise.h"
#include "arena/arenarobot.h"
#include "arena/world.h"

namespace
{
const double FIELD = 36.0 * 3.14159265358979323846 / 180.0;
const double MAX_RANGE = 3000.0;
} // namespace

LinearCamera::LinearCamera(const SensorMount& mount) : mMount(mount) {}

void LinearCamera::Reset(ArenaRobot&)
{
    mPixels.fill(0);
}

void LinearCamera::Sense(const ArenaRobot& robot, const SenseContext& context)
{
    if (!mActive)
        return;
    const Pose& pose = robot.GetPose();
    const Vec2 origin = pose.ToWorld(mMount.position, context.cosHeading, context.sinHeading);
    for (int i = 0; i < PIXELS; ++i)
    {
        const double angle = pose.heading + mMount.heading + FIELD / 2.0 - FIELD * (i + 0.5) / PIXELS;
        RayHit hit;
        double grey = 0.0;
        if (context.world.CastRay(origin, Vec2::FromAngle(angle), MAX_RANGE, context.bodies, hit))
        {
            const double surface = hit.colour == SURFACE_DARK ? 50.0 : 200.0;
            grey = surface * (1.0 - 0.3 * std::min(hit.distance / 1000.0, 1.0));
        }
        grey += 3.0 * context.noise.Gaussian();
        mPixels[i] = static_cast<int>(std::lround(std::clamp(grey, 0.0, 255.0)));
    }
}
