#include "robot/glidratrimdialog.h"

#include <wx/app.h>
#include <wx/slider.h>
#include <wx/thread.h>

namespace
{
const int SLIDER_WIDTH = 50;
const int SLIDER_HEIGHT = 180;

wxSlider* MakeSlider(wxWindow* parent, int id, int value, int x)
{
    // Inverse: the smallest value at the bottom, so that up trims up.
    return new wxSlider(parent, id, value, GlidraTrims::MIN_VALUE, GlidraTrims::MAX_VALUE, wxPoint(x, 0),
                        wxSize(SLIDER_WIDTH, SLIDER_HEIGHT), wxSL_VERTICAL | wxSL_VALUE_LABEL | wxSL_INVERSE);
}
} // namespace

GlidraTrimDialog::GlidraTrimDialog(wxWindow* parent, std::shared_ptr<GlidraTrims> trims)
    : wxDialog(parent, wxID_ANY, "Pitch | Dir ", wxDefaultPosition, wxSize(100, 200), wxCAPTION, "dialogBox"),
      mTrims(std::move(trims)), mSliderTrim1(nullptr), mSliderTrim2(nullptr)
{
    if (!mTrims)
        mTrims = std::make_shared<GlidraTrims>();
    mSliderTrim1 = MakeSlider(this, ID_PITCH_TRIM, mTrims->GetPitch(), 0);
    mSliderTrim2 = MakeSlider(this, ID_DIRECTION_TRIM, mTrims->GetDirection(), SLIDER_WIDTH);
    Bind(wxEVT_SLIDER, &GlidraTrimDialog::OnSlider, this);
    Show();
}

GlidraTrimDialog::~GlidraTrimDialog() = default;

int GlidraTrimDialog::Open(std::shared_ptr<GlidraTrims> trims)
{
    // The application object is only a wxApp (with windows) when it says so.
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app || !app->IsGUI() || !wxIsMainThread())
        return wxID_NONE;
    wxWindow* parent = static_cast<wxApp*>(app)->GetTopWindow();
    return (new GlidraTrimDialog(parent, std::move(trims)))->GetId();
}

void GlidraTrimDialog::Close(int id, const GlidraTrims* trims)
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (id == wxID_NONE || !app)
        return;
    if (wxIsMainThread())
    {
        if (GlidraTrimDialog* dialog = Find(id, trims))
            dialog->Destroy();
        return;
    }
    // The window may only be touched on the GUI thread. The trims pointer is
    // only compared there, never followed.
    app->CallAfter([id, trims]() { Close(id, trims); });
}

GlidraTrimDialog* GlidraTrimDialog::Find(int id, const GlidraTrims* trims)
{
    if (id == wxID_NONE)
        return nullptr;
    // The id alone could by now belong to another window: the trims it
    // serves tell ours apart.
    GlidraTrimDialog* dialog = dynamic_cast<GlidraTrimDialog*>(wxWindow::FindWindowById(id));
    if (!dialog || dialog->GetTrims() != trims || dialog->IsBeingDeleted())
        return nullptr;
    return dialog;
}

wxSlider* GlidraTrimDialog::GetSlider(int id)
{
    if (id == ID_PITCH_TRIM)
        return mSliderTrim1;
    if (id == ID_DIRECTION_TRIM)
        return mSliderTrim2;
    return nullptr;
}

void GlidraTrimDialog::OnSlider(wxCommandEvent& event)
{
    wxSlider* slider = GetSlider(event.GetId());
    if (!slider)
    {
        event.Skip();
        return;
    }
    if (event.GetId() == ID_PITCH_TRIM)
        mTrims->SetPitch(slider->GetValue());
    else
        mTrims->SetDirection(slider->GetValue());
}
