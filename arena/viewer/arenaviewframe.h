#ifndef MORAVEL_ARENA_VIEWER_ARENAVIEWFRAME_H
#define MORAVEL_ARENA_VIEWER_ARENAVIEWFRAME_H

#include <atomic>

#include <wx/frame.h>
#include <wx/timer.h>

#include "arena/arenasnapshot.h"

class ArenaCanvas;
class SnapshotFeed;
class World;

// The window of moravel-arena --view: the drawing area and a status bar
// with the step count, the simulated time and the keys. Thirty times a
// second it asks the feed for a snapshot and redraws when one came, so the
// arena hands over no more snapshots than the eye can use. When `stop` is
// set (the arena ends) the window closes; closing the window sets `stop`.
class ArenaViewFrame : public wxFrame
{
public:
    static const int REDRAW_MS = 33;

    ArenaViewFrame(const World& world, const wxString& title, SnapshotFeed& feed, std::atomic<bool>& stop);
    ~ArenaViewFrame() override;

    ArenaCanvas* GetCanvas() const { return mCanvas; }
    // What the timer does: shows the newest snapshot, if one came, and asks for the next.
    void Poll();

private:
    void OnClose(wxCloseEvent& event);

    SnapshotFeed& mFeed;
    std::atomic<bool>& mStop;
    ArenaCanvas* mCanvas;
    ArenaSnapshot mIncoming;
    wxTimer mTimer;
};

#endif
