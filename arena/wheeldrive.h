#ifndef MORAVEL_ARENA_WHEELDRIVE_H
#define MORAVEL_ARENA_WHEELDRIVE_H

#include <cstdint>

#include "arena/iarenadevice.h"

// Two driven wheels with encoders. Model: a command of n speed units turns the
// wheel at n x `unitSpeed` mm/s at once (no ramp), |n| clamped to `maxUnits`.
// The encoders count the wheel's real travel (zero while the body is blocked)
// in pulses of `pulseLength` mm into 32-bit counters that wrap; the measured
// speed is the last step's travel in speed units, rounded. No noise.
class WheelDrive : public IArenaDevice
{
public:
    WheelDrive(double unitSpeed, double pulseLength, int maxUnits);

    // Commanded speeds in speed units; values beyond the limit are clamped.
    void SetSpeed(long left, long right);
    int GetCommandLeft() const { return mCommandLeft; }
    int GetCommandRight() const { return mCommandRight; }
    int GetMeasuredLeft() const { return mMeasuredLeft; }
    int GetMeasuredRight() const { return mMeasuredRight; }
    int32_t GetCounterLeft() const { return Counter(mBaseLeft, mPulsesLeft); }
    int32_t GetCounterRight() const { return Counter(mBaseRight, mPulsesRight); }
    void SetCounters(int32_t left, int32_t right);
    double GetUnitSpeed() const { return mUnitSpeed; }
    int GetMaxUnits() const { return mMaxUnits; }

    unsigned Phases() const override { return PHASE_PRESTEP | PHASE_MOTION | PHASE_SENSE; }
    void Reset(ArenaRobot& robot) override;
    void PreStep(ArenaRobot& robot, double dt) override;
    void PostMotion(ArenaRobot& robot, const BodyMotion& motion) override;
    void Sense(const ArenaRobot& robot, const SenseContext& context) override;

private:
    static int32_t Counter(uint32_t base, double pulses);

    double mUnitSpeed;
    double mPulseLength;
    int mMaxUnits;
    int mCommandLeft = 0;
    int mCommandRight = 0;
    int mMeasuredLeft = 0;
    int mMeasuredRight = 0;
    double mStepTravelLeft = 0.0;
    double mStepTravelRight = 0.0;
    double mStepTime = 0.0;
    // Counter value when last set, and the pulses counted since.
    uint32_t mBaseLeft = 0;
    uint32_t mBaseRight = 0;
    double mPulsesLeft = 0.0;
    double mPulsesRight = 0.0;
};

#endif
