#ifndef MORAVEL_COMM_SIMULATEDARENA_H
#define MORAVEL_COMM_SIMULATEDARENA_H

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <wx/string.h>

#include "comm/commlink.h"

class Arena;
class FirmwareSession;

// The simulated arena inside the workbench: the same world, robot and
// firmware as moravel-arena, reached by handing the command bytes straight
// to the firmware instead of through a pseudo-terminal. Replies are there as
// soon as the command is sent, so a receive never waits; in lockstep mode a
// run repeats byte for byte for a seed, and gives the same readings as
// moravel-arena in lockstep mode with the same world, seed and step.
//
// Settings: element "commlink-simarena" with "world" (a shipped arena's name
// such as "default" or "corridor", or a world file's path), "seed", "step_ms"
// (the lockstep step) and "lockstep" (1: the world advances one step per
// motor command; 0: it follows the wall clock).
//
// Codes:
//   Connect        0 connected (also when already connected), 2 the world
//                  file cannot be read or is not understood, 3 the robot does
//                  not fit at the world's start
//   Disconnect     0 always
//   SendBuffer     0 taken, 1 not connected, 2 length 0 or no buffer
//   SendString     0 taken, 1 not connected, 2 empty string
//   ReceiveBuffer  0 all bytes, 1 not connected, 2 too few bytes are waiting
//   ReceiveString  0 a line, 1 not connected, 2 no reply is waiting
//   Synchronize    0 always (what the robot sent is dropped)
class SimulatedArena : public CommLink
{
public:
    static const wxString ItemDesc;

    SimulatedArena();
    ~SimulatedArena() override;
    SimulatedArena(const SimulatedArena&) = delete;
    SimulatedArena& operator=(const SimulatedArena&) = delete;

    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    static wxString GetShortXMLName();

    signed char Connect() override;
    signed char Disconnect() override;
    signed char SendBuffer(const unsigned char* buffer, unsigned short length) override;
    signed char SendString(const wxString& string) override;
    signed char ReceiveBuffer(unsigned char* buffer, unsigned short length) override;
    signed char ReceiveString(wxString& string) override;
    signed char Synchronize() override;
    // Asks for the world, the seed, the step and the timing.
    void Configure() override;

    // Options; they take effect at the next Connect.
    void SetWorld(const wxString& world) { mWorld = world; }
    void SetSeed(uint32_t seed) { mSeed = seed; }
    void SetStepMs(int stepMs) { mStepMs = stepMs; }
    void SetLockstep(bool lockstep) { mLockstep = lockstep; }
    wxString GetWorld() const { return mWorld; }
    uint32_t GetSeed() const { return mSeed; }
    int GetStepMs() const { return mStepMs; }
    bool GetLockstep() const { return mLockstep; }

    // The world file `world` names: a path, or a shipped arena by name.
    static wxString WorldPath(const wxString& world);

    static constexpr int MAX_STEP_MS = 10000;

private:
    void Feed(const std::string& bytes);
    void CatchUp();

    wxString mWorld;
    uint32_t mSeed;
    int mStepMs;
    bool mLockstep;
    std::unique_ptr<Arena> mArena;
    std::unique_ptr<FirmwareSession> mSession;
    std::string mReplies; // what the robot sent and nobody read yet
    size_t mReadPos = 0;
    std::chrono::steady_clock::time_point mStart;
};

#endif
