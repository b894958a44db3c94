/*
 * Builds a robot from fixed tables: body figures first, then the wheel drive, then a proximity and
 * an ambient light sensor for each row of MOUNTS. Ownership of the devices moves into the robot
 * through Add, and what Add returns is filed in the robot's RobotDevices by role. The caller owns
 * the finished robot.
 */
#include "arena/koalamodel.h"

#include "arena/ambientlightsensor.h"
#include "arena/irproximitysensor.h"
#include "arena/wheeldrive.h"

namespace
{
const double DEG = 3.14159265358979323846 / 180.0;
const double BODY_RADIUS = 150.0;
const double MOUNT_RADIUS = 140.0;

// The Koala's sensors reach tens of centimetres: readings against a white
// wall over the distance from the body's edge (mm). Small cylinders read
// like a wall at 0.6 times the distance.
const ResponseTable KOALA_WALL = {{0, 1023},   {30, 1023},  {50, 800},  {100, 450}, {150, 250},
                                  {200, 130},  {250, 60},   {300, 20},  {350, 0}};

// Placement angle on the body and facing direction, degrees.
struct Mount
{
    double placeDeg, headingDeg;
};
// The row order becomes the sensor numbering in both role lists, so moving a row renumbers
// sensors.
const Mount MOUNTS[16] = {
    {65, 90},    {46, 46},    {17, 17},     {12, 12},   {6, 6},       {-6, -6},   {-12, -12}, {-17, -17},
    {-46, -46},  {-65, -90},  {-115, -90},  {-137, -137}, {-170, 180}, {170, 180}, {137, 137}, {115, 90},
};
} // namespace

std::unique_ptr<ArenaRobot> BuildKoala()
{
    BodySpec body;
    body.name = "Koala";
    body.radius = BODY_RADIUS;
    body.wheelBase = 290.0;
    body.sensorReach = KOALA_WALL.Reach() + 15.0;
    body.subStep = 0.01;
    auto robot = std::make_unique<ArenaRobot>(ROBOT_KOALA, body);
    RobotDevices& roles = robot->Devices();

    // One speed unit is 4.5 / 0.045 = 100 pulses per second, and the limit of 127 units is 571.5
    // mm/s.
    roles.drive = robot->Add(std::make_unique<WheelDrive>(4.5, 0.045, 127));
    const ResponseTable cylinder = KOALA_WALL.ScaledInput(0.6);
    for (const Mount& m : MOUNTS)
    {
        IrSensorSpec params;
        // Placement and facing differ: row 0 sits at 65 degrees, about (59.2, 126.9) mm from the
        // centre, yet faces 90 degrees, straight left.
        params.mount.position = Vec2::FromAngle(m.placeDeg * DEG) * MOUNT_RADIUS;
        params.mount.heading = m.headingDeg * DEG;
        params.wall = KOALA_WALL;
        params.smallCylinder = cylinder;
        params.smallRadius = 12.5;
        params.flatRadius = 100.0;
        params.halfCone = 15.0 * DEG;
        roles.proximity.push_back(robot->Add(std::make_unique<IrProximitySensor>(params, BODY_RADIUS)));
    }
    for (const Mount& m : MOUNTS)
    {
        SensorMount mount;
        mount.position = Vec2::FromAngle(m.placeDeg * DEG) * MOUNT_RADIUS;
        mount.heading = m.headingDeg * DEG;
        roles.ambient.push_back(robot->Add(std::make_unique<AmbientLightSensor>(mount)));
    }
    return robot;
}
