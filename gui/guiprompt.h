#ifndef MORAVEL_GUIPROMPT_H
#define MORAVEL_GUIPROMPT_H

#include "utils/prompt.h"

// Answers the program's questions with real dialogs. Every dialog is modal and
// has no parent, so it can be shown whatever window happens to exist. Called
// on the GUI thread only: questions of worker threads reach it through the
// prompt dispatcher.
class GuiPrompt : public IPrompt
{
public:
    int MessageBox(const wxString& message, const wxString& caption, int style) override;
    bool GetText(const wxString& message, const wxString& caption, wxString& value) override;
    long GetNumber(const wxString& message, const wxString& prompt, const wxString& caption, long value,
                   long min, long max) override;
    int GetSingleChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                        int initial) override;
    wxString SelectFile(const wxString& title, const wxString& defaultDir, const wxString& defaultFile,
                        const wxString& wildcard, int flags) override;
    wxString SelectDirectory(const wxString& message, const wxString& defaultPath) override;

    // The wxFileDialog style for a combination of PromptFileFlags.
    static long FileDialogStyle(int flags);
};

#endif
