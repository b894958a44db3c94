#include "gui/evosettingsdialog.h"

#include <climits>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/evomodel.h"
#include "ga/crossover.h"
#include "ga/igenoperator.h"
#include "ga/mutation.h"
#include "utils/statusline.h"

namespace
{
// Reads `text` as a complete unsigned decimal number from `min` to `max`.
// Empty text, other characters (signs and blanks too) and numbers out of
// range give false. The refusal of a non-empty text is reported with the
// setting's name and the value it keeps.
bool ParseField(const wxString& text, unsigned long long min, unsigned long long max, const wxString& name,
                unsigned long long current, unsigned long long& value)
{
    if (text.empty())
        return false;
    const wxString keeping = wxString::Format(", keeping %s at %llu.", name, current);
    unsigned long long number = 0;
    bool fits = true;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxUniChar c = *it;
        if (c < '0' || c > '9')
        {
            StatusLine("EvoSettingsDialog - \"" + text + "\" is not an unsigned decimal number" + keeping);
            return false;
        }
        if (fits)
        {
            number = number * 10 + (unsigned long long)(c - '0');
            fits = number <= max;
        }
    }
    if (!fits || number < min)
    {
        StatusLine(wxString::Format("EvoSettingsDialog - %s is out of range (%llu to %llu)", text, min, max) +
                   keeping);
        return false;
    }
    value = number;
    return true;
}

// The longest label: every label takes its width, so that the controls
// stand in one column.
const char* const WIDEST_LABEL = "Max. number of generations:";

// One row of the dialog: the label and the control, both with a 5-pixel
// border on all sides.
void AddRow(wxWindow* parent, wxSizer* rows, const wxString& label, wxWindow* control)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    wxStaticText* text = new wxStaticText(parent, wxID_ANY, label);
    text->SetMinSize(wxSize(parent->GetTextExtent(WIDEST_LABEL).GetWidth() + 4, -1));
    row->Add(text, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    row->Add(control, 0, wxALL, 5);
    rows->Add(row);
}

// A number field wide enough for the largest seed (ten digits).
wxTextCtrl* NumberField(wxWindow* parent)
{
    wxTextCtrl* field = new wxTextCtrl(parent, wxID_ANY);
    field->SetMinSize(wxSize(parent->GetTextExtent("4294967295").GetWidth() + 40, -1));
    return field;
}
} // namespace

EvoSettingsDialog::EvoSettingsDialog(wxWindow* parent, EvoModel* evoModel)
    : wxDialog(parent, wxID_ANY, "Evolution settings"), mEvoModel(evoModel)
{
    wxBoxSizer* rows = new wxBoxSizer(wxVERTICAL);

    mSeedText = NumberField(this);
    AddRow(this, rows, "Random generator seed:", mSeedText);
    mGenerationsText = NumberField(this);
    AddRow(this, rows, "Max. number of generations:", mGenerationsText);
    mEpochsText = NumberField(this);
    AddRow(this, rows, "Number of epochs:", mEpochsText);
    mLifetimeText = NumberField(this);
    AddRow(this, rows, "Life time (in seconds):", mLifetimeText);
    mCycleTimeText = NumberField(this);
    AddRow(this, rows, "Cycle time (in ms):", mCycleTimeText);

    const wxString modes[] = {"Normal", "Simulation", "Embedded-NN"};
    mEvoModeChoice = new wxRadioBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 3, modes, 1,
                                    wxRA_SPECIFY_COLS);
    AddRow(this, rows, "Evolution mode:", mEvoModeChoice);

    const wxString methods[] = {"Truncation"};
    mReproductionChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 1, methods);
    mReproductionChoice->SetSelection(0);
    AddRow(this, rows, "Reproduction method:", mReproductionChoice);

    mCrossoverBox = new wxCheckBox(this, wxID_ANY, wxEmptyString);
    AddRow(this, rows, "Use crossover:", mCrossoverBox);
    mMutationBox = new wxCheckBox(this, wxID_ANY, wxEmptyString);
    AddRow(this, rows, "Use mutation:", mMutationBox);

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    wxButton* ok = new wxButton(this, wxID_OK, "Ok");
    buttons->Add(ok, 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
    rows->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    ok->Bind(wxEVT_UPDATE_UI, &EvoSettingsDialog::OnUpdateOk, this);

    SetSizerAndFit(rows);
}

void EvoSettingsDialog::OnUpdateOk(wxUpdateUIEvent& event)
{
    event.Enable(!mEvoModel || !mEvoModel->IsRunning());
}

bool EvoSettingsDialog::TransferDataToWindow()
{
    if (!mEvoModel)
        return true;
    mSeedText->ChangeValue(wxString::Format("%u", mEvoModel->GetSeed()));
    mGenerationsText->ChangeValue(wxString::Format("%d", (int)mEvoModel->GetNumGenerations()));
    mEpochsText->ChangeValue(wxString::Format("%d", (int)mEvoModel->GetNumEpochs()));
    mLifetimeText->ChangeValue(wxString::Format("%u", mEvoModel->GetLifetime()));
    mCycleTimeText->ChangeValue(wxString::Format("%u", mEvoModel->GetCycleTime()));
    mEvoModeChoice->SetSelection((int)mEvoModel->GetEvoMode());

    mCrossoverBox->SetValue(false);
    mMutationBox->SetValue(false);
    for (unsigned char i = 0; i < mEvoModel->GetNumGenOperators(); ++i)
    {
        IGenOperator* op = mEvoModel->GetGenOperator(i);
        if (!op)
            continue;
        if (op->GetType() == CROSSOVER)
            mCrossoverBox->SetValue(true);
        else if (op->GetType() == MUTATION)
            mMutationBox->SetValue(true);
    }
    return true;
}

bool EvoSettingsDialog::TransferDataFromWindow()
{
    if (!mEvoModel)
        return true;
    // The running job reads these settings and uses the operators.
    if (mEvoModel->IsRunning())
    {
        StatusLine("EvoSettingsDialog - A job is running, the evolution settings can't be changed now.");
        return false;
    }

    unsigned long long value = 0;
    if (ParseField(mSeedText->GetValue(), 0, UINT_MAX, "the seed", mEvoModel->GetSeed(), value))
        mEvoModel->SetSeed((unsigned int)value);
    // Larger numbers of generations and epochs are refused rather than cut
    // to their low 16 bits, which would silently give another setting
    // (65536 epochs would become none).
    if (ParseField(mGenerationsText->GetValue(), 0, USHRT_MAX, "the number of generations",
                   mEvoModel->GetNumGenerations(), value))
        mEvoModel->SetNumGenerations((unsigned short)value);
    if (ParseField(mEpochsText->GetValue(), 0, USHRT_MAX, "the number of epochs", mEvoModel->GetNumEpochs(), value))
        mEvoModel->SetNumEpochs((unsigned short)value);
    if (ParseField(mLifetimeText->GetValue(), 0, UINT_MAX, "the lifetime", mEvoModel->GetLifetime(), value))
        mEvoModel->SetLifetime((unsigned int)value);
    // The cycle time divides the lifetime: 0 cannot be used.
    if (ParseField(mCycleTimeText->GetValue(), 1, UINT_MAX, "the cycle time", mEvoModel->GetCycleTime(), value))
        mEvoModel->SetCycleTime((unsigned int)value);

    const int mode = mEvoModeChoice->GetSelection();
    if (mode >= NORMAL && mode <= EMBEDDED_NN)
        mEvoModel->SetEvoMode((EvoMode)mode);

    // A new operator list: a crossover, then a mutation, each when ticked.
    IGenOperator** operators = new IGenOperator*[2];
    unsigned char count = 0;
    if (mCrossoverBox->GetValue())
        operators[count++] = new Crossover(Crossover::DEFAULT_RATE);
    if (mMutationBox->GetValue())
        operators[count++] = new Mutation(Mutation::DEFAULT_RATE);
    mEvoModel->SetGenOperators(count, operators);
    return true;
}
