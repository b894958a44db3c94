/*
 * Turns the surroundings of a robot into one noisy proximity reading per step. The constructor
 * prepares ray directions in the body frame and the ray length; Sense turns the rays by the
 * robot's heading, casts them, and averages what RayValue makes of each hit. The noiseless mean is
 * kept beside the final reading, which adds noise unless the signal is saturated.
 */
#include "arena/irproximitysensor.h"

#include <algorithm>
#include <cmath>

#include "arena/arenanoise.h"
#include "arena/arenarobot.h"
#include "arena/world.h"

namespace
{
const double RAY_WEIGHT[5] = {1.0, 2.0, 3.0, 2.0, 1.0};
const double RAY_WEIGHT_SUM = 9.0;
const double FULL_SCALE = 1023.0;
} // namespace

// Takes the larger root of |position + t * u| = radius, the way out of the circle. For position
// (20, 0), heading 0 and radius 27.5, b is 20 and disc is 756.25, which gives 7.5.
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
    // Rays start at the sensor, while the tables count from the body's edge, so the offset is
    // added to the reach. The factors for k = 0 to 4 are -1, -0.5, 0, 0.5 and 1 times halfCone.
    mRange = mEdgeOffset + Reach();
    for (int k = 0; k < RAYS; ++k)
        mRayDir[k] = Vec2::FromAngle(mSpec.mount.heading +
                                     mSpec.halfCone * (k - (RAYS - 1) / 2.0) / ((RAYS - 1) / 2.0));
}

double IrProximitySensor::Reach() const
{
    return std::max(mSpec.wall.Reach(), mSpec.smallCylinder.Reach());
}

void IrProximitySensor::Reset(ArenaRobot&) {}

double IrProximitySensor::RayValue(double edgeDistance, const RayHit& hit) const
{
    double value;
    const double flat = mSpec.wall.Eval(edgeDistance);
    if (hit.kind == SURFACE_WALL)
        value = flat;
    else
    {
        // Radii of 12.5 and 50 give a span of 37.5, so a hit of radius 31.25 has w = 0.5 and mixes
        // both tables equally. Without a positive span the wall table is used, which avoids
        // dividing by zero.
        const double span = mSpec.flatRadius - mSpec.smallRadius;
        const double w = span > 0.0 ? std::clamp((hit.radius - mSpec.smallRadius) / span, 0.0, 1.0) : 1.0;
        value = (1.0 - w) * mSpec.smallCylinder.Eval(edgeDistance) + w * flat;
    }
    return hit.colour == SURFACE_DARK ? value * 0.5 : value;
}

void IrProximitySensor::Sense(const ArenaRobot& robot, const SenseContext& context)
{
    double sum = 0.0;
    const NearSet& near = context.near;
    if (!near.walls.empty() || !near.cylinders.empty() || !near.bodies.empty())
    {
        // The body-frame rays turned by the heading: no sine per ray.
        const double c = context.cosHeading, s = context.sinHeading;
        const Vec2 origin = robot.GetPose().ToWorld(mSpec.mount.position, c, s);
        Vec2 dirs[RAYS];
        for (int k = 0; k < RAYS; ++k)
            dirs[k] = mRayDir[k].Turned(c, s);
        RayHit hits[RAYS];
        bool found[RAYS];
        context.world.CastFan(origin, dirs, RAYS, mRange, near, hits, found);
        for (int k = 0; k < RAYS; ++k)
            if (found[k])
                sum += RAY_WEIGHT[k] * RayValue(std::max(0.0, hits[k].distance - mEdgeOffset), hits[k]);
    }
    // The divisor stays 9 when rays miss: a centre ray alone at 900 gives 3 * 900 / 9 = 300.
    mNoiseless = std::min(FULL_SCALE, sum / RAY_WEIGHT_SUM);
    if (mNoiseless >= FULL_SCALE)
    {
        // The signal is beyond the converter's range: noise cannot bring it down.
        mReading = static_cast<int>(FULL_SCALE);
        return;
    }
    // The Gaussian draw comes before the uniform one, and swapping them would change repeatable
    // runs. With nothing in range the first term is 0, so the reading is the uniform part alone.
    double noisy = mNoiseless * (1.0 + mSpec.relativeNoise * context.noise.Gaussian());
    noisy += context.noise.UniformInt(0, mSpec.noiseFloor);
    mReading = static_cast<int>(std::lround(std::clamp(noisy, 0.0, FULL_SCALE)));
}
