#ifndef MORAVEL_ARENA_AIRSHIPSESSION_H
#define MORAVEL_ARENA_AIRSHIPSESSION_H

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "arena/airshipmodel.h"
#include "arena/boardpacket.h"
#include "arena/irobotsession.h"
#include "nn/picsigmoid/board/snnboard.h"

// The board of the indoor airship (SkylaII), played on a line: it answers
// the airship's byte packets (code, payload length, payload) from an
// AirshipModel in the world's room, and runs an uploaded embedded sigmoid
// network on the board's own arithmetic (snnboard).
//
//   12 01 e            exposure time e / 10 ms (kept)       -> 12 00 simulated only
//   13 01 p            power range: real p = (1/pa - 1) x 7,
//                      simulated p = pa x 255               -> 13 00 simulated only
//   21 00 / 22 00      the sensors with 50 / 8 values       -> code, N + 7, N values,
//                      bumpers, speed, 0, yaw gyro, altitude, battery, error 0
//   31 03 f y v        the three propellers (signed)       -> 31 00 simulated only
//   AA 12 g0 .. g17    the network's 18 weight bytes        -> AA 00 (another size:
//                                                               AA 01 01)
//   A0 04 c0 c1 t0 t1  an embedded epoch of c cycles of
//                      t ms (no network, or longer than
//                      MAX_EPOCH_SECONDS: A0 01 01)         -> A0 00, then
//                                                               A0 04 k0 k1 f0 f1
//   EE EE              back to the start; FF FF end of the connection
//
// The 50 values are camera pixels over the field; the 8 values are the
// board's preprocessed vision: six pixels over the field, then two 0.
//
// The real airship acknowledges nothing; a simulated one acknowledges every
// command and encodes the power range and the altitude otherwise.
//
// The battery: with `failAfter` readings (0 never) the battery is flat from
// then on and the board answers no more sensor request (it browns out),
// which the workbench counts towards its battery alert.
//
// Embedded epochs: each cycle the propellers get the network's last outputs
// (front and yaw (o - 0.5) x 127, truncated; the vertical command stays),
// the room moves t ms, the board reads its six values into the network's
// sensors and updates it once; the fitness adds the speed byte when positive
// (at most 65535). Requests that come while an epoch runs are answered after it.
//
// Timing: in lockstep mode the room moves one step per motor command and an
// epoch runs at once; in real time it follows the clock. A fresh connection
// in lockstep mode restarts the room, the noise and the board.
class AirshipSession : public IRobotSession
{
public:
    static constexpr size_t MAX_QUEUED = 64;
    static constexpr uint8_t NUM_SMALL = 8;
    static constexpr uint8_t NUM_LARGE = 50;
    // The longest embedded epoch the board runs (cycles x cycle time, s).
    static constexpr double MAX_EPOCH_SECONDS = 600.0;

    AirshipSession(const World& world, uint32_t seed, bool simulated, ArenaTiming timing, double stepSeconds,
                   long failAfter = 0);

    void Feed(const char* data, size_t length, std::string& out) override;
    void Reconnected() override;
    void Disconnected() override;
    bool IsHeld() const override { return false; }
    void Release(std::string&) override {}
    void AdvanceTo(double seconds) override;
    void Poll(double seconds, std::string& out) override;
    bool HasTimedWork() const override { return mEpoch.running && mTiming == TIMING_REALTIME; }
    bool WantsClose() const override { return mWantsClose; }

    // Fault injection for tests of the workbench's retries: the next
    // `genomes` uploads and `epochs` epoch starts are refused (xx 01 01).
    // May be called while the line is served.
    void RefuseNext(int genomes, int epochs);

    AirshipModel& Model() { return mModel; }
    bool IsNetworkLoaded() const { return mNetworkLoaded; }
    const SnnState& Network() const { return mNetwork; }
    uint8_t GetExposure() const { return mExposure; }
    double GetPowerRange() const { return mPowerRange; }
    long GetReadings() const { return mReadings; }

private:
    struct Epoch
    {
        bool running = false;
        uint16_t cycles = 0;
        uint16_t done = 0;
        double cycleSeconds = 0.1;
        uint32_t fitness = 0;
        double due = 0.0;
    };

    void ProcessQueue(std::string& out);
    void Handle(const BoardPacket& packet, std::string& out);

    // One function per exchange.
    void SetExposure(const BoardPacket& packet, std::string& out);   // 12 01 e
    void SetPowerRange(const BoardPacket& packet, std::string& out); // 13 01 p
    void ReadSensors(uint8_t code, uint8_t count, std::string& out); // 21 00 / 22 00
    void SetMotors(const BoardPacket& packet, std::string& out);     // 31 03 f y v
    void SetGenome(const BoardPacket& packet, std::string& out);     // AA 12 g..
    void StartEpoch(const BoardPacket& packet, std::string& out);    // A0 04 c t
    void Acknowledge(uint8_t code, std::string& out);

    void BeginEpochCycle(std::string& out);
    void EndEpochCycle();
    void FinishEpoch(std::string& out);
    void Restart();

    AirshipModel mModel;
    bool mSimulated;
    ArenaTiming mTiming;
    double mStep;
    long mFailAfter;
    double mNow = 0.0;
    double mClock = 0.0; // real time: how far the room has moved

    BoardPacketReader mReader;
    std::deque<BoardPacket> mQueue;
    bool mWantsClose = false;

    uint8_t mExposure = 0;
    double mPowerRange = 1.0;
    int mVertical = 0;
    long mReadings = 0;
    std::atomic<int> mRefuseGenomes{0};
    std::atomic<int> mRefuseEpochs{0};
    SnnState mNetwork;
    bool mNetworkLoaded = false;
    Epoch mEpoch;
};

#endif
