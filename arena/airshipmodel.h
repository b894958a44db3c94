#ifndef MORAVEL_ARENA_AIRSHIPMODEL_H
#define MORAVEL_ARENA_AIRSHIPMODEL_H

#include <cstdint>
#include <vector>

#include "arena/arenanoise.h"
#include "arena/vec2.h"
#include "arena/world.h"

// The indoor airship as the simulated board sees it: an envelope of radius
// RADIUS mm floating in the world's room, above the floor. Three propellers,
// each commanded -127 ... 127 and scaled by the power range:
//   - forward: the speed follows the command (full: MAX_SPEED mm/s) with a
//     time constant of SPEED_LAG s (the envelope's inertia);
//   - yaw: the heading turns at command / 127 x MAX_YAW_RATE;
//   - vertical: the airship climbs at command / 127 x MAX_CLIMB mm/s and
//     sinks by SINK mm/s (it is trimmed a little heavy), between the floor
//     and the ceiling at CEILING mm.
// It does not pass through walls: a move that would touch one is not made,
// the airship stops and its front bumper (bit 0) is set until the next
// free move.
//
// Sensors, one byte each: the camera (AirborneCameraRow over FIELD degrees);
// the speed sensor in units of SPEED_UNIT mm/s, signed; the yaw gyro 128 +
// the yaw rate in degrees per second; the altitude sensor, which the two
// airship kinds encode differently (see AltitudeByte); the battery.
class AirshipModel
{
public:
    static constexpr double RADIUS = 250.0;
    static constexpr double MAX_SPEED = 500.0;
    static constexpr double SPEED_LAG = 0.5;
    static constexpr double MAX_YAW_RATE = 90.0; // degrees per second
    static constexpr double MAX_CLIMB = 300.0;
    static constexpr double SINK = 50.0;
    static constexpr double CEILING = 3000.0;
    static constexpr double START_ALTITUDE = 1250.0;
    static constexpr double SPEED_UNIT = 10.0;
    static constexpr double FIELD = 120.0;
    // Raw battery value of a full battery, and what it loses per minute flown.
    static constexpr double BATTERY_FULL = 250.0;
    static constexpr double BATTERY_PER_MINUTE = 1.0;

    AirshipModel(const World& world, uint32_t seed);

    // Back at the world's start, standing, at the start altitude; the noise
    // restarts and the battery is full.
    void Restart();
    // Commands as sent (-127 ... 127), in effect until the next.
    void Command(int front, int yaw, int vertical);
    // The fraction of full power the propellers get, 0 ... 1.
    void SetPowerRange(double fraction);
    // Advances `seconds` in sub-steps of at most 10 ms.
    void Step(double seconds);

    // `count` camera pixels over the field.
    std::vector<uint8_t> Camera(int count);
    // The six values of the board's preprocessing: six pixels over the field.
    std::vector<uint8_t> SixValues() { return Camera(6); }
    int8_t SpeedByte() const;
    uint8_t YawGyroByte() const;
    // Simulated airship: altitude / 10 mm, so its altitude rule keeps it at
    // 1.05 ... 1.45 m. Real airship: a range sensor that reads less the
    // higher the envelope, 100 - altitude / 40 mm, so its rule (34 ... 60)
    // keeps it at 1.6 ... 2.6 m.
    uint8_t AltitudeByte(bool simulated) const;
    uint8_t BatteryByte() const;
    uint8_t BumperByte() const { return mBumped ? 1 : 0; }

    // The propeller commands in effect.
    int GetFront() const { return mFront; }
    int GetYaw() const { return mYaw; }
    int GetVertical() const { return mVertical; }
    const Pose& GetPose() const { return mPose; }
    double GetSpeed() const { return mSpeed; }
    double GetAltitude() const { return mAltitude; }
    double GetTime() const { return mTime; }

private:
    void SubStep(double dt);

    const World& mWorld;
    uint32_t mSeed;
    ArenaNoise mNoise;
    Pose mPose;
    double mSpeed = 0.0;
    double mYawRate = 0.0; // degrees per second
    double mAltitude = START_ALTITUDE;
    double mTime = 0.0;
    double mPower = 1.0;
    int mFront = 0, mYaw = 0, mVertical = 0;
    bool mBumped = false;
};

#endif
