/*
 * Answers packets for a flyer whose pose depends on mTime alone, so moving it means changing that
 * number. Feed cuts the bytes into packets and Handle acts on each; a motor request is answered
 * with the camera row seen from PoseAt(mTime). Lockstep adds time per motor request, real time
 * adds it in AdvanceTo.
 */
#include "arena/flyersession.h"

#include <algorithm>
#include <cmath>

#include "arena/airbornecamera.h"

namespace
{
const uint8_t BRIGHTNESS = 0x15;
const uint8_t FLAGS = 0x16;
const uint8_t SET_MOTORS = 0x33;
const double HALF_PI = 1.57079632679489661923;
const double MAX_CATCH_UP = 1.0;
} // namespace

FlyerSession::FlyerSession(const World& world, uint32_t seed, ArenaTiming timing, double stepSeconds)
    : mWorld(world), mSeed(seed), mNoise(seed), mTiming(timing), mStep(stepSeconds > 0.0 ? stepSeconds : 0.1)
{
}

Pose FlyerSession::PoseAt(double seconds) const
{
    const double radius = std::min(mWorld.GetWidth(), mWorld.GetHeight()) / 4.0;
    // A room without extent gives radius 0; the flyer then stays at the centre instead of dividing
    // by zero.
    const double angle = radius > 0.0 ? SPEED * seconds / radius : 0.0;
    Pose pose;
    pose.position = Vec2(mWorld.GetWidth() / 2.0, mWorld.GetHeight() / 2.0) + Vec2::FromAngle(angle) * radius;
    // The path's tangent is a quarter turn ahead of the angle; remainder wraps it to -pi ... pi,
    // so 5.57 becomes -0.71.
    pose.heading = std::remainder(angle + HALF_PI, 4.0 * HALF_PI);
    return pose;
}

void FlyerSession::Feed(const char* data, size_t length, std::string& out)
{
    std::vector<BoardPacket> packets;
    mReader.Feed(data, length, packets);
    for (const BoardPacket& packet : packets)
        Handle(packet, out);
}

void FlyerSession::Handle(const BoardPacket& packet, std::string& out)
{
    if (packet.IsResetPosition())
    {
        // Only the time goes back: brightness, flags and the noise sequence carry on, unlike in
        // Restart.
        mTime = 0.0;
        return;
    }
    if (packet.IsEndOfConnection())
    {
        mWantsClose = true;
        return;
    }
    const size_t n = packet.payload.size();
    if (packet.code == BRIGHTNESS && n == 1)
        mBrightness = packet.payload[0];
    else if (packet.code == FLAGS && n == 1)
        mFlags = packet.payload[0];
    else if (packet.code == SET_MOTORS && n == 3)
        SetMotors(packet, out);
    // anything else: not a request of this board, no reply
}

void FlyerSession::SetMotors(const BoardPacket& packet, std::string& out)
{
    mMotor = packet.payload[0];
    mPitch = static_cast<int8_t>(packet.payload[1]);
    mDirection = static_cast<int8_t>(packet.payload[2]);
    // Time moves first, so the row shows the view after the step.
    if (mTiming == TIMING_LOCKSTEP)
        mTime += mStep;
    const double gain = mBrightness / static_cast<double>(DEFAULT_BRIGHTNESS);
    out += BoardPacketReader::Build(SET_MOTORS,
                                    AirborneCameraRow(mWorld, PoseAt(mTime), NUM_VISION, FIELD, gain, mNoise));
}

void FlyerSession::Restart()
{
    // Reseeding makes equal requests give equal rows on every lockstep connection.
    mNoise.Reseed(mSeed);
    mTime = 0.0;
    mBrightness = DEFAULT_BRIGHTNESS;
    mFlags = 0;
    mMotor = 0;
    mPitch = mDirection = 0;
}

void FlyerSession::Reconnected()
{
    mReader.Clear();
    mWantsClose = false;
    if (mTiming == TIMING_LOCKSTEP)
        Restart();
}

void FlyerSession::Disconnected()
{
    mReader.Clear();
    mWantsClose = false;
}

void FlyerSession::AdvanceTo(double seconds)
{
    if (mTiming != TIMING_REALTIME)
        return;
    // A jump from 2 s to 5 s adds 1 s; mClock still becomes 5, so the remainder is dropped, not
    // caught up later. A clock going backwards adds nothing.
    mTime += std::clamp(seconds - mClock, 0.0, MAX_CATCH_UP);
    mClock = seconds;
}
