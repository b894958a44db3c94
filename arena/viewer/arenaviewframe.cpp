/*
 * Lets a timer on the GUI thread move snapshots from the feed to the canvas, and ties the window's
 * end to the shared stop flag in both directions.
 */
#include "arena/viewer/arenaviewframe.h"

#include <wx/sizer.h>
#include <wx/statusbr.h>

#include "arena/snapshotfeed.h"
#include "arena/viewer/arenacanvas.h"

ArenaViewFrame::ArenaViewFrame(const World& world, const wxString& title, SnapshotFeed& feed,
                               std::atomic<bool>& stop)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(760, 640)), mFeed(feed), mStop(stop),
      mCanvas(new ArenaCanvas(this, world))
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(mCanvas, 1, wxEXPAND);
    SetSizer(sizer);
    CreateStatusBar(2);
    const int widths[2] = {-1, -1};
    SetStatusWidths(2, widths);
    SetStatusText(ArenaCanvas::KeyHelp(), 1);
    Bind(wxEVT_CLOSE_WINDOW, &ArenaViewFrame::OnClose, this);
    mTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
    mTimer.Start(REDRAW_MS);
    // Sends the first request at once instead of one timer period later.
    Poll();
    mCanvas->SetFocus();
}

ArenaViewFrame::~ArenaViewFrame()
{
    mTimer.Stop();
}

void ArenaViewFrame::Poll()
{
    if (mStop.load())
    {
        // Close sends the close event, so OnClose ends the window here too.
        Close(true);
        return;
    }
    if (mFeed.Take(mIncoming))
    {
        mCanvas->ShowSnapshot(mIncoming);
        SetStatusText(mCanvas->Describe(), 0);
    }
    mFeed.Request();
}

void ArenaViewFrame::OnClose(wxCloseEvent&)
{
    // Destroy may delete the frame later, so no tick should poll in between.
    mTimer.Stop();
    mStop.store(true); // closing the window ends the arena
    Destroy();
}
