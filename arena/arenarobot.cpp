#include "arena/arenarobot.h"

#include <algorithm>
#include <cmath>

#include "arena/arenanoise.h"
#include "arena/geometry.h"

namespace
{
const double TWO_PI = 6.28318530717958647692;
// Gap kept between a stopped body and the surface it touched (mm), so that
// rounding never lets the next step start inside the obstacle.
const double CONTACT_GAP = 1e-4;

// The angle in [-pi, pi]. A sub-step turns by less than a full turn, so one
// subtraction does; by Sterbenz's lemma it is exact, the same as remainder().
double WrapAngle(double a)
{
    const double PI = TWO_PI / 2;
    if (a > PI)
        a -= TWO_PI;
    else if (a < -PI)
        a += TWO_PI;
    return std::fabs(a) > PI ? std::remainder(a, TWO_PI) : a;
}

// Keeps the bodies of `others` whose surface lies within `reach` of `centre`.
void KeepBodiesNear(const Vec2& centre, double reach, const std::vector<Cylinder>& others,
                    std::vector<Cylinder>& out)
{
    out.clear();
    for (const Cylinder& c : others)
    {
        const double r = reach + c.radius;
        if ((c.centre - centre).Length2() <= r * r)
            out.push_back(c);
    }
}
} // namespace

ArenaRobot::ArenaRobot(RobotKind kind, const BodySpec& body) : mKind(kind), mBody(body) {}

ArenaRobot::~ArenaRobot() = default;

void ArenaRobot::SetWheelVelocity(double left, double right)
{
    mWheelLeft = left;
    mWheelRight = right;
}

void ArenaRobot::Reset(const Pose& start)
{
    mPose = start;
    mWheelLeft = mWheelRight = 0.0;
    mBlocked = false;
    mBlockedSteps = 0;
    mNearValid = false;
    for (auto& d : mDevices)
        d->Reset(*this);
}

void ArenaRobot::BeginStep(double dt)
{
    if (!(dt > 0.0))
        return;
    for (IArenaDevice* d : mPreStep)
        d->PreStep(*this, dt);
}

void ArenaRobot::Move(const World& world, const std::vector<Cylinder>& others, double dt)
{
    mBlocked = false;
    if (!(dt > 0.0))
        return;
    // One look-up serves the motion and the sensing after it: whatever the
    // sensors can reach from where the body ends up lies within the sensing
    // reach plus the travel of where it starts.
    const double travel = std::max(std::fabs(mWheelLeft), std::fabs(mWheelRight)) * dt;
    const double motionReach = mBody.radius + travel + 1.0;
    world.CollectNear(mPose.position, mBody.radius + mBody.sensorReach + travel + 1.0, mNear);
    mNearValid = true;
    mMotionNear.walls.clear();
    mMotionNear.cylinders.clear();
    for (int i : mNear.walls)
        if (arenageom::PointSegmentDistance(mPose.position, world.GetWalls()[i].a, world.GetWalls()[i].b) <=
            motionReach)
            mMotionNear.walls.push_back(i);
    for (int i : mNear.cylinders)
    {
        const Cylinder& c = world.GetCylinders()[i];
        const double r = motionReach + c.radius;
        if ((c.centre - mPose.position).Length2() <= r * r)
            mMotionNear.cylinders.push_back(i);
    }
    KeepBodiesNear(mPose.position, motionReach, others, mMotionNear.bodies);

    // Constant wheel speeds drive the body along an exact arc, so nothing
    // within reach means one sub-step; near obstacles the arc is swept in
    // short chords so that a collision stops the body where it happens.
    const bool clear = mMotionNear.walls.empty() && mMotionNear.cylinders.empty() && mMotionNear.bodies.empty();
    const int subSteps = clear ? 1 : std::max(1, static_cast<int>(std::ceil(dt / mBody.subStep - 1e-9)));
    const double h = dt / subSteps;
    // Every sub-step turns the body by the same angle: its sine and cosine,
    // and the heading's, are computed once and carried along.
    const double dTheta = (mWheelRight - mWheelLeft) / mBody.wheelBase * h;
    ArcState arc{std::cos(mPose.heading), std::sin(mPose.heading), std::cos(dTheta), std::sin(dTheta)};
    BodyMotion motion;
    for (int i = 0; i < subSteps; ++i)
    {
        SubStep(world, h, arc, motion);
        for (IArenaDevice* d : mMotion)
            d->PostMotion(*this, motion);
    }
    if (mBlocked)
        ++mBlockedSteps;
}

void ArenaRobot::SubStep(const World& world, double h, ArcState& arc, BodyMotion& motion)
{
    const double v = (mWheelLeft + mWheelRight) / 2.0;
    const double w = (mWheelRight - mWheelLeft) / mBody.wheelBase;
    const double theta = mPose.heading;
    const double dTheta = w * h;
    // The end heading's cosine and sine: the start's turned by dTheta.
    const double c1 = arc.cosHeading * arc.cosTurn - arc.sinHeading * arc.sinTurn;
    const double s1 = arc.sinHeading * arc.cosTurn + arc.cosHeading * arc.sinTurn;
    Vec2 delta;
    if (std::fabs(dTheta) < 1e-9)
        delta = Vec2(arc.cosHeading, arc.sinHeading) * (v * h);
    else
        delta = Vec2(s1 - arc.sinHeading, arc.cosHeading - c1) * (v / w);
    arc.cosHeading = c1;
    arc.sinHeading = s1;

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
    mPose.heading = WrapAngle(theta + dTheta);

    // The wheels turn only as far as the body really went (stalled against an obstacle).
    const double forward = v * h * fraction;
    motion.leftTravel = forward - mBody.wheelBase / 2.0 * dTheta;
    motion.rightTravel = forward + mBody.wheelBase / 2.0 * dTheta;
    motion.dt = h;
}

void ArenaRobot::Sense(const World& world, const std::vector<Cylinder>& others, ArenaNoise& noise)
{
    const double reach = mBody.radius + mBody.sensorReach;
    if (!mNearValid)
        world.CollectNear(mPose.position, reach, mNear);
    mNearValid = false;
    // The other robots where they are now, after their own moves.
    KeepBodiesNear(mPose.position, reach, others, mNear.bodies);
    const SenseContext context{world, mNear, others, noise, std::cos(mPose.heading), std::sin(mPose.heading)};
    for (IArenaDevice* d : mSense)
        d->Sense(*this, context);
}
