#include "arena/kheperamodel.h"

#include <cmath>

#include "arena/ambientlightsensor.h"
#include "arena/floorsensor.h"
#include "arena/irproximitysensor.h"
#include "arena/linearcamera.h"
#include "arena/wheeldrive.h"

namespace
{
const double DEG = 3.14159265358979323846 / 180.0;
const double BODY_RADIUS = 27.5;

// Readings against a white wall over the distance from the body's edge (mm),
// measured on a real Khepera I; the side sensors reach a little further.
const ResponseTable FRONT_WALL = {{0, 1023}, {17, 1023}, {19, 868}, {21, 594}, {23, 470},
                                  {25, 246}, {29, 187},  {31, 74},  {33, 0}};
const ResponseTable SIDE_WALL = {{0, 1023}, {22, 1023}, {25, 816}, {31, 416}, {37, 193}, {43, 55}, {49, 0}};
// Readings against a white cylinder of radius 12.5 mm; the side sensors'
// table is the front one stretched like the wall tables (x 1.3).
const ResponseTable FRONT_CYLINDER = {{0, 1023}, {13, 1023}, {15, 553}, {19, 288}, {23, 120}, {25, 0}};

struct Mount
{
    double x, y, headingDeg;
    bool side;
};
const Mount MOUNTS[8] = {
    {10, 24, 90, true},     {19, 17, 45, false},    {25, 6, 0, false},     {25, -6, 0, false},
    {19, -17, -45, false},  {10, -24, -90, true},   {-24, -10, 180, false}, {-24, 10, 180, false},
};
} // namespace

std::unique_ptr<ArenaRobot> BuildKhepera()
{
    BodySpec body;
    body.name = "Khepera";
    body.radius = BODY_RADIUS;
    body.wheelBase = 53.0;
    body.sensorReach = SIDE_WALL.Reach() + 2.0;
    body.subStep = 0.01;
    auto robot = std::make_unique<ArenaRobot>(ROBOT_KHEPERA, body);
    RobotDevices& roles = robot->Devices();

    roles.drive = robot->Add(std::make_unique<WheelDrive>(8.0, 0.08, 127));
    const ResponseTable sideCylinder = FRONT_CYLINDER.ScaledInput(1.3);
    for (const Mount& m : MOUNTS)
    {
        IrSensorSpec params;
        params.mount.position = Vec2(m.x, m.y);
        params.mount.heading = m.headingDeg * DEG;
        params.wall = m.side ? SIDE_WALL : FRONT_WALL;
        params.smallCylinder = m.side ? sideCylinder : FRONT_CYLINDER;
        params.smallRadius = 12.5;
        params.flatRadius = 50.0;
        params.halfCone = 15.0 * DEG;
        roles.proximity.push_back(robot->Add(std::make_unique<IrProximitySensor>(params, BODY_RADIUS)));
    }
    for (const Mount& m : MOUNTS)
    {
        SensorMount mount;
        mount.position = Vec2(m.x, m.y);
        mount.heading = m.headingDeg * DEG;
        roles.ambient.push_back(robot->Add(std::make_unique<AmbientLightSensor>(mount)));
    }
    roles.floor = robot->Add(std::make_unique<FloorSensor>(Vec2(15.0, 0.0)));
    roles.camera = robot->Add(std::make_unique<LinearCamera>(SensorMount{Vec2(0.0, 0.0), 0.0}, K213_CAMERA));
    // The extension board's cameras look ahead from its front edge.
    roles.tsl3301 = robot->Add(std::make_unique<LinearCamera>(SensorMount{Vec2(20.0, 0.0), 0.0}, TSL3301_CAMERA));
    roles.vlqx = robot->Add(std::make_unique<LinearCamera>(SensorMount{Vec2(20.0, 0.0), 0.0}, VLQX_CAMERA));
    return robot;
}
