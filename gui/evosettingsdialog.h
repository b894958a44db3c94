#ifndef MORAVEL_EVOSETTINGSDIALOG_H
#define MORAVEL_EVOSETTINGSDIALOG_H

#include <wx/dialog.h>

class EvoModel;
class wxCheckBox;
class wxChoice;
class wxRadioBox;
class wxTextCtrl;
class wxUpdateUIEvent;

// The modal dialog of Evolution > Settings: edits the seed, the numbers of
// generations and epochs, the lifetime, the cycle time, the evaluation mode
// and the genetic operators of the evolution driver. Created for one use.
//
// On "Ok" a number field is applied only when it holds a complete unsigned
// decimal number that fits the setting; anything else (empty, "12abc", a
// number too large for the setting, a cycle time of 0) leaves that setting
// as it is, the other fields are still applied. A value that is refused for
// another reason than being empty is reported on the status line.
//
// While the driver runs a job, the settings the job uses cannot change:
// "Ok" is disabled and a transfer changes nothing.
class EvoSettingsDialog : public wxDialog
{
public:
    // `evoModel` is borrowed.
    EvoSettingsDialog(wxWindow* parent, EvoModel* evoModel);

    // The driver's values into the controls.
    bool TransferDataToWindow() override;
    // The controls into the driver, as described above. False (nothing
    // changed) while the driver runs a job.
    bool TransferDataFromWindow() override;

    wxTextCtrl* GetSeedText() const { return mSeedText; }
    wxTextCtrl* GetGenerationsText() const { return mGenerationsText; }
    wxTextCtrl* GetEpochsText() const { return mEpochsText; }
    wxTextCtrl* GetLifetimeText() const { return mLifetimeText; }
    wxTextCtrl* GetCycleTimeText() const { return mCycleTimeText; }
    wxCheckBox* GetCrossoverBox() const { return mCrossoverBox; }
    wxCheckBox* GetMutationBox() const { return mMutationBox; }
    wxChoice* GetReproductionChoice() const { return mReproductionChoice; }
    wxRadioBox* GetEvoModeChoice() const { return mEvoModeChoice; }

private:
    void OnUpdateOk(wxUpdateUIEvent& event);

    EvoModel* mEvoModel;
    wxTextCtrl* mSeedText;
    wxTextCtrl* mGenerationsText;
    wxTextCtrl* mEpochsText;
    wxTextCtrl* mLifetimeText;
    wxTextCtrl* mCycleTimeText;
    wxCheckBox* mCrossoverBox;
    wxCheckBox* mMutationBox;
    wxChoice* mReproductionChoice;
    wxRadioBox* mEvoModeChoice;
};

#endif
