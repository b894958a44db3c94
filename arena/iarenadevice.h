#ifndef MORAVEL_ARENA_IARENADEVICE_H
#define MORAVEL_ARENA_IARENADEVICE_H

#include <vector>

#include "arena/world.h"

class ArenaNoise;
class ArenaRobot;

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
    const NearSet& near;                 // walls, cylinders and robots within the robot's sensing reach
    const std::vector<Cylinder>& bodies; // every other robot's body, for sensors that look far
    ArenaNoise& noise;
    double cosHeading; // of the robot's heading, so that devices turn their
    double sinHeading; // body-frame directions without a sine of their own
};

// The steps of the protocol a device takes part in (Phases()).
enum ArenaPhase
{
    PHASE_PRESTEP = 1,
    PHASE_MOTION = 2,
    PHASE_SENSE = 4
};

// The fixed step protocol of every sensor and actuator of a simulated robot.
// One world step runs, in this order: PreStep of every device (actuators set
// the wheel velocities), then for each motion sub-step the body moves and
// every device gets PostMotion, then Sense of every device (sensors take the
// step's reading). Reset puts a device back into its start state. Devices are
// called in the order they were added, so noise is drawn in a fixed order;
// a device is called only in the phases it names, so that a sensor costs
// nothing while the body moves.
class IArenaDevice
{
public:
    virtual ~IArenaDevice() = default;
    // The ArenaPhase bits of the steps this device needs.
    virtual unsigned Phases() const = 0;
    virtual void Reset(ArenaRobot& robot) = 0;
    virtual void PreStep(ArenaRobot&, double) {}
    virtual void PostMotion(ArenaRobot&, const BodyMotion&) {}
    virtual void Sense(const ArenaRobot& robot, const SenseContext& context) = 0;
};

#endif
