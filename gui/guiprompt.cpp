#include "gui/guiprompt.h"

#include <algorithm>

#include <wx/choicdlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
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
// The widest a message box's text runs before it wraps.
const int MESSAGE_WIDTH = 420;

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
    static constexpr int MAX_VISIBLE_ROWS = 15;

    ChoiceDialog(const wxString& message, const wxString& caption, const wxArrayString& choices)
        : wxSingleChoiceDialog(nullptr, message, caption, choices)
    {
        const int rows = std::min((int)choices.size(), MAX_VISIBLE_ROWS);
        // A row of GTK's list is the text plus its padding.
        const int rowHeight = m_listbox->GetCharHeight() + 9;
        int width = m_listbox->GetBestSize().GetWidth();
        for (const wxString& choice : choices)
            width = std::max(width, m_listbox->GetTextExtent(choice).GetWidth() + 40);
        m_listbox->SetMinSize(wxSize(width, rows * rowHeight + 8));
        GetSizer()->SetSizeHints(this);
        FitTitle(*this);
        Centre();
    }
};
// A message box laid out like the other dialogs, so that it can be made
// wide enough for its title (GTK's own message box cannot be resized).
class MessageDialog : public wxDialog
{
public:
    MessageDialog(const wxString& message, const wxString& caption, int style)
        : wxDialog(nullptr, wxID_ANY, caption)
    {
        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        const wxArtID icon = (style & wxICON_ERROR)     ? wxART_ERROR
                             : (style & wxICON_WARNING) ? wxART_WARNING
                             : (style & wxICON_QUESTION) || (style & wxYES_NO) ? wxART_QUESTION
                                                                               : wxART_INFORMATION;
        row->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(icon, wxART_MESSAGE_BOX)), 0,
                 wxALL, 10);
        wxStaticText* text = new wxStaticText(this, wxID_ANY, message);
        // Long messages wrap rather than make a box as wide as the screen.
        text->Wrap(MESSAGE_WIDTH);
        row->Add(text, 1, wxALL | wxALIGN_CENTER_VERTICAL, 10);
        sizer->Add(row, 1, wxEXPAND);
        long buttons = style & (wxYES_NO | wxOK | wxCANCEL);
        if (buttons == 0)
            buttons = wxOK;
        sizer->Add(CreateSeparatedButtonSizer(buttons), 0, wxEXPAND | wxALL, 10);
        for (int id : {wxID_YES, wxID_NO})
            Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { EndModal(event.GetId()); }, id);
        if ((style & wxYES_NO) && !(style & wxCANCEL))
            SetEscapeId(wxID_NO);
        SetSizerAndFit(sizer);
        FitTitle(*this);
        Centre();
    }
};
} // namespace

int GuiPrompt::MessageBox(const wxString& message, const wxString& caption, int style)
{
    MessageDialog dialog(message, caption, style);
    switch (dialog.ShowModal())
    {
    case wxID_YES:
        return wxYES;
    case wxID_NO:
        return wxNO;
    case wxID_OK:
        return wxOK;
    default:
        // Closed with the title bar or Escape: as cancelled.
        return IPrompt::CancelAnswer(style);
    }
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
