#ifndef MORAVEL_UTILS_PROMPT_H
#define MORAVEL_UTILS_PROMPT_H

#include <functional>

#include <wx/arrstr.h>
#include <wx/defs.h>
#include <wx/string.h>

// Flags of IPrompt::SelectFile.
enum PromptFileFlags
{
    PROMPT_FILE_OPEN = 1,       // choose an existing file
    PROMPT_FILE_SAVE = 2,       // name a file to write
    PROMPT_FILE_OVERWRITE = 4,  // with SAVE: confirm replacing an existing file
    PROMPT_FILE_MUST_EXIST = 8  // with OPEN: only existing files
};

// Every question the program asks the user goes through this interface: the
// window answers with real dialogs, tests and the headless runner from a script.
// Each operation returns the answer of its dialog; the "cancel answer" of each
// is documented here, and is what a question gets when nobody can answer it.
class IPrompt
{
public:
    virtual ~IPrompt() = default;

    // A message box with the wx style bits (wxOK, wxYES_NO, wxCANCEL, icons);
    // returns wxOK, wxYES, wxNO or wxCANCEL. Cancel answer: see CancelAnswer().
    virtual int MessageBox(const wxString& message, const wxString& caption, int style) = 0;

    // A text entry dialog preset with `value`. True and `value` replaced on OK;
    // false (value unchanged) on cancel.
    virtual bool GetText(const wxString& message, const wxString& caption, wxString& value) = 0;

    // A number entry dialog limited to [min, max]. Returns the number, or -1 on cancel.
    virtual long GetNumber(const wxString& message, const wxString& prompt, const wxString& caption,
                           long value, long min, long max) = 0;

    // A single choice list. Returns the chosen index, or -1 on cancel.
    virtual int GetSingleChoice(const wxString& message, const wxString& caption,
                                const wxArrayString& choices, int initial) = 0;

    // A file dialog (flags of PromptFileFlags). Returns the path, empty on cancel.
    virtual wxString SelectFile(const wxString& title, const wxString& defaultDir,
                                const wxString& defaultFile, const wxString& wildcard, int flags) = 0;

    // A directory dialog. Returns the path, empty on cancel.
    virtual wxString SelectDirectory(const wxString& message, const wxString& defaultPath) = 0;

    // The answer a message box of `style` gives when it is cancelled:
    // wxCANCEL if it has a Cancel button, wxNO for a Yes/No box, else wxOK.
    static int CancelAnswer(int style);
};

// Installs the prompt that answers questions (borrowed) and returns the previous
// one. Without a prompt every question gets its cancel answer.
IPrompt* SetPrompt(IPrompt* prompt);

// How a question asked on a worker thread reaches the GUI thread: the window
// installs a function that runs a task on the GUI thread later (CallAfter).
// Without a dispatcher, questions are answered on the thread that asks.
using PromptDispatcher = std::function<void(std::function<void()>)>;
void SetPromptDispatcher(PromptDispatcher dispatcher);

// While one of these exists the GUI thread is waiting for a worker to end
// (Stop, Pause, closing): every question a worker has pending or asks now gets
// its cancel answer at once, so the two threads never wait for each other.
// Create it on the GUI thread only; scopes nest.
class PromptCancelScope
{
public:
    PromptCancelScope();
    ~PromptCancelScope();
    PromptCancelScope(const PromptCancelScope&) = delete;
    PromptCancelScope& operator=(const PromptCancelScope&) = delete;
};

// The prompt functions the rest of the program calls, from any thread.
int iMessageBox(const wxString& message, const wxString& caption, int style = wxOK | wxCENTRE);
// Text entry preset with `value` formatted "%f"; true and `value` set only when
// the answer is a non-empty number.
bool iGetFloatFromUser(const wxString& message, const wxString& caption, float& value);
bool iGetTextFromUser(const wxString& message, const wxString& caption, wxString& value);
long iGetNumberFromUser(const wxString& message, const wxString& prompt, const wxString& caption,
                        long value, long min, long max);
int iGetSingleChoiceIndex(const wxString& message, const wxString& caption,
                          const wxArrayString& choices, int initial = 0);
wxString iFileSelector(const wxString& title, const wxString& defaultDir, const wxString& defaultFile,
                       const wxString& wildcard, int flags);
wxString iDirSelector(const wxString& message, const wxString& defaultPath);

#endif
