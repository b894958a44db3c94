#include "arena/wandercontroller.h"

#include <algorithm>
#include <cmath>

#include "arena/arenarobot.h"
#include "arena/irproximitysensor.h"
#include "arena/wheeldrive.h"

namespace
{
// Speed units added to each wheel per sensor at a reading of 1023 (sensors
// 0 left side ... 5 right side, 6 and 7 at the back).
const double LEFT_WEIGHTS[8] = {4, 4, 6, -18, -15, -5, 5, 3};
const double RIGHT_WEIGHTS[8] = {-5, -15, -18, 6, 4, 4, 3, 5};
const double FULL_READING = 1023.0;
} // namespace

WanderController::WanderController(WheelDrive* drive, std::vector<IrProximitySensor*> proximity, uint32_t seed)
    : mDrive(drive), mProximity(std::move(proximity)), mSeed(seed), mRandom(seed)
{
}

void WanderController::Reset(ArenaRobot&)
{
    mRandom.Reseed(mSeed);
    mBias = 0;
    mStepsLeft = 0;
    mEscapeLeft = 0;
    mDrive->SetSpeed(BASE_UNITS, BASE_UNITS);
}

void WanderController::Sense(const ArenaRobot& robot, const SenseContext&)
{
    if (mStepsLeft <= 0)
    {
        mBias = mRandom.UniformInt(-MAX_BIAS_UNITS, MAX_BIAS_UNITS);
        mStepsLeft = mRandom.UniformInt(10, 40);
    }
    --mStepsLeft;
    if (robot.WasBlocked() && mEscapeLeft == 0)
        mEscapeLeft = ESCAPE_STEPS;
    if (mEscapeLeft > 0)
    {
        // Stopped against something: turn on the spot, the way the bias leans.
        --mEscapeLeft;
        const int turn = mBias < 0 ? -BASE_UNITS : BASE_UNITS;
        mDrive->SetSpeed(-turn, turn);
        return;
    }
    double left = BASE_UNITS + mBias, right = BASE_UNITS - mBias;
    for (size_t i = 0; i < mProximity.size() && i < 8; ++i)
    {
        const double seen = mProximity[i]->GetReading() / FULL_READING;
        left += LEFT_WEIGHTS[i] * seen;
        right += RIGHT_WEIGHTS[i] * seen;
    }
    auto units = [](double v) { return std::clamp(std::lround(v), -static_cast<long>(MAX_UNITS), static_cast<long>(MAX_UNITS)); };
    mDrive->SetSpeed(units(left), units(right));
}
