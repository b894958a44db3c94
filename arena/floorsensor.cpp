/*
 * Samples the floor under one body point: a grey of 0.5 gives 500 before noise. Clamping precedes
 * rounding, and Reset leaves the last reading in place until the next Sense.
 */
#include "arena/floorsensor.h"

#include <algorithm>
#include <cmath>

#include "arena/arenanoise.h"
#include "arena/arenarobot.h"
#include "arena/world.h"

FloorSensor::FloorSensor(const Vec2& position) : mPosition(position) {}

void FloorSensor::Reset(ArenaRobot&) {}

void FloorSensor::Sense(const ArenaRobot& robot, const SenseContext& context)
{
    const double grey = context.world.FloorGrey(robot.GetPose().ToWorld(mPosition, context.cosHeading, context.sinHeading));
    const double value = 100.0 + 800.0 * grey + 5.0 * context.noise.Gaussian();
    mReading = static_cast<int>(std::lround(std::clamp(value, 0.0, 1023.0)));
}
