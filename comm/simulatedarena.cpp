/*
 * Runs a simulated robot inside the process and presents it as a command link. Connect loads the
 * world, places the robot and starts a firmware session on it. Both sends go through Feed, which
 * runs the session at once and collects its output in mReplies; the receives then only move
 * mReadPos forward through that text. The session works on the arena, so the arena is built first
 * and released last.
 */
#include "comm/simulatedarena.h"

#include <wx/arrstr.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include "arena/arena.h"
#include "arena/arenaoptions.h"
#include "arena/firmwaresession.h"
#include "arena/worldloader.h"
#include "comm/bytetext.h"
#include "utils/prompt.h"
#include "utils/statusline.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

#ifndef MORAVEL_ARENA_WORLD_DIR
#define MORAVEL_ARENA_WORLD_DIR "data/arenas"
#endif

namespace
{
const char* const CAPTION = "Configure simulated arena";
const char* const DEFAULT_WORLD = "default";
const uint32_t DEFAULT_SEED = 1;
const int DEFAULT_STEP_MS = 100;

// The shipped arenas' names ("default", "corridor", ...), sorted.
wxArrayString ShippedWorlds()
{
    wxArrayString files, names;
    // Without the directory the list stays empty and Configure offers just "Other...". wxDIR_FILES
    // alone keeps the search out of subdirectories.
    if (wxDir::Exists(MORAVEL_ARENA_WORLD_DIR))
        wxDir::GetAllFiles(MORAVEL_ARENA_WORLD_DIR, &files, "*.world", wxDIR_FILES);
    // Path and extension are dropped: "data/arenas/corridor.world" becomes "corridor".
    for (const wxString& file : files)
        names.Add(wxFileName(file).GetName());
    names.Sort();
    return names;
}

// Codes below 32 and 127 count, so a tab or line break is found, while a space (32) and letters
// beyond ASCII pass.
bool HasControlCharacter(const wxString& text)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        if ((*it).GetValue() < 32 || (*it).GetValue() == 127)
            return true;
    return false;
}

// Only reports; the caller keeps the old setting by not assigning the new one.
void ReportInvalid(const char* attribute, long value, const char* allowed, long kept)
{
    StatusLine(wxString::Format("SimulatedArena - Invalid value %ld for attribute %s (%s), keeping %ld.", value,
                                attribute, allowed, kept));
}
} // namespace

const wxString SimulatedArena::ItemDesc = "Simulated arena";

SimulatedArena::SimulatedArena()
    : mWorld(DEFAULT_WORLD), mSeed(DEFAULT_SEED), mStepMs(DEFAULT_STEP_MS), mLockstep(true)
{
}

// A virtual call in a destructor resolves to this class's own version, so this runs the Disconnect
// below.
SimulatedArena::~SimulatedArena()
{
    Disconnect();
}

wxString SimulatedArena::GetShortXMLName()
{
    return "commlink-simarena";
}

wxString SimulatedArena::GetXMLName()
{
    return GetShortXMLName();
}

// The name goes to UTF-8 and back, so a path with letters beyond ASCII survives whatever the
// locale.
wxString SimulatedArena::WorldPath(const wxString& world)
{
    return wxString::FromUTF8(ResolveWorldPath(std::string(world.utf8_str()), MORAVEL_ARENA_WORLD_DIR).c_str());
}

// World and arena are built in locals and the members are set only once both steps have succeeded,
// so a failed Connect has nothing to undo.
signed char SimulatedArena::Connect()
{
    if (mConnected)
        return 0;
    const std::string path(WorldPath(mWorld).utf8_str());
    World world;
    std::string error;
    if (WorldLoader::LoadFile(path, world, error) != 0)
    {
        StatusLine("SimulatedArena - " + wxString::FromUTF8(error.c_str()));
        return 2;
    }
    std::unique_ptr<Arena> arena;
    if (Arena::Create(world, path, ROBOT_KHEPERA, mSeed, arena, error) != 0)
    {
        StatusLine("SimulatedArena - " + wxString::FromUTF8(error.c_str()));
        return 3;
    }
    mArena = std::move(arena);
    // Uses mArena, since the local pointer is empty after the move. The division by 1000.0 turns
    // 100 ms into 0.1 s; an integer division would give 0.
    mSession.reset(new FirmwareSession(*mArena, mLockstep ? TIMING_LOCKSTEP : TIMING_REALTIME, mStepMs / 1000.0));
    mReplies.clear();
    mReadPos = 0;
    mStart = std::chrono::steady_clock::now();
    mConnected = true;
    return 0;
}

// The session goes before the arena it was built on. Calling this when not connected is harmless,
// as the resets then find nothing to release.
signed char SimulatedArena::Disconnect()
{
    mSession.reset();
    mArena.reset();
    mReplies.clear();
    mReadPos = 0;
    mConnected = false;
    return 0;
}

// The session gets the total time since Connect, not the time since the last call: a command sent
// 2.5 s after connecting advances it to 2.5. Only Feed calls this, so in real time the world
// stands still between sends and catches up at the next one.
void SimulatedArena::CatchUp()
{
    if (!mLockstep)
        mSession->AdvanceTo(std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count());
}

// The senders check mConnected first, because mSession is null without a connection. Catching up
// comes before the new bytes, so that a command meets the world as it stands now.
void SimulatedArena::Feed(const std::string& bytes)
{
    CatchUp();
    // Read replies are dropped before new ones are appended.
    if (mReadPos > 0)
    {
        // With "a\nb\n" and mReadPos 2, "b\n" remains and is read next: a new command does not
        // discard unread replies.
        mReplies.erase(0, mReadPos);
        mReadPos = 0;
    }
    mSession->Feed(bytes.data(), bytes.size(), mReplies);
}

signed char SimulatedArena::SendBuffer(const unsigned char* buffer, unsigned short length)
{
    if (!mConnected)
        return 1;
    if (length == 0 || !buffer)
        return 2;
    // Built with an explicit length, so zero bytes inside the buffer are kept.
    Feed(std::string(reinterpret_cast<const char*>(buffer), length));
    return 0;
}

signed char SimulatedArena::SendString(const wxString& string)
{
    if (!mConnected)
        return 1;
    if (string.empty())
        return 2;
    Feed(TextToBytes(string));
    return 0;
}

signed char SimulatedArena::ReceiveBuffer(unsigned char* buffer, unsigned short length)
{
    if (!mConnected)
        return 1;
    // mReadPos never passes the end of mReplies, so this cannot wrap. With 10 bytes held and 4
    // read, 6 are waiting: a request for 8 fails and takes none of them, so a later, shorter read
    // still finds all 6.
    const size_t waiting = mReplies.size() - mReadPos;
    if (buffer && waiting >= length)
    {
        mReplies.copy(reinterpret_cast<char*>(buffer), length, mReadPos);
        mReadPos += length;
        return 0;
    }
    StatusLine(wxString::Format("SimulatedArena - ReceiveBuffer - %ld bytes waiting, expected %d.", (long)waiting,
                                (int)length));
    return 2;
}

signed char SimulatedArena::ReceiveString(wxString& string)
{
    if (!mConnected)
        return 1;
    // Text without its "\n" counts as no line yet and stays in place.
    const size_t end = mReplies.find('\n', mReadPos);
    if (end == std::string::npos)
        return 2;
    // The "\n" is included: for "x\r\ny" read from 0, end is 2, the line is 3 bytes long and "y"
    // is left.
    string = BytesToText(mReplies.data() + mReadPos, end + 1 - mReadPos);
    mReadPos = end + 1;
    return 0;
}

signed char SimulatedArena::Synchronize()
{
    mReplies.clear();
    mReadPos = 0;
    return 0;
}

void SimulatedArena::Configure()
{
    wxArrayString worlds = ShippedWorlds();
    // "Other..." comes right after the shipped names: with three of them its index is 3 and 0 to 2
    // are worlds. A world set by path is not in the list, so "Other..." is preselected for it.
    const int other = (int)worlds.size();
    worlds.Add("Other...");
    int initial = worlds.Index(mWorld);
    if (initial == wxNOT_FOUND)
        initial = other;
    const int choice = iGetSingleChoiceIndex("Please select the arena's world.", CAPTION, worlds, initial);
    if (choice >= 0 && choice < other)
        mWorld = worlds[choice];
    else if (choice == other)
    {
        const wxString file = iFileSelector("Choose a world file", MORAVEL_ARENA_WORLD_DIR, wxString(),
                                            "World files (*.world)|*.world|All files|*", 0);
        // No file chosen means the default world, not the previous one; the same holds when the
        // first question is cancelled.
        mWorld = file.empty() ? wxString(DEFAULT_WORLD) : file;
    }
    else
        mWorld = DEFAULT_WORLD;

    const long seed = iGetNumberFromUser("Seed of the arena's sensor noise.", "Seed:", CAPTION, (long)mSeed, 0,
                                         4294967295L);
    // Zero is a valid seed, so only a negative result falls back to the default. The step below
    // must be at least 1, so there 0 falls back too.
    mSeed = seed >= 0 ? (uint32_t)seed : DEFAULT_SEED;
    const long step = iGetNumberFromUser("World step per motor command in lockstep mode (ms).", "Step:", CAPTION,
                                         mStepMs, 1, MAX_STEP_MS);
    mStepMs = step > 0 ? (int)step : DEFAULT_STEP_MS;
    mLockstep = iMessageBox("Advance the world one step per motor command (lockstep, for Simulation mode)?\n"
                            "No: the world follows the wall clock (for Normal mode).",
                            CAPTION, wxYES_NO) != wxNO;

    StatusLine("SimulatedArena - World set to" + QuotedPath(mWorld) + ".");
    StatusLine(wxString::Format("SimulatedArena - Seed set to %u, step to %d ms, %s.", (unsigned)mSeed, mStepMs,
                                mLockstep ? "lockstep" : "real time"));
}

// Writes the four attributes Load reads. The world is stored as it was given, so a shipped name is
// resolved to a path again at each Connect.
XMLElement* SimulatedArena::SaveSelf()
{
    XMLElement* element = new XMLElement(GetShortXMLName());
    element->AddAttribute(new XMLAttribute("world", mWorld, true));
    element->AddAttribute(new XMLAttribute("seed", (long)mSeed));
    element->AddAttribute(new XMLAttribute("step_ms", (int)mStepMs));
    element->AddAttribute(new XMLAttribute("lockstep", mLockstep ? 1 : 0));
    return element;
}

// Each attribute is checked by itself, so one bad value does not keep the others from loading.
void SimulatedArena::Load(XMLElement* element, XMLLoader* loader)
{
    CommLink::Load(element, loader);
    if (!element)
        return;
    wxString world;
    if (!element->ReadString("world", world))
        XMLElement::ReportMissing(element, "world");
    else if (world.empty() || HasControlCharacter(world))
        StatusLine("SimulatedArena - Invalid value for attribute world (a world name or file path), keeping" +
                   QuotedPath(mWorld) + ".");
    else
        mWorld = world;

    // Read as long and checked before narrowing: -1 cast straight to uint32_t would pass as seed
    // 4294967295.
    long value;
    if (!element->ReadLong("seed", value))
        XMLElement::ReportMissing(element, "seed");
    else if (value < 0 || value > 4294967295L)
        ReportInvalid("seed", value, "0 to 4294967295", (long)mSeed);
    else
        mSeed = (uint32_t)value;

    if (!element->ReadLong("step_ms", value))
        XMLElement::ReportMissing(element, "step_ms");
    else if (value < 1 || value > MAX_STEP_MS)
        ReportInvalid("step_ms", value, "1 to 10000 ms", (long)mStepMs);
    else
        mStepMs = (int)value;

    // Only 0 and 1 are accepted; a 2 is reported and does not count as true.
    if (!element->ReadLong("lockstep", value))
        XMLElement::ReportMissing(element, "lockstep");
    else if (value != 0 && value != 1)
        ReportInvalid("lockstep", value, "0 or 1", mLockstep ? 1 : 0);
    else
        mLockstep = value == 1;
}
