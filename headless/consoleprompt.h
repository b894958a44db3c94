#ifndef MORAVEL_CONSOLEPROMPT_H
#define MORAVEL_CONSOLEPROMPT_H

#include "utils/prompt.h"

class ConsoleWriter;

// Answers the program's questions when nobody is there to answer them: each
// question gets the answer of a cancelled dialog (No on a Yes/No box, so a
// failed connection is not retried; OK on an information box; nothing chosen
// or entered elsewhere) and is written to the console with its answer, so
// that the run's log shows what was asked.
class ConsolePrompt : public IPrompt
{
public:
    // `writer` is borrowed.
    explicit ConsolePrompt(ConsoleWriter* writer) : mWriter(writer) {}

    int MessageBox(const wxString& message, const wxString& caption, int style) override;
    bool GetText(const wxString& message, const wxString& caption, wxString& value) override;
    long GetNumber(const wxString& message, const wxString& prompt, const wxString& caption, long value, long min,
                   long max) override;
    int GetSingleChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                        int initial) override;
    wxString SelectFile(const wxString& title, const wxString& defaultDir, const wxString& defaultFile,
                        const wxString& wildcard, int flags) override;
    wxString SelectDirectory(const wxString& message, const wxString& defaultPath) override;

private:
    void Echo(const wxString& caption, const wxString& message, const wxString& answer);

    ConsoleWriter* mWriter;
};

#endif
