#include "gui/guiprompt.h"

#include <algorithm>

#include <wx/choicdlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/numdlg.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/textdlg.h>

namespace
{
// Room the window manager's title bar takes beside the title (buttons,
// margins), so that a dialog at least as wide shows its whole title.
const int TITLE_MARGIN = 140;

// Widens `dialog` until its title fits.
void FitTitle(wxDialog& dialog)
{
    const int wanted = dialog.GetTextExtent(dialog.GetTitle()).GetWidth() + TITLE_MARGIN;
    if (dialog.GetSize().GetWidth() < wanted)
        dialog.SetSize(wxSize(wanted, dialog.GetSize().GetHeight()));
}

// The single choice dialog with a list tall enough for all its items (up to
// a screenful): the list's own estimate leaves the last row cut in half.
class ChoiceDialog : public wxSingleChoiceDialog
{
public:
    static const int MAX_VISIBLE_ROWS = 15;

    ChoiceDialog(const wxString& message, const wxString& caption, const wxArrayString& choices)
        : wxSingleChoiceDialog(nullptr, message, caption, choices)
    {
        const int rows = std::min((int)choices.size(), MAX_VISIBLE_ROWS);
        // A row of GTK's list is the text plus its padding.
        const int rowHeight = m_listbox->GetCharHeight() + 12;
        int width = m_listbox->GetBestSize().GetWidth();
        for (const wxString& choice : choices)
            width = std::max(width, m_listbox->GetTextExtent(choice).GetWidth() + 40);
        m_listbox->SetMinSize(wxSize(width, rows * rowHeight + 8));
        GetSizer()->SetSizeHints(this);
        FitTitle(*this);
        Centre();
    }
};
} // namespace

int GuiPrompt::MessageBox(const wxString& message, const wxString& caption, int style)
{
    return wxMessageBox(message, caption, style, nullptr);
}

bool GuiPrompt::GetText(const wxString& message, const wxString& caption, wxString& value)
{
    wxTextEntryDialog dialog(nullptr, message, caption, value, wxTextEntryDialogStyle | wxCENTRE);
    FitTitle(dialog);
    dialog.Centre();
    if (dialog.ShowModal() != wxID_OK)
        return false;
    value = dialog.GetValue();
    return true;
}

long GuiPrompt::GetNumber(const wxString& message, const wxString& prompt, const wxString& caption, long value,
                          long min, long max)
{
    // The dialog refuses values outside [min, max]; -1 on cancel.
    wxNumberEntryDialog dialog(nullptr, message, prompt, caption, value, min, max);
    FitTitle(dialog);
    dialog.Centre();
    return dialog.ShowModal() == wxID_OK ? dialog.GetValue() : -1;
}

int GuiPrompt::GetSingleChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                               int initial)
{
    if (choices.empty())
        return -1;
    if (initial < 0 || initial >= (int)choices.size())
        initial = 0;
    ChoiceDialog dialog(message, caption, choices);
    dialog.SetSelection(initial);
    return dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
}

long GuiPrompt::FileDialogStyle(int flags)
{
    long style = (flags & PROMPT_FILE_SAVE) ? wxFD_SAVE : wxFD_OPEN;
    if ((flags & PROMPT_FILE_SAVE) && (flags & PROMPT_FILE_OVERWRITE))
        style |= wxFD_OVERWRITE_PROMPT;
    if (!(flags & PROMPT_FILE_SAVE) && (flags & PROMPT_FILE_MUST_EXIST))
        style |= wxFD_FILE_MUST_EXIST;
    return style;
}

wxString GuiPrompt::SelectFile(const wxString& title, const wxString& defaultDir, const wxString& defaultFile,
                               const wxString& wildcard, int flags)
{
    const wxString filter = wildcard.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : wildcard;
    return wxFileSelector(title, defaultDir, defaultFile, wxEmptyString, filter, (int)FileDialogStyle(flags),
                          nullptr);
}

wxString GuiPrompt::SelectDirectory(const wxString& message, const wxString& defaultPath)
{
    return wxDirSelector(message, defaultPath, wxDD_DEFAULT_STYLE, wxDefaultPosition, nullptr);
}
