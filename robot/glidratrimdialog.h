#ifndef MORAVEL_ROBOT_GLIDRATRIMDIALOG_H
#define MORAVEL_ROBOT_GLIDRATRIMDIALOG_H

#include <memory>

#include <wx/dialog.h>

#include "robot/glidratrims.h"

class wxCommandEvent;
class wxSlider;

// The flyer's trim window: a small modeless dialog "Pitch | Dir " with two
// vertical sliders, the pitch trim (window id 5100) and the direction trim
// (5101), each -127 ... 127. It lives on the GUI thread and copies every
// slider move into the shared GlidraTrims, which the motor command reads.
class GlidraTrimDialog : public wxDialog
{
public:
    static const int ID_PITCH_TRIM = 5100;
    static const int ID_DIRECTION_TRIM = 5101;

    // Shows the window at once; `trims` gives the sliders their values.
    GlidraTrimDialog(wxWindow* parent, std::shared_ptr<GlidraTrims> trims);
    ~GlidraTrimDialog() override;

    // Opens a window for `trims` when this thread can show one (the GUI
    // thread of a program with a GUI) and returns its window id; otherwise
    // (headless, tests without a display, worker threads) opens nothing and
    // returns wxID_NONE.
    static int Open(std::shared_ptr<GlidraTrims> trims);
    // Destroys the window Open gave `id` for `trims`, if it is still there.
    // Callable from any thread: off the GUI thread the window goes once the
    // GUI thread gets to it.
    static void Close(int id, const GlidraTrims* trims);
    // The window Open gave `id` for `trims`, or null; GUI thread only.
    static GlidraTrimDialog* Find(int id, const GlidraTrims* trims);

    const GlidraTrims* GetTrims() const { return mTrims.get(); }
    // The slider with one of the two ids, or null.
    wxSlider* GetSlider(int id);

private:
    void OnSlider(wxCommandEvent& event);

    std::shared_ptr<GlidraTrims> mTrims;
    wxSlider* mSliderTrim1; // pitch; owned by the window
    wxSlider* mSliderTrim2; // direction
};

#endif
