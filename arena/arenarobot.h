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
    LinearCamera* camera = nullptr;  // the K213 vision turret
    LinearCamera* tsl3301 = nullptr; // the extension board's line sensor
    LinearCamera* vlqx = nullptr;    // the extension board's camera module
    FloorSensor* floor = nullptr;
};

// A simulated robot: a round body moved by two wheels, with devices that
// follow the step protocol of IArenaDevice. Collisions stop the body's
// translation (the swept disc never passes through a wall or another robot,
// however thin or fast); rotation about the centre cannot collide and always
// happens. The arena runs each phase of a world step for all its robots in
// turn: BeginStep, Move, then Sense, so that every robot senses the others
// where they ended up.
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
        const unsigned phases = raw->Phases();
        if (phases & PHASE_PRESTEP)
            mPreStep.push_back(raw);
        if (phases & PHASE_MOTION)
            mMotion.push_back(raw);
        if (phases & PHASE_SENSE)
            mSense.push_back(raw);
        mDevices.push_back(std::move(device));
        return raw;
    }
    RobotDevices& Devices() { return mRoles; }
    const RobotDevices& Devices() const { return mRoles; }

    // Back to `start`, standing, with every device in its start state (the
    // arena then lets it sense).
    void Reset(const Pose& start);
    // The phases of one world step of `dt` seconds; `others` are the bodies
    // of the other robots.
    void BeginStep(double dt);
    void Move(const World& world, const std::vector<Cylinder>& others, double dt);
    void Sense(const World& world, const std::vector<Cylinder>& others, ArenaNoise& noise);

    // Set by the drive in PreStep: wheel speeds in mm/s.
    void SetWheelVelocity(double left, double right);

    RobotKind GetKind() const { return mKind; }
    const BodySpec& GetBody() const { return mBody; }
    const Pose& GetPose() const { return mPose; }
    void SetPose(const Pose& pose) { mPose = pose; }
    // The body as other robots see and hit it: white unless painted.
    Cylinder GetDisc() const { return Cylinder{mPose.position, mBody.radius, mColour}; }
    void SetColour(SurfaceColour colour) { mColour = colour; }
    // True when the body was stopped by an obstacle during the last step.
    bool WasBlocked() const { return mBlocked; }
    // Steps with a collision since the last Reset.
    long GetBlockedSteps() const { return mBlockedSteps; }

private:
    // Cosine and sine of the heading and of the turn of one sub-step.
    struct ArcState
    {
        double cosHeading, sinHeading, cosTurn, sinTurn;
    };
    void SubStep(const World& world, double h, ArcState& arc, BodyMotion& motion);

    RobotKind mKind;
    BodySpec mBody;
    Pose mPose;
    double mWheelLeft = 0.0;
    double mWheelRight = 0.0;
    bool mBlocked = false;
    long mBlockedSteps = 0;
    SurfaceColour mColour = SURFACE_WHITE;
    std::vector<std::unique_ptr<IArenaDevice>> mDevices;
    std::vector<IArenaDevice*> mPreStep;
    std::vector<IArenaDevice*> mMotion;
    std::vector<IArenaDevice*> mSense;
    RobotDevices mRoles;
    NearSet mNear;       // what the sensors may reach
    NearSet mMotionNear; // what the body may hit in this step
    bool mNearValid = false;
};

#endif
