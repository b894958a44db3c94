/*
 * Moves a floating body through the world in small time steps and turns its state into sensor
 * bytes. Commands and the power range are only stored; they act when Step cuts the elapsed time
 * into sub-steps. The sensor bytes read the state the last sub-step left, while each camera row
 * also advances the noise generator.
 */
#include "arena/airshipmodel.h"

#include <algorithm>
#include <cmath>

#include "arena/airbornecamera.h"

namespace
{
const double DEG = 3.14159265358979323846 / 180.0;
const double SUB_STEP = 0.01;

uint8_t ClampByte(double value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}
} // namespace

AirshipModel::AirshipModel(const World& world, uint32_t seed) : mWorld(world), mSeed(seed), mNoise(seed)
{
    Restart();
}

// The power range survives a restart; a caller that wants full power again has to set it.
void AirshipModel::Restart()
{
    mNoise.Reseed(mSeed);
    mPose = mWorld.GetStart();
    mSpeed = 0.0;
    mYawRate = 0.0;
    mAltitude = START_ALTITUDE;
    mTime = 0.0;
    mFront = mYaw = mVertical = 0;
    mBumped = false;
}

void AirshipModel::Command(int front, int yaw, int vertical)
{
    mFront = std::clamp(front, -127, 127);
    mYaw = std::clamp(yaw, -127, 127);
    mVertical = std::clamp(vertical, -127, 127);
}

void AirshipModel::SetPowerRange(double fraction)
{
    mPower = std::clamp(fraction, 0.0, 1.0);
}

void AirshipModel::Step(double seconds)
{
    // The threshold keeps the rounding remainder of the subtractions from costing an extra
    // sub-step.
    while (seconds > 1e-9)
    {
        const double dt = std::min(seconds, SUB_STEP);
        SubStep(dt);
        seconds -= dt;
    }
}

void AirshipModel::SubStep(double dt)
{
    mTime += dt;
    const double target = mFront / 127.0 * MAX_SPEED * mPower;
    // From standstill at full command and power, one 10 ms sub-step adds 500 x 0.01 / 0.5 = 10
    // mm/s. The limit of 1 keeps a long dt from overshooting the target.
    mSpeed += (target - mSpeed) * std::min(1.0, dt / SPEED_LAG);
    mYawRate = mYaw / 127.0 * MAX_YAW_RATE * mPower;
    mPose.heading = std::remainder(mPose.heading + mYawRate * DEG * dt, 2.0 * 3.14159265358979323846);
    // At full power a vertical command of 21 still sinks slightly (49.6 against 50 mm/s) and 22
    // climbs.
    mAltitude = std::clamp(mAltitude + (mVertical / 127.0 * MAX_CLIMB * mPower - SINK) * dt, 0.0, CEILING);

    const Vec2 next = mPose.position + Vec2::FromAngle(mPose.heading) * (mSpeed * dt);
    // Time, heading and altitude have already advanced here; a blocked move holds back only the
    // position.
    if (mWorld.Overlaps(next, RADIUS))
    {
        // The envelope touches the wall: it stops there.
        mSpeed = 0.0;
        mBumped = true;
        return;
    }
    mPose.position = next;
    mBumped = false;
}

std::vector<uint8_t> AirshipModel::Camera(int count)
{
    return AirborneCameraRow(mWorld, mPose, count, FIELD, 1.0, mNoise);
}

int8_t AirshipModel::SpeedByte() const
{
    return static_cast<int8_t>(std::lround(std::clamp(mSpeed / SPEED_UNIT, -127.0, 127.0)));
}

uint8_t AirshipModel::YawGyroByte() const
{
    return ClampByte(128.0 + mYawRate);
}

uint8_t AirshipModel::AltitudeByte(bool simulated) const
{
    return simulated ? ClampByte(mAltitude / 10.0) : ClampByte(100.0 - mAltitude / 40.0);
}

uint8_t AirshipModel::BatteryByte() const
{
    return ClampByte(BATTERY_FULL - BATTERY_PER_MINUTE * mTime / 60.0);
}
