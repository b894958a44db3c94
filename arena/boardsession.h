#ifndef MORAVEL_ARENA_BOARDSESSION_H
#define MORAVEL_ARENA_BOARDSESSION_H

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "arena/arena.h"
#include "arena/boardnetwork.h"
#include "arena/boardpacket.h"
#include "arena/irobotsession.h"
#include "arena/realtimeclock.h"

class LinearCamera;
class LockstepGate;

// The Khepera's extension board, played by the simulated robot: it answers
// the board's byte packets (the table in boardpacket.h) from the arena's
// sensors, drives the wheels, and runs an uploaded embedded network on the
// robot itself. The simulator link and a serial line reach it alike.
//
// Readings, one byte each: speeds (3A) are the wheels' measured speeds in
// speed units (8 mm/s), signed; delta positions (3B) the change of each
// position counter since the last 3B in units of 2 pulses (0.16 mm),
// signed, the rest carried over; distances (20), ambient light (22), the
// floor (25) and the analog inputs (21, six channels, 3 the floor sensor,
// the others 0) the 10-bit readings divided by 4. Cameras: 10 the TSL3301's
// 25 pixels (every fourth of its 102), 12 32 of its pixels through the
// Laplace filter on the board (each output x 255, rounded), 14 the VLQX's
// 32 pixels, 1A the K213's 16. A camera switches on when it is set up or
// first read. The exposure (11) is kept; it does not change the picture.
//
// The virtual wall (01): while on, a wheel command that drives forward
// (left + right > 0) is replaced by a stop when a front sensor (1 to 4)
// reads VIRTUAL_WALL_THRESHOLD or more, so the robot never pushes into an
// obstacle; turning and backing away still work.
//
// Embedded epochs: AA uploads a 41-byte genome buffer of the embedded
// spiking network (another size is refused with AA 01 01); the board
// unpacks it itself and starts the network afresh. A0 c t (no network:
// refused with A0 01 01) runs c cycles of t ms: each cycle the wheels get
// the last outputs (2 x motorScale x (o - 0.5), truncated; 0 before the
// first cycle, so -motorScale), the world moves t ms, the board reads the
// speeds and the camera last set up or read (the TSL3301 before any) and
// the network computes on its pixels (the inputs beyond them read 127);
// the fitness adds the left and right speed when their sum is positive
// (so fitness / motorScale / 2 / cycles is the mean forward speed as a
// fraction of the motor scale; it stops at 65535). Then A0 04 k0 k1 f0 f1.
// Requests that come while an epoch runs are answered after it.
//
// Timing as for the text protocol: in lockstep mode the world advances one
// step per motor command (and an epoch runs at once, one step of t ms per
// cycle); in real-time mode it follows the clock and an epoch takes c x t
// ms. With a shared gate every step waits for the others' commands.
//
// EE EE puts the robot back at its start; FF FF ends the connection. An
// unknown request, or a known one with a wrong length, gets no reply.
class BoardSession : public IRobotSession
{
public:
    static constexpr int DEFAULT_MOTOR_SCALE = 12;
    static constexpr int VIRTUAL_WALL_THRESHOLD = 500;
    static constexpr size_t MAX_QUEUED = 64; // requests kept while a reply is held
    static constexpr int ANALOG_CHANNELS = 6;
    static constexpr uint8_t DEFAULT_EXPOSURE = 4;

    BoardSession(Arena& arena, ArenaTiming timing, double stepSeconds, int robot = 0, LockstepGate* gate = nullptr,
                 int motorScale = DEFAULT_MOTOR_SCALE);

    void Feed(const char* data, size_t length, std::string& out) override;
    // In lockstep mode the board and the arena start afresh (in a world of
    // several robots only this robot goes back to its start).
    void Reconnected() override;
    void Disconnected() override;
    bool IsHeld() const override { return mHold != HOLD_NONE; }
    void Release(std::string& out) override;
    void AdvanceTo(double seconds) override;
    void Poll(double seconds, std::string& out) override;
    bool HasTimedWork() const override { return mEpoch.running && mTiming == TIMING_REALTIME; }
    bool WantsClose() const override { return mWantsClose; }

    bool GetVirtualWall() const { return mVirtualWall; }
    uint8_t GetExposure() const { return mExposure; }
    // The request code of the camera the network sees in an epoch.
    uint8_t GetNetworkCamera() const { return mNetworkCamera; }
    bool IsEpochRunning() const { return mEpoch.running; }
    const BoardNetwork& GetNetwork() const { return mNetwork; }
    int GetMotorScale() const { return mMotorScale; }
    // The pixel bytes the board sends for camera request `code` (empty for
    // another code); switches the camera on.
    std::vector<uint8_t> Pixels(uint8_t code);

private:
    enum Hold
    {
        HOLD_NONE,
        HOLD_MOTOR_REPLY, // the reply to 30 waits for the world's step
        HOLD_EPOCH_CYCLE  // an epoch's cycle waits for the world's step
    };
    struct Epoch
    {
        bool running = false;
        uint16_t cycles = 0;
        uint16_t done = 0;
        double cycleSeconds = 0.1;
        uint32_t fitness = 0;
        double due = 0.0; // real-time mode: when the running cycle ends
    };

    void ProcessQueue(std::string& out);
    void Handle(const BoardPacket& packet, std::string& out);

    // One function per exchange.
    void TestConnection(std::string& out);                             // FF 00 -> FF 00
    void SetVirtualWall(const BoardPacket& packet, std::string& out);  // 01 01 b -> 01 00
    void SetExposure(const BoardPacket& packet, std::string& out);     // 11 01 e -> 11 00
    void ReadVision(uint8_t code, std::string& out);                   // code 00 -> code k p..
    void ReadDistances(std::string& out);                              // 20 00 -> 20 08 d0..d7
    void ReadAnalog(std::string& out);                                 // 21 00 -> 21 06 v0..v5
    void ReadAmbient(std::string& out);                                // 22 00 -> 22 08 a0..a7
    void ReadFloor(std::string& out);                                  // 25 00 -> 25 01 f
    void SetMotors(const BoardPacket& packet, std::string& out);       // 30 02 L R -> 30 00
    void ReadSpeeds(std::string& out);                                 // 3A 00 -> 3A 02 L R
    void ReadDeltaPositions(std::string& out);                         // 3B 00 -> 3B 02 L R
    void StartEpoch(const BoardPacket& packet, std::string& out);      // A0 04 c t -> A0 00 ... A0 04 k f
    void SetGenome(const BoardPacket& packet, std::string& out);       // AA n g.. -> AA 00
    void ResetPosition();                                              // EE EE
    void EndConnection();                                              // FF FF

    // Wheel command in speed units, through the virtual wall.
    void Drive(long left, long right);
    LinearCamera* Camera(uint8_t code);
    // The epoch's cycles: command the wheels, let the world move, then read,
    // compute and score; in lockstep mode without a gate all at once.
    void BeginEpochCycle(std::string& out);
    void EndEpochCycle();
    void FinishEpoch(std::string& out);
    void StopEpoch();
    void ResetBoard();
    void SyncCounters();
    int8_t MeasuredSpeed(int wheel) const;
    ArenaRobot& Robot() { return mArena.GetRobot(mRobot); }

    Arena& mArena;
    int mRobot;
    LockstepGate* mGate;
    ArenaTiming mTiming;
    double mStep;
    int mMotorScale;
    RealtimeClock mClock;
    double mNow = 0.0;

    BoardPacketReader mReader;
    std::deque<BoardPacket> mQueue;
    Hold mHold = HOLD_NONE;
    bool mWantsClose = false;

    bool mVirtualWall = false;
    uint8_t mExposure = DEFAULT_EXPOSURE;
    uint8_t mNetworkCamera = boardcode::TSL3301_VISION;
    int32_t mLastCounter[2] = {0, 0};
    BoardNetwork mNetwork;
    Epoch mEpoch;
};

#endif
