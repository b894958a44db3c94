#ifndef MORAVEL_ARENA_AMBIENTLIGHTSENSOR_H
#define MORAVEL_ARENA_AMBIENTLIGHTSENSOR_H

#include "arena/iarenadevice.h"
#include "arena/irproximitysensor.h"

// Ambient light reading of an infrared sensor, 10-bit, lower when brighter.
// Model: 500 in the dark minus, for every light the sensor can see, power x
// drop(d) x ((1 + cos a) / 2)^5, where d is the distance to the light (mm), a
// its angle off the sensor's axis, and drop follows the 50 W lamp table (50 at
// 900 mm ... 425 at 75 mm, 50 x (900 / d)^2 beyond); walls and cylinders
// between sensor and light cast shadows. Noise N(0, 1 % of the reading + 2),
// in a world without lights too (the dark reading, 500, needs no ray work).
class AmbientLightSensor : public IArenaDevice
{
public:
    explicit AmbientLightSensor(const SensorMount& mount);

    int GetReading() const { return mReading; }
    double GetNoiselessReading() const { return mNoiseless; }

    unsigned Phases() const override { return PHASE_SENSE; }
    void Reset(ArenaRobot& robot) override;
    void Sense(const ArenaRobot& robot, const SenseContext& context) override;

    // Reading drop caused by a 50 W lamp at `distance` mm on the sensor's axis.
    static double LampDrop(double distance);

private:
    SensorMount mMount;
    Vec2 mAxis; // the facing direction in the body frame
    int mReading = 0;
    double mNoiseless = 0.0;
};

#endif
