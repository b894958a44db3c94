#ifndef MORAVEL_ARENA_ARENAROBOT_H
#define MORAVEL_ARENA_ARENAROBOT_H

#include <memory>
#include <string>
#include <vector>

#include "arena/iarenadevice.h"
#include "arena/vec2.h"
#include "arena/world.h"

class AmbientLightSensor;
class FloorSensor;
class IrProximitySensor;
class LinearCamera;
class WheelDrive;

enum RobotKind
{
    ROBOT_KHEPERA = 0,
    ROBOT_KOALA = 1
};

// Size and motion limits of a round differential-drive body.
struct BodySpec
{
    std::string name;         // "Khepera", "Koala"
    double radius = 0.0;      // mm
    double wheelBase = 0.0;   // distance between the wheel contact points, mm
    double sensorReach = 0.0; // farthest any sensor looks from the body's edge, mm
    double subStep = 0.01;    // longest motion sub-step, s
};

// The devices of a robot by role, for the firmware; the robot owns them.
struct RobotDevices
{
    WheelDrive* drive = nullptr;
    std::vector<IrProximitySensor*> proximity;
    std::vector<AmbientLightSensor*> ambient;
    LinearCamera* camera = nullptr;
    FloorSensor* floor = nullptr;
};

// A simulated robot: a round body moved by two wheels, with devices that
// follow the step protocol of IArenaDevice. Collisions stop the body's
// translation (the swept disc never passes through a wall, however thin or
// fast); rotation about the centre cannot collide and always happens.
class ArenaRobot
{
public:
    ArenaRobot(RobotKind kind, const BodySpec& body);
    ~ArenaRobot();
    ArenaRobot(const ArenaRobot&) = delete;
    ArenaRobot& operator=(const ArenaRobot&) = delete;

    // Takes ownership of a device and returns it for the role table.
    template <class T> T* Add(std::unique_ptr<T> device)
    {
        T* raw = device.get();
        mDevices.push_back(std::move(device));
        return raw;
    }
    RobotDevices& Devices() { return mRoles; }
    const RobotDevices& Devices() const { return mRoles; }

    // Back to `start` with every device in its start state, then one reading.
    void Reset(const Pose& start, const World& world, ArenaNoise& noise);
    // One world step of `dt` seconds.
    void Step(const World& world, ArenaNoise& noise, double dt);
    // A new reading of every sensor without moving (the Sense phase alone).
    void Sense(const World& world, ArenaNoise& noise);

    // Set by the drive in PreStep: wheel speeds in mm/s.
    void SetWheelVelocity(double left, double right);

    RobotKind GetKind() const { return mKind; }
    const BodySpec& GetBody() const { return mBody; }
    const Pose& GetPose() const { return mPose; }
    void SetPose(const Pose& pose) { mPose = pose; }
    // True when the body was stopped by an obstacle during the last step.
    bool WasBlocked() const { return mBlocked; }
    // Steps with a collision since the last Reset.
    long GetBlockedSteps() const { return mBlockedSteps; }

private:
    void Move(const World& world, double dt, BodyMotion& motion);

    RobotKind mKind;
    BodySpec mBody;
    Pose mPose;
    double mWheelLeft = 0.0;
    double mWheelRight = 0.0;
    bool mBlocked = false;
    long mBlockedSteps = 0;
    std::vector<std::unique_ptr<IArenaDevice>> mDevices;
    RobotDevices mRoles;
    NearSet mMotionNear;
    NearSet mSenseNear;
};

#endif
