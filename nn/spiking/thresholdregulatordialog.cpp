/*
 * Shows three vertical sliders and copies each move into a RegulatorSliders object shared with
 * whoever opened the window. Open hands back only a window id, so the opener holds no pointer that
 * could dangle once the GUI destroys the window. Close and Find go from that id back to the window
 * and accept it only if it serves the same sliders object. Values flow one way after construction:
 * a value set elsewhere in the shared object does not move its slider.
 */
#include "nn/spiking/thresholdregulatordialog.h"

#include <wx/app.h>
#include <wx/slider.h>
#include <wx/thread.h>

namespace
{
const int SLIDER_WIDTH = 50;
const int SLIDER_HEIGHT = 180;

wxSlider* MakeSlider(wxWindow* parent, int id, int value, int x)
{
    // Inverse: the smallest value at the bottom, as on a mixing desk.
    return new wxSlider(parent, id, value, RegulatorSliders::MIN_VALUE, RegulatorSliders::MAX_VALUE, wxPoint(x, 0),
                        wxSize(SLIDER_WIDTH, SLIDER_HEIGHT), wxSL_VERTICAL | wxSL_VALUE_LABEL | wxSL_INVERSE);
}
} // namespace

ThresholdRegulatorDialog::ThresholdRegulatorDialog(wxWindow* parent, std::shared_ptr<RegulatorSliders> sliders)
    : wxDialog(parent, wxID_ANY, "%Act | KP*10 | KI*100", wxDefaultPosition, wxSize(150, 200), wxCAPTION,
               "dialogBox"),
      mSliders(std::move(sliders)), mSliderIdealMean(nullptr), mSliderKP(nullptr), mSliderKI(nullptr)
{
    // A null argument is replaced by a fresh object, so OnSlider can use mSliders unchecked. Find
    // then matches this window only by GetSliders(), not by null.
    if (!mSliders)
        mSliders = std::make_shared<RegulatorSliders>();
    mSliderIdealMean = MakeSlider(this, ID_IDEAL_MEAN, mSliders->GetIdealMeanPercent(), 0);
    mSliderKP = MakeSlider(this, ID_KP, mSliders->GetKP(), SLIDER_WIDTH);
    mSliderKI = MakeSlider(this, ID_KI, mSliders->GetKI(), 2 * SLIDER_WIDTH);
    // Slider events are command events, which propagate from the child control to the dialog, so
    // one handler serves all three.
    Bind(wxEVT_SLIDER, &ThresholdRegulatorDialog::OnSlider, this);
    Show();
}

ThresholdRegulatorDialog::~ThresholdRegulatorDialog() = default;

int ThresholdRegulatorDialog::Open(std::shared_ptr<RegulatorSliders> sliders)
{
    // The application object is only a wxApp (with windows) when it says so.
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app || !app->IsGUI() || !wxIsMainThread())
        return wxID_NONE;
    wxWindow* parent = static_cast<wxApp*>(app)->GetTopWindow();
    // The raw pointer is not kept: wxWidgets frees the window through Destroy or together with its
    // parent.
    ThresholdRegulatorDialog* dialog = new ThresholdRegulatorDialog(parent, std::move(sliders));
    return dialog->GetId();
}

void ThresholdRegulatorDialog::Close(int id, const RegulatorSliders* sliders)
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (id == wxID_NONE || !app)
        return;
    if (wxIsMainThread())
    {
        if (ThresholdRegulatorDialog* dialog = Find(id, sliders))
            dialog->Destroy();
        return;
    }
    // The window may only be touched on the GUI thread. The sliders pointer
    // is only compared there, never followed.
    app->CallAfter([id, sliders]() { Close(id, sliders); });
}

ThresholdRegulatorDialog* ThresholdRegulatorDialog::Find(int id, const RegulatorSliders* sliders)
{
    if (id == wxID_NONE)
        return nullptr;
    // The id alone could by now belong to another window: the sliders it
    // serves tell ours apart.
    ThresholdRegulatorDialog* dialog = dynamic_cast<ThresholdRegulatorDialog*>(wxWindow::FindWindowById(id));
    // Destroy only queues a top-level window for deletion, so FindWindowById can still return one
    // on its way out. Filtering it here makes a second Close do nothing.
    if (!dialog || dialog->GetSliders() != sliders || dialog->IsBeingDeleted())
        return nullptr;
    return dialog;
}

const RegulatorSliders* ThresholdRegulatorDialog::GetSliders() const
{
    return mSliders.get();
}

wxSlider* ThresholdRegulatorDialog::GetSlider(int id)
{
    switch (id)
    {
    case ID_IDEAL_MEAN:
        return mSliderIdealMean;
    case ID_KP:
        return mSliderKP;
    case ID_KI:
        return mSliderKI;
    }
    return nullptr;
}

void ThresholdRegulatorDialog::OnSlider(wxCommandEvent& event)
{
    wxSlider* slider = GetSlider(event.GetId());
    if (!slider)
    {
        event.Skip();
        return;
    }
    // The raw position is stored unscaled: a KP slider at 5 stores 5, which stands for a KP of
    // 0.5.
    const int value = slider->GetValue();
    switch (event.GetId())
    {
    case ID_IDEAL_MEAN:
        mSliders->SetIdealMeanPercent(value);
        break;
    case ID_KP:
        mSliders->SetKP(value);
        break;
    case ID_KI:
        mSliders->SetKI(value);
        break;
    }
}
