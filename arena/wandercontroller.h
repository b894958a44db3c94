#ifndef MORAVEL_ARENA_WANDERCONTROLLER_H
#define MORAVEL_ARENA_WANDERCONTROLLER_H

#include <cstdint>
#include <vector>

#include "arena/arenanoise.h"
#include "arena/iarenadevice.h"

class IrProximitySensor;
class WheelDrive;

// The controller of an obstacle robot that has no peer: after the robot's
// sensors have taken a step's reading it sets the wheel commands for the
// next step. It cruises at BASE_UNITS, swerves by a turn bias it draws anew
// every 10 to 40 steps, steers away from what its infrared sensors see
// (Braitenberg weights: an obstacle ahead on one side slows the wheel on the
// other side) and, once its body was stopped, turns on the spot for a few
// steps. Its random numbers come from its own generator, seeded from the
// arena's seed and the robot's number, so a seed gives the same path every
// time and the other robots' sensor noise stays as without it.
class WanderController : public IArenaDevice
{
public:
    WanderController(WheelDrive* drive, std::vector<IrProximitySensor*> proximity, uint32_t seed);

    unsigned Phases() const override { return PHASE_SENSE; }
    void Reset(ArenaRobot& robot) override;
    void Sense(const ArenaRobot& robot, const SenseContext& context) override;

    static constexpr int BASE_UNITS = 4;
    static constexpr int MAX_BIAS_UNITS = 2;
    static constexpr int MAX_UNITS = 20;
    static constexpr int ESCAPE_STEPS = 6;

private:
    WheelDrive* mDrive;
    std::vector<IrProximitySensor*> mProximity;
    uint32_t mSeed;
    ArenaNoise mRandom;
    int mBias = 0;
    int mStepsLeft = 0;  // until the next bias
    int mEscapeLeft = 0; // steps of turning on the spot
};

#endif
