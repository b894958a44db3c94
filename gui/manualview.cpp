/*
 * Turns notifications from the model's worker into repaints on the GUI thread, with one atomic
 * flag between the two sides. Update queues a menu event, OnUpdateView clears the flag and
 * invalidates the window, and the paint event that follows runs Paint. Paint composes everything
 * in a bitmap and copies it to the screen in one step, and a robot panel kept from the last
 * successful hold fills in when the worker cannot be stopped in time.
 */
#include "gui/manualview.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "app/manualmodel.h"
#include "app/menuids.h"
#include "robot/robot.h"

namespace
{
// How long a repaint waits for the worker to reach the end of a loop.
const int kHoldTimeoutMs = 100;
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(ManualView, wxWindow)
    EVT_MENU(ID_UPDATE_VIEW, ManualView::OnUpdateView)
    EVT_PAINT(ManualView::OnPaint)
    EVT_SIZE(ManualView::OnSize)
wxEND_EVENT_TABLE()
// clang-format on

ManualView::ManualView(wxWindow* parent, ManualModel* manualModel)
    : wxWindow(parent, wxID_ANY),
      mManualModel(manualModel),
      mRobot(manualModel ? manualModel->GetRobot() : nullptr),
      mSize(GetClientSize()),
      mUpdatePending(false),
      mPaintCount(0)
{
    SetBackgroundColour(*wxWHITE);
    SetForegroundColour(*wxBLUE);
    // Keeps the toolkit from erasing the background before a paint event; Paint covers the whole
    // client area itself, so erasing would only flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

ManualView::~ManualView() = default;

void ManualView::Update(Observable*, void*)
{
    // exchange returns the old value, so of several loops ending before the GUI thread gets round
    // to it, the first alone queues an event.
    if (!mUpdatePending.exchange(true))
        wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, ID_UPDATE_VIEW));
}

void ManualView::OnUpdateView(wxCommandEvent&)
{
    // Cleared before anything is drawn, so a loop that ends during the drawing queues another
    // repaint.
    mUpdatePending = false;
    Refresh(false);
}

void ManualView::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Paint(dc);
}

void ManualView::OnSize(wxSizeEvent& event)
{
    mSize = GetClientSize();
    Refresh(false);
    event.Skip();
}

void ManualView::Paint(wxDC& dc)
{
    const int width = mSize.GetWidth();
    const int height = mSize.GetHeight();
    // A bitmap needs a positive width and height. Such a call is not counted as a repaint either.
    if (width <= 0 || height <= 0)
        return;
    ++mPaintCount;
    wxBitmap bitmap(width, height);
    wxMemoryDC memory(bitmap);
    memory.SetBackground(wxBrush(GetBackgroundColour()));
    memory.Clear();
    memory.SetTextForeground(GetForegroundColour());
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(8);
    memory.SetFont(font);
    memory.DrawText("1/1", width - 25, 5);
    font.SetPointSize(10);
    memory.SetFont(font);

    // The robot's panel, drawn while the worker waits between two loops.
    const int robotWidth = width * 6 / 10;
    // Integer division can leave no panel: a width of 1 gives 1 * 6 / 10 = 0. A width of 500 gives
    // 300 for the robot and 200 for the joystick.
    if (mRobot && mManualModel && robotWidth > 0)
    {
        // A separate bitmap, so that mLastRobot stays whole when the hold times out.
        wxBitmap robot(robotWidth, height);
        wxMemoryDC robotDC(robot);
        robotDC.SetBackground(wxBrush(GetBackgroundColour()));
        robotDC.Clear();
        robotDC.SetTextForeground(GetForegroundColour());
        robotDC.SetFont(font);
        const bool drawn = mManualModel->PaintJobObjects(
            [&] {
                wxPoint position(0, 0);
                wxSize size(robotWidth, height);
                mRobot->Paint(robotDC, position, size);
            },
            kHoldTimeoutMs);
        // The bitmap must leave its DC before it is drawn through another one.
        robotDC.SelectObject(wxNullBitmap);
        if (drawn)
            mLastRobot = robot;
        if (mLastRobot.IsOk())
            memory.DrawBitmap(mLastRobot, 0, 0);
    }

    // The joystick, clipped to the right part.
    if (mManualModel)
    {
        memory.SetClippingRegion(robotWidth, 0, width - robotWidth, height);
        wxPoint position(robotWidth, 0);
        wxSize size(width - robotWidth, height);
        mManualModel->Paint(memory, position, size);
        memory.DestroyClippingRegion();
    }
    memory.SelectObject(wxNullBitmap);
    dc.DrawBitmap(bitmap, 0, 0);
}
