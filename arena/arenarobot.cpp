#include "arena/arenarobot.h"

#include <algorithm>
#include <cmath>

#include "arena/arenanoise.h"

namespace
{
const double TWO_PI = 6.28318530717958647692;
// Gap kept between a stopped body and the surface it touched (mm), so that
// rounding never lets the next step start inside the obstacle.
const double CONTACT_GAP = 1e-4;
} // namespace

ArenaRobot::ArenaRobot(RobotKind kind, const BodySpec& body) : mKind(kind), mBody(body) {}

ArenaRobot::~ArenaRobot() = default;

void ArenaRobot::SetWheelVelocity(double left, double right)
{
    mWheelLeft = left;
    mWheelRight = right;
}

void ArenaRobot::Reset(const Pose& start, const World& world, ArenaNoise& noise)
{
    mPose = start;
    mWheelLeft = mWheelRight = 0.0;
    mBlocked = false;
    mBlockedSteps = 0;
    for (auto& d : mDevices)
        d->Reset(*this);
    Sense(world, noise);
}

void ArenaRobot::Step(const World& world, ArenaNoise& noise, double dt)
{
    if (!(dt > 0.0))
        return;
    for (auto& d : mDevices)
        d->PreStep(*this, dt);

    const int subSteps = std::max(1, static_cast<int>(std::ceil(dt / mBody.subStep - 1e-9)));
    const double h = dt / subSteps;
    const double travel = std::max(std::fabs(mWheelLeft), std::fabs(mWheelRight)) * dt;
    world.CollectNear(mPose.position, mBody.radius + travel + 1.0, mMotionNear);

    mBlocked = false;
    BodyMotion motion;
    for (int i = 0; i < subSteps; ++i)
    {
        Move(world, h, motion);
        for (auto& d : mDevices)
            d->PostMotion(*this, motion);
    }
    if (mBlocked)
        ++mBlockedSteps;
    Sense(world, noise);
}

void ArenaRobot::Move(const World& world, double h, BodyMotion& motion)
{
    const double v = (mWheelLeft + mWheelRight) / 2.0;
    const double w = (mWheelRight - mWheelLeft) / mBody.wheelBase;
    const double theta = mPose.heading;
    const double dTheta = w * h;
    Vec2 delta;
    if (std::fabs(dTheta) < 1e-9)
        delta = Vec2::FromAngle(theta) * (v * h);
    else
    {
        const double r = v / w;
        delta = Vec2(std::sin(theta + dTheta) - std::sin(theta), std::cos(theta) - std::cos(theta + dTheta)) * r;
    }

    double fraction = 1.0;
    const double len = delta.Length();
    motion.blocked = false;
    if (len > 0.0)
    {
        const double s = world.Sweep(mPose.position, delta, mBody.radius, mMotionNear);
        if (s < 1.0)
        {
            fraction = std::max(0.0, s - CONTACT_GAP / len);
            motion.blocked = true;
            mBlocked = true;
        }
    }
    mPose.position += delta * fraction;
    mPose.heading = std::remainder(theta + dTheta, TWO_PI);

    // The wheels turn only as far as the body really went (stalled against an obstacle).
    const double forward = v * h * fraction;
    motion.leftTravel = forward - mBody.wheelBase / 2.0 * dTheta;
    motion.rightTravel = forward + mBody.wheelBase / 2.0 * dTheta;
    motion.dt = h;
}

void ArenaRobot::Sense(const World& world, ArenaNoise& noise)
{
    world.CollectNear(mPose.position, mBody.radius + mBody.sensorReach, mSenseNear);
    const SenseContext context{world, mSenseNear, noise};
    for (auto& d : mDevices)
        d->Sense(*this, context);
}
