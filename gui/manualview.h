#ifndef MORAVEL_MANUALVIEW_H
#define MORAVEL_MANUALVIEW_H

#include <atomic>

#include <wx/bitmap.h>
#include <wx/window.h>

#include "utils/iobserver.h"

class ManualModel;
class Robot;
class wxCommandEvent;
class wxDC;
class wxPaintEvent;
class wxSizeEvent;

// The view of manual control: the robot's sensor panel on the left 60 % of
// the window, the joystick drawing of the model on the right. It observes
// the model: every loop of the worker asks for a repaint (ID_UPDATE_VIEW,
// posted to the view; requests are folded while one is pending). The robot
// is drawn while the worker waits between two loops; when it cannot be held
// in time the view shows its previous drawing.
//
// Threads: Update runs on the worker and only posts; everything else on the
// GUI thread.
class ManualView : public wxWindow, public IObserver
{
public:
    // A child of `parent`; `manualModel` is borrowed. The owner registers
    // the view as the model's observer.
    ManualView(wxWindow* parent, ManualModel* manualModel);
    ~ManualView() override;

    void Update(Observable* observable, void* arg) override;
    // Draws the view through an off-screen bitmap onto `dc`.
    void Paint(wxDC& dc);
    // The repaints handled so far (for tests and the curious).
    unsigned long GetPaintCount() const { return mPaintCount; }

private:
    void OnUpdateView(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    ManualModel* mManualModel;
    Robot* mRobot;
    wxSize mSize;
    std::atomic<bool> mUpdatePending;
    wxBitmap mLastRobot;
    unsigned long mPaintCount;

    wxDECLARE_EVENT_TABLE();
};

#endif
