#include "arena/irproximitysensor.h"

#include <algorithm>
#include <cmath>

#include "arena/arenanoise.h"
#include "arena/arenarobot.h"
#include "arena/world.h"

namespace
{
const int RAYS = 5;
const double RAY_WEIGHT[RAYS] = {1.0, 2.0, 3.0, 2.0, 1.0};
const double RAY_WEIGHT_SUM = 9.0;
const double FULL_SCALE = 1023.0;
} // namespace

double DistanceToBodyEdge(const Vec2& position, double heading, double radius)
{
    const Vec2 u = Vec2::FromAngle(heading);
    const double b = position.Dot(u);
    const double c = position.Length2() - radius * radius;
    const double disc = b * b - c;
    return disc > 0.0 ? std::max(0.0, -b + std::sqrt(disc)) : 0.0;
}

IrProximitySensor::IrProximitySensor(const IrSensorSpec& params, double bodyRadius)
    : mSpec(params), mEdgeOffset(DistanceToBodyEdge(params.mount.position, params.mount.heading, bodyRadius))
{
    mRange = mEdgeOffset + Reach();
}

double IrProximitySensor::Reach() const
{
    return std::max(mSpec.wall.Reach(), mSpec.smallCylinder.Reach());
}

void IrProximitySensor::Reset(ArenaRobot&) {}

void IrProximitySensor::PreStep(ArenaRobot&, double) {}

void IrProximitySensor::PostMotion(ArenaRobot&, const BodyMotion&) {}

double IrProximitySensor::RayValue(double edgeDistance, const RayHit& hit) const
{
    double value;
    const double flat = mSpec.wall.Eval(edgeDistance);
    if (hit.kind == SURFACE_WALL)
        value = flat;
    else
    {
        const double span = mSpec.flatRadius - mSpec.smallRadius;
        const double w = span > 0.0 ? std::clamp((hit.radius - mSpec.smallRadius) / span, 0.0, 1.0) : 1.0;
        value = (1.0 - w) * mSpec.smallCylinder.Eval(edgeDistance) + w * flat;
    }
    return hit.colour == SURFACE_DARK ? value * 0.5 : value;
}

void IrProximitySensor::Sense(const ArenaRobot& robot, const SenseContext& context)
{
    const Pose& pose = robot.GetPose();
    const Vec2 origin = pose.ToWorld(mSpec.mount.position);
    const double axis = pose.heading + mSpec.mount.heading;
    double sum = 0.0;
    for (int k = 0; k < RAYS; ++k)
    {
        const double angle = axis + mSpec.halfCone * (k - (RAYS - 1) / 2.0) / ((RAYS - 1) / 2.0);
        RayHit hit;
        if (context.world.CastRay(origin, Vec2::FromAngle(angle), mRange, context.near, hit))
            sum += RAY_WEIGHT[k] * RayValue(std::max(0.0, hit.distance - mEdgeOffset), hit);
    }
    mNoiseless = std::min(FULL_SCALE, sum / RAY_WEIGHT_SUM);
    if (mNoiseless >= FULL_SCALE)
    {
        // The signal is beyond the converter's range: noise cannot bring it down.
        mReading = static_cast<int>(FULL_SCALE);
        return;
    }
    double noisy = mNoiseless * (1.0 + mSpec.relativeNoise * context.noise.Gaussian());
    noisy += context.noise.UniformInt(0, mSpec.noiseFloor);
    mReading = static_cast<int>(std::lround(std::clamp(noisy, 0.0, FULL_SCALE)));
}
