#ifndef MORAVEL_TESTS_APP_CONTROLLERFIXTURE_H
#define MORAVEL_TESTS_APP_CONTROLLERFIXTURE_H

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "gui/controller.h"
#include "support/guitest.h"
#include "support/scriptedprompt.h"
#include "utils/statusline.h"

// A scripted prompt that also keeps the details of the last message box and
// file question, which ScriptedPrompt does not check.
class RecordingPrompt : public ScriptedPrompt
{
public:
    int MessageBox(const wxString& message, const wxString& caption, int style) override
    {
        lastMessage = message;
        lastStyle = style;
        return ScriptedPrompt::MessageBox(message, caption, style);
    }
    wxString SelectFile(const wxString& title, const wxString& defaultDir, const wxString& defaultFile,
                        const wxString& wildcard, int flags) override
    {
        lastFileDir = defaultDir;
        lastFileName = defaultFile;
        lastWildcard = wildcard;
        lastFileFlags = flags;
        return ScriptedPrompt::SelectFile(title, defaultDir, defaultFile, wildcard, flags);
    }

    wxString lastMessage;
    int lastStyle = 0;
    wxString lastFileDir, lastFileName, lastWildcard;
    int lastFileFlags = 0;
};

// The real main window, shown, answering questions from a script.
class ControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mController = new Controller(&mPrompt);
        mController->Show(true);
        PumpEventsUntil([this] { return mController->IsShownOnScreen(); }, 2000);
    }

    void TearDown() override
    {
        if (mController)
        {
            mController->Destroy();
            EXPECT_TRUE(WaitForDestruction(mController, 5000));
        }
    }

    wxTextCtrl* Log() const
    {
        return dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(ID_LOG_WINDOW, mController));
    }
    wxString LogText() const { return Log()->GetValue(); }

    // Events are handled in posting order: once a line posted after `what`
    // shows in the log, everything posted before has been handled.
    bool HandleQueuedEvents()
    {
        static int count = 0;
        const wxString marker = wxString::Format("== marker %d ==", ++count);
        ::StatusLine(marker);
        return PumpEventsUntil([&] { return LogText().Contains(marker); }, 5000);
    }

    RecordingPrompt mPrompt;
    wxWeakRef<Controller> mController;
};

// Changes the working directory for the life of the object.
class WorkingDirectory
{
public:
    explicit WorkingDirectory(const wxString& path) : mPrevious(wxGetCwd()) { wxSetWorkingDirectory(path); }
    ~WorkingDirectory() { wxSetWorkingDirectory(mPrevious); }

private:
    wxString mPrevious;
};

#endif
