#include "arena/ambientlightsensor.h"

#include <algorithm>
#include <cmath>

#include "arena/arenanoise.h"
#include "arena/arenarobot.h"
#include "arena/responsetable.h"
#include "arena/world.h"

namespace
{
const double DARK_READING = 500.0;
const double FULL_SCALE = 1023.0;
// Measured readings of a 50 W lamp, as a drop below the dark reading.
const ResponseTable LAMP_DROP = {{0.0, 450.0},   {75.0, 425.0},  {100.0, 400.0}, {200.0, 250.0},
                                 {400.0, 125.0}, {550.0, 100.0}, {900.0, 50.0}};
} // namespace

AmbientLightSensor::AmbientLightSensor(const SensorMount& mount)
    : mMount(mount), mAxis(Vec2::FromAngle(mount.heading))
{
}

double AmbientLightSensor::LampDrop(double distance)
{
    if (distance > 900.0)
        return 50.0 * (900.0 / distance) * (900.0 / distance);
    return LAMP_DROP.Eval(distance);
}

void AmbientLightSensor::Reset(ArenaRobot&) {}

void AmbientLightSensor::Sense(const ArenaRobot& robot, const SenseContext& context)
{
    double drop = 0.0;
    const std::vector<Light>& lights = context.world.GetLights();
    const Vec2 origin = lights.empty() ? Vec2() : robot.GetPose().ToWorld(mMount.position, context.cosHeading, context.sinHeading);
    const Vec2 axis = mAxis.Turned(context.cosHeading, context.sinHeading);
    for (const Light& light : lights)
    {
        if (light.power <= 0.0)
            continue;
        const Vec2 to = light.position - origin;
        const double d = to.Length();
        const double cosA = d > 0.0 ? to.Dot(axis) / d : 1.0;
        const double half = (1.0 + cosA) / 2.0;
        const double weight = half * half * half * half * half;
        if (weight < 1e-4 || context.world.IsBlocked(origin, light.position))
            continue;
        drop += light.power * LampDrop(d) * weight;
    }
    mNoiseless = std::clamp(DARK_READING - drop, 0.0, FULL_SCALE);
    // The noise is drawn in the dark too: a real sensor's dark reading
    // flickers, and the noise stream stays the same with and without lights.
    const double noisy = mNoiseless + (0.01 * mNoiseless + 2.0) * context.noise.Gaussian();
    mReading = static_cast<int>(std::lround(std::clamp(noisy, 0.0, FULL_SCALE)));
}
