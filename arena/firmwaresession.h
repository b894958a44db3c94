#ifndef MORAVEL_ARENA_FIRMWARESESSION_H
#define MORAVEL_ARENA_FIRMWARESESSION_H

#include <string>
#include <vector>

#include "arena/arena.h"
#include "arena/ilinesession.h"

class LockstepGate;

enum ArenaTiming
{
    TIMING_REALTIME = 0, // the world follows the wall clock in ticks of 10 ms
    TIMING_LOCKSTEP = 1  // the world advances one fixed step per motor command D
};

// The robot's side of the K-Team ASCII protocol, played by the simulated robot.
// A command is an upper-case letter with comma-separated arguments, ended by
// "\n" or "\r"; the reply is the letter in lower case, comma-separated values
// and "\r\n". Unknown or malformed commands get "z,Protocol error\r\n".
//
//   A,p,i,d      speed controller gains (kept, no effect)    a
//   B            firmware version                            b,1,0
//   D,l,r        wheel speeds in speed units (+-127)         d
//   E            measured wheel speeds                       e,l,r
//   G,l,r        set the position counters                   g
//   H            position counters                           h,l,r
//   I,ch         analog input 0 ... 5 (3: floor sensor)      i,v       (Khepera)
//   L,n,s        LED n (0, 1) off/on/toggle (s 0, 1, 2)      l
//   N            proximity readings (8 or 16, 10-bit)        n,v,...
//   O            ambient light readings (8 or 16, 10-bit)    o,v,...
//   T,2,U,n      set up the K213 turret                      t,2,u     (Khepera)
//   T,2,T        read the turret's 16 pixels                 t,2,t,v,... (Khepera)
//   W,a,v        write to the extension bus (kept)           w         (Khepera)
//
// The two bytes 0xEE 0xEE between commands put the robot back at its start
// (the workbench's "reset position" request); they get no reply. Lines longer
// than MAX_LINE characters are discarded and answered with the error line.
//
// A session plays one robot of the arena (`robot`). In a world with several
// robots, lockstep sessions share a LockstepGate: after D a session holds its
// reply and the input after it (IsHeld) until the gate steps the world, and
// Release then delivers them.
class FirmwareSession : public ILineSession
{
public:
    static const size_t MAX_LINE = 128;
    static constexpr size_t MAX_PENDING = 4096; // input kept while a reply is held
    static constexpr double REALTIME_TICK = 0.01;

    FirmwareSession(Arena& arena, ArenaTiming timing, double stepSeconds, int robot = 0,
                    LockstepGate* gate = nullptr);

    // Bytes as they arrive on the line; the replies are appended to `out`.
    void Feed(const char* data, size_t length, std::string& out) override;
    // One command line without its end of line; the reply with "\r\n".
    std::string Execute(const std::string& line);
    // A new peer opened the line: a half-received line is dropped and, in
    // lockstep mode, the firmware restarts and so does the arena, so that
    // every connection sees the same run (in a world with several robots
    // only this robot goes back to its start: the others' runs go on).
    void Reconnected() override;
    // The peer closed the line: a held reply is dropped.
    void Disconnected() override;
    // Waiting for the world's step after D (shared gate only).
    bool IsHeld() const override { return mHeld; }
    // The world has stepped: the held reply, then the replies of the input
    // that came after it.
    void Release(std::string& out) override;
    // Real-time mode: lets the world catch up with `seconds` of wall-clock
    // time since the session started (at most one second is caught up).
    void AdvanceTo(double seconds) override;

    ArenaTiming GetTiming() const { return mTiming; }
    double GetStep() const { return mStep; }
    bool GetLed(int n) const { return n >= 0 && n < 2 && mLeds[n]; }

private:
    std::string Dispatch(char command, const std::vector<std::string>& args);
    std::string Values(char letter, const std::vector<int>& values) const;
    void ResetFirmware();
    ArenaRobot& Robot() { return mArena.GetRobot(mRobot); }

    Arena& mArena;
    int mRobot;
    LockstepGate* mGate;
    bool mHeld = false;
    std::string mPending; // input received while held
    ArenaTiming mTiming;
    double mStep;
    long mTicks = 0; // real-time ticks simulated so far
    std::string mLine;
    bool mOverflow = false;
    bool mPendingReset = false;
    bool mLeds[2] = {false, false};
    long mGains[3] = {3800, 800, 100};
    long mBusAddress = 0;
    long mBusValue = 0;
};

#endif
