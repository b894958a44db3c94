/*
 * Turns speed commands into wheel velocities, and the wheels' real travel back into encoder counts
 * and a measured speed. PreStep sends the commands to the robot and clears the step's sums,
 * PostMotion adds each motion's travel and time to them, and Sense divides them, so the calls must
 * come in that order. The pulse totals run on from step to step until SetCounters or Reset.
 */
#include "arena/wheeldrive.h"

#include <algorithm>
#include <cmath>

#include "arena/arenarobot.h"

WheelDrive::WheelDrive(double unitSpeed, double pulseLength, int maxUnits)
    : mUnitSpeed(unitSpeed), mPulseLength(pulseLength), mMaxUnits(maxUnits)
{
}

void WheelDrive::SetSpeed(long left, long right)
{
    // Clamping comes before the cast, so a long too big for an int ends at the limit instead of
    // being cut down.
    mCommandLeft = static_cast<int>(std::clamp<long>(left, -mMaxUnits, mMaxUnits));
    mCommandRight = static_cast<int>(std::clamp<long>(right, -mMaxUnits, mMaxUnits));
}

void WheelDrive::SetCounters(int32_t left, int32_t right)
{
    mBaseLeft = static_cast<uint32_t>(left);
    mBaseRight = static_cast<uint32_t>(right);
    // Restarting the pulses also drops any fraction of a pulse travelled so far.
    mPulsesLeft = mPulsesRight = 0.0;
}

void WheelDrive::Reset(ArenaRobot&)
{
    mCommandLeft = mCommandRight = 0;
    mMeasuredLeft = mMeasuredRight = 0;
    mStepTravelLeft = mStepTravelRight = mStepTime = 0.0;
    SetCounters(0, 0);
}

void WheelDrive::PreStep(ArenaRobot& robot, double)
{
    robot.SetWheelVelocity(mCommandLeft * mUnitSpeed, mCommandRight * mUnitSpeed);
    mStepTravelLeft = mStepTravelRight = mStepTime = 0.0;
}

int32_t WheelDrive::Counter(uint32_t base, double pulses)
{
    // Whole pulses passed (a hair of tolerance so that 8 mm are 100 pulses,
    // not 99.999...); unsigned arithmetic wraps like the robot's 32-bit counters.
    const int64_t whole = static_cast<int64_t>(std::floor(pulses + 1e-6));
    // A base of 2147483647 plus one pulse gives -2147483648. Rolling back half a pulse from 0
    // already reads -1, because of the floor.
    return static_cast<int32_t>(base + static_cast<uint32_t>(whole));
}

void WheelDrive::PostMotion(ArenaRobot&, const BodyMotion& motion)
{
    mStepTravelLeft += motion.leftTravel;
    mStepTravelRight += motion.rightTravel;
    mStepTime += motion.dt;
    // Kept as fractions, so slow travel below one pulse per step still adds up.
    mPulsesLeft += motion.leftTravel / mPulseLength;
    mPulsesRight += motion.rightTravel / mPulseLength;
}

void WheelDrive::Sense(const ArenaRobot&, const SenseContext&)
{
    if (mStepTime <= 0.0)
    {
        mMeasuredLeft = mMeasuredRight = 0;
        return;
    }
    // With units of 8 mm/s, 3.2 mm in 0.1 s is 3.2 / 0.8 = 4 units.
    const double scale = 1.0 / (mStepTime * mUnitSpeed);
    const double limit = 2.0 * mMaxUnits;
    mMeasuredLeft = static_cast<int>(std::lround(std::clamp(mStepTravelLeft * scale, -limit, limit)));
    mMeasuredRight = static_cast<int>(std::lround(std::clamp(mStepTravelRight * scale, -limit, limit)));
}
