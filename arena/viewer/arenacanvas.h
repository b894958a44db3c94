#ifndef MORAVEL_ARENA_VIEWER_ARENACANVAS_H
#define MORAVEL_ARENA_VIEWER_ARENACANVAS_H

#include <wx/window.h>

#include "arena/arenasnapshot.h"
#include "arena/viewer/viewtransform.h"

class World;

// The drawing area of the arena viewer. It shows the world and the last
// snapshot it was given, and moves the picture as the user asks: the mouse
// wheel zooms about the cursor, dragging with the left button pans, and
// keys: F follows the robot (keeps it in the middle; 0 ... 9 choose which
// robot and follow it), + and - zoom, the arrow keys pan, R (or Home) shows
// the whole world again. Until the user zooms or pans, the world fills the
// window whatever its size.
class ArenaCanvas : public wxWindow
{
public:
    static const int MARGIN = 16; // pixels around the fitted world

    ArenaCanvas(wxWindow* parent, const World& world);

    // A new picture: `snapshot` is swapped in (the old storage goes back to the caller).
    void ShowSnapshot(ArenaSnapshot& snapshot);
    const ArenaSnapshot& GetSnapshot() const { return mSnapshot; }

    const ViewTransform& GetTransform() const { return mView; }
    bool IsFollowing() const { return mFollowing; }
    int GetFollowedRobot() const { return mFollowed; }
    // One line about the picture for the status bar: steps, time, following.
    wxString Describe() const;
    // The key help for the status bar.
    static wxString KeyHelp();

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKey(wxKeyEvent& event);
    void FitWorld();
    void Follow();
    void Zoom(double factor, const Vec2& about);
    void Pan(double dx, double dy);

    const World& mWorld;
    ArenaSnapshot mSnapshot;
    ViewTransform mView;
    bool mFitted = true; // the user has not zoomed or panned since the last fit
    bool mFollowing = false;
    int mFollowed = 0;
    bool mDragging = false;
    wxPoint mDragFrom;
};

#endif
