#ifndef MORAVEL_ARENA_FLYERSESSION_H
#define MORAVEL_ARENA_FLYERSESSION_H

#include <cstdint>
#include <string>

#include "arena/arenanoise.h"
#include "arena/boardpacket.h"
#include "arena/irobotsession.h"
#include "arena/world.h"

// The board of the ultralight flyer (Glidra), played on a line. The flyer
// circles the room's centre at a constant SPEED mm/s on a circle of a
// quarter of the room's smaller side, counter-clockwise from the east; its
// camera (AirborneCameraRow, 32 pixels over FIELD degrees) looks along its
// path. The commands are kept (GetMotor, GetPitch, GetDirection) but do not
// steer it: it is a stand-in for the link, not a flight model.
//
//   15 01 b          camera brightness (no reply); the picture's gain is b / 16
//   16 01 f          camera flags (no reply; kept)
//   33 03 m p d      propeller and servos -> 33 20 and the 32 camera values
//   EE EE            back to the start of the circle; FF FF end of the connection
//
// Timing: in lockstep mode the flyer moves one step per motor command; in
// real time it follows the clock. A fresh connection in lockstep mode
// restarts the flight, the noise and the camera settings.
class FlyerSession : public IRobotSession
{
public:
    static constexpr double SPEED = 1000.0;
    static constexpr double FIELD = 60.0;
    static constexpr int NUM_VISION = 32;
    static constexpr uint8_t DEFAULT_BRIGHTNESS = 16;

    FlyerSession(const World& world, uint32_t seed, ArenaTiming timing, double stepSeconds);

    void Feed(const char* data, size_t length, std::string& out) override;
    void Reconnected() override;
    void Disconnected() override;
    bool IsHeld() const override { return false; }
    void Release(std::string&) override {}
    void AdvanceTo(double seconds) override;
    bool WantsClose() const override { return mWantsClose; }

    // Where the flyer is after `seconds` of flight.
    Pose PoseAt(double seconds) const;
    double GetTime() const { return mTime; }
    uint8_t GetBrightness() const { return mBrightness; }
    uint8_t GetFlags() const { return mFlags; }
    uint8_t GetMotor() const { return mMotor; }
    int8_t GetPitch() const { return mPitch; }
    int8_t GetDirection() const { return mDirection; }

private:
    void Handle(const BoardPacket& packet, std::string& out);
    // One function per exchange.
    void SetMotors(const BoardPacket& packet, std::string& out); // 33 03 m p d -> 33 20 v0 .. v31
    void Restart();

    const World& mWorld;
    uint32_t mSeed;
    ArenaNoise mNoise;
    ArenaTiming mTiming;
    double mStep;
    double mTime = 0.0;
    double mClock = 0.0;
    BoardPacketReader mReader;
    bool mWantsClose = false;
    uint8_t mBrightness = DEFAULT_BRIGHTNESS;
    uint8_t mFlags = 0;
    uint8_t mMotor = 0;
    int8_t mPitch = 0;
    int8_t mDirection = 0;
};

#endif
