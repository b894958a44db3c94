/*
 * Turns paint, size, mouse and key events into changes of one view transform and repaints the last
 * snapshot through it. The handlers work through Zoom, Pan, Follow and FitWorld, which keep two
 * flags in step: mFitted makes a resize fit the world again, mFollowing keeps the chosen robot in
 * the middle. Both can hold at once, and then the fitted scale stays while the robot takes the
 * centre. Painting only reads this state, so handlers that change it ask for a Refresh.
 */
#include "arena/viewer/arenacanvas.h"

#include <cmath>
#include <memory>

#include <wx/dcbuffer.h>
#include <wx/graphics.h>

#include "arena/viewer/arenapainter.h"
#include "arena/world.h"

namespace
{
const double KEY_ZOOM = 1.25;
const double KEY_PAN = 40.0; // pixels
} // namespace

ArenaCanvas::ArenaCanvas(wxWindow* parent, const World& world)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      mWorld(world)
{
    // wxAutoBufferedPaintDC needs this style; PaintArena fills the whole window, so nothing has to
    // be erased first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ArenaCanvas::OnPaint, this);
    Bind(wxEVT_SIZE, &ArenaCanvas::OnSize, this);
    Bind(wxEVT_MOUSEWHEEL, &ArenaCanvas::OnWheel, this);
    Bind(wxEVT_LEFT_DOWN, &ArenaCanvas::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &ArenaCanvas::OnLeftUp, this);
    Bind(wxEVT_MOTION, &ArenaCanvas::OnMotion, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ArenaCanvas::OnCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &ArenaCanvas::OnKey, this);
    FitWorld();
}

void ArenaCanvas::ShowSnapshot(ArenaSnapshot& snapshot)
{
    std::swap(mSnapshot, snapshot);
    if (mFollowing)
        Follow();
    Refresh(false);
}

wxString ArenaCanvas::Describe() const
{
    wxString text = wxString::Format("step %ld, %.1f s simulated", mSnapshot.steps, mSnapshot.time);
    // A digit key can choose a robot the snapshot lacks, such as 7 with two robots; the text then
    // leaves the following out.
    if (mFollowing && mFollowed < static_cast<int>(mSnapshot.robots.size()))
        text += wxString::Format(", following the %s (robot %d)", mSnapshot.robots[mFollowed].name, mFollowed);
    return text;
}

wxString ArenaCanvas::KeyHelp()
{
    return "wheel: zoom, drag: pan, F: follow, 0-9: robot, R: all";
}

void ArenaCanvas::FitWorld()
{
    const wxSize size = GetClientSize();
    mView.Fit(mWorld.GetWidth(), mWorld.GetHeight(), size.x, size.y, MARGIN);
    mFitted = true;
    if (mFollowing)
        Follow();
}

void ArenaCanvas::Follow()
{
    if (mFollowed < static_cast<int>(mSnapshot.robots.size()))
    {
        const wxSize size = GetClientSize();
        mView.CentreOn(mSnapshot.robots[mFollowed].pose.position, size.x, size.y);
    }
}

void ArenaCanvas::Zoom(double factor, const Vec2& about)
{
    mView.ZoomAt(factor, about);
    mFitted = false;
    // Recentring overrides the anchor: while following, the zoom is in effect about the robot, not
    // the cursor.
    if (mFollowing)
        Follow();
    Refresh(false);
}

void ArenaCanvas::Pan(double dx, double dy)
{
    mView.Pan(dx, dy);
    mFitted = false;
    mFollowing = false; // the user takes the view over
    Refresh(false);
}

void ArenaCanvas::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    // Declared after dc, so it is destroyed first and its drawing is finished before the buffer
    // goes to the window.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc)
        return;
    const wxSize size = GetClientSize();
    PaintArena(*gc, size.x, size.y, mWorld, mSnapshot, mView);
}

void ArenaCanvas::OnSize(wxSizeEvent& event)
{
    if (mFitted)
        FitWorld();
    else if (mFollowing)
        Follow();
    Refresh(false);
    event.Skip();
}

void ArenaCanvas::OnWheel(wxMouseEvent& event)
{
    const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    // With a delta of 120, a rotation of 120 zooms by 1.25 and one of -240 by 1.25^-2 = 0.64.
    const double notches = static_cast<double>(event.GetWheelRotation()) / delta;
    Zoom(std::pow(KEY_ZOOM, notches), Vec2(event.GetX(), event.GetY()));
}

void ArenaCanvas::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    mDragging = true;
    mDragFrom = event.GetPosition();
    // The capture keeps the drag going outside the window; the check avoids capturing twice.
    if (!HasCapture())
        CaptureMouse();
}

void ArenaCanvas::OnLeftUp(wxMouseEvent&)
{
    mDragging = false;
    if (HasCapture())
        ReleaseMouse();
}

void ArenaCanvas::OnMotion(wxMouseEvent& event)
{
    if (!mDragging || !event.LeftIsDown())
        return;
    const wxPoint now = event.GetPosition();
    if (now == mDragFrom)
        return;
    Pan(now.x - mDragFrom.x, now.y - mDragFrom.y);
    // The next move pans only by the distance from here, so the steps add up to the whole drag.
    mDragFrom = now;
}

void ArenaCanvas::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone here, so only the drag ends; ReleaseMouse would be an error.
    mDragging = false;
}

void ArenaCanvas::OnKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const wxSize size = GetClientSize();
    const Vec2 middle(size.x / 2.0, size.y / 2.0);
    if (key == 'F')
    {
        mFollowing = !mFollowing;
        if (mFollowing)
            Follow();
    }
    else if (key >= '0' && key <= '9')
    {
        mFollowed = key - '0';
        mFollowing = true;
        Follow();
    }
    else if (key == 'R' || key == WXK_HOME)
    {
        // Cleared first, since FitWorld would otherwise centre on the robot again.
        mFollowing = false;
        FitWorld();
    }
    else if (key == '+' || key == '=' || key == WXK_NUMPAD_ADD)
        Zoom(KEY_ZOOM, middle);
    else if (key == '-' || key == WXK_NUMPAD_SUBTRACT)
        Zoom(1.0 / KEY_ZOOM, middle);
    else if (key == WXK_LEFT)
        Pan(KEY_PAN, 0);
    else if (key == WXK_RIGHT)
        Pan(-KEY_PAN, 0);
    else if (key == WXK_UP)
        Pan(0, KEY_PAN);
    else if (key == WXK_DOWN)
        Pan(0, -KEY_PAN);
    else
    {
        event.Skip();
        return;
    }
    Refresh(false);
}
