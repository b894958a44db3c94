#ifndef MORAVEL_ARENA_IRPROXIMITYSENSOR_H
#define MORAVEL_ARENA_IRPROXIMITYSENSOR_H

#include "arena/iarenadevice.h"
#include "arena/responsetable.h"
#include "arena/vec2.h"
#include "arena/world.h"

// Where a sensor sits on the body: position in the body frame (mm, x forward,
// y left) and the direction it faces (radians, 0 forward, positive left).
struct SensorMount
{
    Vec2 position;
    double heading = 0.0;
};

// Parameters of one infrared proximity sensor.
struct IrSensorSpec
{
    SensorMount mount;
    ResponseTable wall;           // reading against a white wall over distance from the body's edge (mm)
    ResponseTable smallCylinder;  // the same against a white cylinder of radius `smallRadius`
    double smallRadius = 12.5;    // mm; larger cylinders blend towards the wall table ...
    double flatRadius = 50.0;     // ... and read like a wall from this radius on
    double halfCone = 0.2618;     // half opening of the cone of rays, radians (15 degrees)
    double relativeNoise = 0.10;  // standard deviation as a fraction of the reading
    int noiseFloor = 15;          // uniform 0 ... noiseFloor units added to every unsaturated reading
};

// Infrared proximity sensor, 10-bit (0 far ... 1023 touching). Model: five rays
// over the cone (weights 1 2 3 2 1); each hit reads table(distance from the
// body's edge along the ray) x reflectance (white 1, dark 0.5), using the wall
// table for walls and, for cylinders, the small-cylinder table blended to the
// wall table by radius. Noise: a saturated reading stays 1023; otherwise
// + N(0, 10 % of the reading) + uniform 0 ... 15 units, clamped to 0 ... 1023.
class IrProximitySensor : public IArenaDevice
{
public:
    IrProximitySensor(const IrSensorSpec& params, double bodyRadius);

    int GetReading() const { return mReading; }
    // The reading before noise, for checking the response against the tables.
    double GetNoiselessReading() const { return mNoiseless; }
    const IrSensorSpec& GetSpec() const { return mSpec; }
    // Farthest distance from the body's edge at which the sensor reads anything.
    double Reach() const;

    unsigned Phases() const override { return PHASE_SENSE; }
    void Reset(ArenaRobot& robot) override;
    void Sense(const ArenaRobot& robot, const SenseContext& context) override;

private:
    double RayValue(double edgeDistance, const RayHit& hit) const;

    static const int RAYS = 5;

    IrSensorSpec mSpec;
    double mEdgeOffset; // from the sensor to the body's edge along its axis
    double mRange;      // ray length
    Vec2 mRayDir[RAYS]; // the rays' directions in the body frame
    int mReading = 0;
    double mNoiseless = 0.0;
};

// Distance from a point inside a circle of `radius` (centred on the origin)
// to the circle along `heading`.
double DistanceToBodyEdge(const Vec2& position, double heading, double radius);

#endif
