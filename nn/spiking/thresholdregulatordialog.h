#ifndef MORAVEL_NN_SPIKING_THRESHOLDREGULATORDIALOG_H
#define MORAVEL_NN_SPIKING_THRESHOLDREGULATORDIALOG_H

#include <memory>

#include <wx/dialog.h>

#include "nn/spiking/regulatorsliders.h"

class wxCommandEvent;
class wxSlider;

// The tuning window of the threshold regulator: a small modeless dialog with
// three vertical sliders (ideal activity in percent, KP x 10, KI x 100). It
// lives on the GUI thread and copies every slider move into the shared
// RegulatorSliders, which the regulator reads from the evaluation thread.
class ThresholdRegulatorDialog : public wxDialog
{
public:
    static const int ID_IDEAL_MEAN = 5000;
    static const int ID_KP = 5001;
    static const int ID_KI = 5002;

    // Shows the window at once; `sliders` gives the sliders their values.
    ThresholdRegulatorDialog(wxWindow* parent, std::shared_ptr<RegulatorSliders> sliders);
    ~ThresholdRegulatorDialog() override;

    // Opens a window for `sliders` when this thread can show one (the GUI
    // thread of a program with a GUI) and returns its window id; otherwise
    // (headless, tests without a display, worker threads) opens nothing and
    // returns wxID_NONE.
    static int Open(std::shared_ptr<RegulatorSliders> sliders);
    // Destroys the window that Open gave `id` for `sliders`, if it is still
    // there (the program may have closed its windows already). Callable from
    // any thread: off the GUI thread the window goes once the GUI thread
    // gets to it.
    static void Close(int id, const RegulatorSliders* sliders);
    // The window Open gave `id` for `sliders`, or null; GUI thread only.
    static ThresholdRegulatorDialog* Find(int id, const RegulatorSliders* sliders);

    const RegulatorSliders* GetSliders() const;
    // The slider with one of the three ids, or null.
    wxSlider* GetSlider(int id);

private:
    void OnSlider(wxCommandEvent& event);

    std::shared_ptr<RegulatorSliders> mSliders;
    wxSlider* mSliderIdealMean; // owned by the window
    wxSlider* mSliderKP;
    wxSlider* mSliderKI;
};

#endif
