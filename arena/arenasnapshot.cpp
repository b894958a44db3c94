/*
 * Copies what a viewer needs out of the live arena into plain values, so drawing needs no further
 * access to the robots. Poses and readings are taken as they stand, without sensing anew.
 */
#include "arena/arenasnapshot.h"

#include <cmath>

#include "arena/arena.h"
#include "arena/irproximitysensor.h"
#include "arena/wheeldrive.h"

void TakeSnapshot(const Arena& arena, ArenaSnapshot& out)
{
    out.steps = arena.GetSteps();
    out.time = arena.GetTime();
    // Resizing keeps the existing entries and their vectors' storage, so every field has to be
    // overwritten below.
    out.robots.resize(static_cast<size_t>(arena.GetRobotCount()));
    for (int i = 0; i < arena.GetRobotCount(); ++i)
    {
        const ArenaRobot& robot = arena.GetRobot(i);
        RobotSnapshot& r = out.robots[static_cast<size_t>(i)];
        r.kind = robot.GetKind();
        r.name = robot.GetBody().name;
        r.radius = robot.GetBody().radius;
        r.pose = robot.GetPose();
        r.blocked = robot.WasBlocked();
        const RobotDevices& dev = robot.Devices();
        r.commandLeft = dev.drive ? dev.drive->GetCommandLeft() : 0;
        r.commandRight = dev.drive ? dev.drive->GetCommandRight() : 0;
        r.trail.clear();
        r.rays.resize(dev.proximity.size());
        const double c = std::cos(r.pose.heading), s = std::sin(r.pose.heading);
        for (size_t k = 0; k < dev.proximity.size(); ++k)
        {
            const IrProximitySensor& sensor = *dev.proximity[k];
            const SensorMount& mount = sensor.GetSpec().mount;
            // The reach counts from the body's edge but the ray starts at the mount: 5 mm inside
            // the edge with a reach of 50 mm makes 55 mm.
            const double length = DistanceToBodyEdge(mount.position, mount.heading, r.radius) + sensor.Reach();
            ProximityRay& ray = r.rays[k];
            ray.from = r.pose.ToWorld(mount.position, c, s);
            // A direction is only turned by the robot's heading, never shifted by its position.
            ray.to = ray.from + Vec2::FromAngle(mount.heading).Turned(c, s) * length;
            ray.reading = sensor.GetReading();
        }
    }
}
