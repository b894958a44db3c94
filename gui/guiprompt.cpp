#include "gui/guiprompt.h"

#include <wx/choicdlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/numdlg.h>
#include <wx/textdlg.h>

int GuiPrompt::MessageBox(const wxString& message, const wxString& caption, int style)
{
    return wxMessageBox(message, caption, style, nullptr);
}

bool GuiPrompt::GetText(const wxString& message, const wxString& caption, wxString& value)
{
    wxTextEntryDialog dialog(nullptr, message, caption, value, wxTextEntryDialogStyle | wxCENTRE);
    dialog.Centre();
    if (dialog.ShowModal() != wxID_OK)
        return false;
    value = dialog.GetValue();
    return true;
}

long GuiPrompt::GetNumber(const wxString& message, const wxString& prompt, const wxString& caption, long value,
                          long min, long max)
{
    // The dialog refuses values outside [min, max] and gives -1 on cancel.
    return wxGetNumberFromUser(message, prompt, caption, value, min, max, nullptr);
}

int GuiPrompt::GetSingleChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                               int initial)
{
    if (choices.empty())
        return -1;
    if (initial < 0 || initial >= (int)choices.size())
        initial = 0;
    return wxGetSingleChoiceIndex(message, caption, choices, initial, nullptr);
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
