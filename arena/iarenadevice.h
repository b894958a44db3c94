#ifndef MORAVEL_ARENA_IARENADEVICE_H
#define MORAVEL_ARENA_IARENADEVICE_H

class ArenaNoise;
class ArenaRobot;
class World;
struct NearSet;

// What the body did in one motion sub-step: the distance each wheel's contact
// point really travelled (mm; a blocked body stalls its wheels) and the time.
struct BodyMotion
{
    double leftTravel = 0.0;
    double rightTravel = 0.0;
    double dt = 0.0;
    bool blocked = false;
};

// What a sensor may look at when it takes its reading.
struct SenseContext
{
    const World& world;
    const NearSet& near; // walls and cylinders within the robot's sensing reach
    ArenaNoise& noise;
};

// The fixed step protocol of every sensor and actuator of a simulated robot.
// One world step runs, in this order: PreStep of every device (actuators set
// the wheel velocities), then for each motion sub-step the body moves and
// every device gets PostMotion, then Sense of every device (sensors take the
// step's reading). Reset puts a device back into its start state. Devices are
// called in the order they were added, so noise is drawn in a fixed order.
class IArenaDevice
{
public:
    virtual ~IArenaDevice() = default;
    virtual void Reset(ArenaRobot& robot) = 0;
    virtual void PreStep(ArenaRobot& robot, double dt) = 0;
    virtual void PostMotion(ArenaRobot& robot, const BodyMotion& motion) = 0;
    virtual void Sense(const ArenaRobot& robot, const SenseContext& context) = 0;
};

#endif
