/*
 * Checks the status log of the main window: the order and form of lines from the GUI and worker
 * threads, and the menu commands that save or clear the log, show the About box and open the help
 * page. Lines from workers and menu commands wait in the event queue, so each test pumps events
 * before it reads the log text. Answers to dialogs are scripted in mPrompt before the command is
 * posted, because the dialog is asked while events are handled. HandleQueuedEvents leaves a marker
 * line of its own in the log, which the expected line counts include.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/html/htmlwin.h>
#include <wx/tokenzr.h>

#include "controllerfixture.h"
#include "support/tempdir.h"

namespace
{

using StatusLogTest = ControllerTest;

// Drops empty pieces, so the newline that ends the log adds no entry and indexes count only lines
// with text. The '\0' turns off wxSplit's escape character, which would otherwise treat a
// backslash before a separator specially.
std::vector<wxString> Lines(const wxString& text)
{
    std::vector<wxString> lines;
    for (const wxString& line : wxSplit(text, '\n', '\0'))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Searches all windows for the default name of a wxHtmlWindow. The result is null when there is
// none, which the help tests use to wait for the page to appear or go.
wxHtmlWindow* FindHelpWindow()
{
    return dynamic_cast<wxHtmlWindow*>(wxWindow::FindWindowByName("htmlWindow"));
}

} // namespace

TEST_F(StatusLogTest, WorkerLinesFollowTheGuiLinesInPostingOrder)
{
    const int kThreads = 4;
    const int kLines = 40;
    mController->StatusLine("gui first");
    std::vector<std::thread> workers;
    // t is captured by copy, since the loop goes on changing it while the workers already run.
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
            {
                const wxString text = wxString::Format("worker %d line %d", t, i);
                // Odd lines take the error path, so the test covers both kinds of line in one
                // sequence.
                if (i % 2)
                    StatusLineErr(text, (signed char)-1);
                else
                    StatusLine(text);
            }
        });
    // After the joins all 160 worker lines are posted, so the next GUI line is the last one
    // written and yet must come second in the log.
    for (std::thread& w : workers)
        w.join();
    // Written directly while the workers' lines are still queued.
    mController->StatusLineErr("gui second", 3);

    // Two GUI lines and 4 * 40 worker lines make 162. There is no marker here, as the test pumps
    // without HandleQueuedEvents.
    const size_t total = 2 + kThreads * kLines;
    ASSERT_TRUE(PumpEventsUntil([&] { return Lines(LogText()).size() >= total; }, 10000)) << LogText();
    const std::vector<wxString> lines = Lines(LogText());
    ASSERT_EQ(lines.size(), total);
    EXPECT_EQ(lines[0], "gui first");
    EXPECT_EQ(lines[1], "gui second Error code: 3");

    // next[t] is the line number expected from thread t. Threads may interleave in any way; only
    // the order within each one is fixed.
    std::vector<int> next(kThreads, 0);
    for (size_t n = 2; n < lines.size(); ++n)
    {
        int t = -1, i = -1;
        // sscanf stops after the second number, so an error suffix does no harm here; the full
        // text is compared below.
        ASSERT_EQ(sscanf(lines[n].utf8_str(), "worker %d line %d", &t, &i), 2) << lines[n];
        // Guards the index into next.
        ASSERT_TRUE(t >= 0 && t < kThreads) << lines[n];
        EXPECT_EQ(i, next[t]) << "thread " << t << " out of order";
        // Taken from the line just read, so one gap gives one failure: if 7 follows 5, the check
        // fails once and then expects 8.
        next[t] = i + 1;
        const wxString expected = wxString::Format("worker %d line %d", t, i) + (i % 2 ? " Error code: -1" : "");
        EXPECT_EQ(lines[n], expected);
    }
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(next[t], kLines) << "thread " << t;
}

TEST_F(StatusLogTest, ErrorLinesEndWithTheirCode)
{
    // The codes include both ends of the signed char range. They must appear as decimal numbers; 7
    // written as a character would be a control code.
    struct Case
    {
        signed char code;
        const char* line;
    };
    const Case cases[] = {{-1, "failed Error code: -1"},
                          {0, "failed Error code: 0"},
                          {7, "failed Error code: 7"},
                          {-128, "failed Error code: -128"},
                          {127, "failed Error code: 127"}};
    std::thread worker([&] {
        for (const Case& c : cases)
            StatusLineErr("failed", c.code);
    });
    worker.join();
    ASSERT_TRUE(HandleQueuedEvents());
    const std::vector<wxString> lines = Lines(LogText());
    // Five cases and the marker line make 6.
    ASSERT_EQ(lines.size(), 1 + sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(lines[i], cases[i].line);
}

TEST_F(StatusLogTest, SaveStatusLogAsWritesTheLogText)
{
    TempDir dir;
    const wxString path = dir.File("status.log");
    mController->StatusLine("first line");
    mController->StatusLineErr("second line", 2);
    // Taken before the command, which adds its own "Saved" line to the log; the file must hold
    // only what was there before.
    const wxString text = LogText();
    mPrompt.Answer(ScriptedPrompt::FILE, path);

    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_OBSERVE_SAVE_LOG_AS));
    ASSERT_TRUE(HandleQueuedEvents());

    EXPECT_EQ(mPrompt.Asked().at(0), "file: Save status log as...: ");
    EXPECT_EQ(mPrompt.lastFileDir, mController->GetOutputDirectory());
    EXPECT_EQ(mPrompt.lastFileName, "status.log");
    EXPECT_EQ(mPrompt.lastWildcard, "*.log");
    EXPECT_EQ(mPrompt.lastFileFlags, PROMPT_FILE_SAVE | PROMPT_FILE_OVERWRITE);
    EXPECT_EQ(TempDir::Read(path), std::string(text.utf8_str()));
    // Entries 0 and 1 are the two lines written above, and the marker comes after the command's
    // line.
    EXPECT_EQ(Lines(LogText()).at(2), "Saved status log to " + path);
}

TEST_F(StatusLogTest, CancelledSaveWritesNothing)
{
    mController->StatusLine("a line");
    // An empty file name stands for a cancelled dialog.
    mPrompt.Answer(ScriptedPrompt::FILE, wxString());

    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_OBSERVE_SAVE_LOG_AS));
    ASSERT_TRUE(HandleQueuedEvents());

    EXPECT_EQ(mPrompt.Asked().size(), 1u);
    // Not even the default file name is used.
    EXPECT_FALSE(wxFileExists(mController->GetOutputDirectory() + "/status.log"));
    EXPECT_FALSE(wxFileExists("status.log"));
    // This piece of text occurs in both the success and the failure message, so one check rules
    // out both.
    EXPECT_FALSE(LogText().Contains("status log to"));
    EXPECT_EQ(Lines(LogText()).size(), 2u); // the line and the marker
}

TEST_F(StatusLogTest, SaveIntoAMissingDirectoryIsReportedAsFailure)
{
    TempDir dir;
    // The temporary directory exists but the one below it is not created, so the file cannot be
    // opened for writing.
    const wxString path = dir.File("no-such-dir/status.log");
    mPrompt.Answer(ScriptedPrompt::FILE, path);

    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_OBSERVE_SAVE_LOG_AS));
    ASSERT_TRUE(HandleQueuedEvents());

    EXPECT_FALSE(wxFileExists(path));
    EXPECT_FALSE(LogText().Contains("Saved status log to"));
    EXPECT_TRUE(LogText().Contains("Couldn't save status log to \"" + path + "\".")) << LogText();
}

TEST_F(StatusLogTest, ClearStatusLogEmptiesTheLog)
{
    mController->StatusLine("old line");
    // One line of each kind, so that clearing is shown to remove both.
    mController->StatusLineErr("old error", 1);
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_OBSERVE_CLEAR_LOG));
    ASSERT_TRUE(HandleQueuedEvents());
    // Only the line posted after the command is left.
    const std::vector<wxString> lines = Lines(LogText());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].StartsWith("== marker"));
}

TEST_F(StatusLogTest, AboutShowsAnInformationBox)
{
    mPrompt.Answer(ScriptedPrompt::MESSAGE, wxOK);
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_HELP_ABOUT));
    ASSERT_TRUE(HandleQueuedEvents());

    ASSERT_EQ(mPrompt.Asked().size(), 1u);
    // A recorded question starts with its kind and caption, while lastMessage holds the text
    // alone.
    EXPECT_TRUE(mPrompt.Asked()[0].StartsWith("message: About Moravel: "));
    EXPECT_TRUE(mPrompt.lastMessage.StartsWith("Moravel 1.0\n\nEvolutionary robotics with neural controllers"))
        << mPrompt.lastMessage;
    EXPECT_EQ(mPrompt.lastStyle, wxOK | wxICON_INFORMATION | wxCENTRE);
}

TEST_F(StatusLogTest, HelpOpensTheHelpPage)
{
    // The help page is found by a path relative to the working directory, so the test moves to the
    // source tree.
    WorkingDirectory cwd(MORAVEL_SOURCE_DIR);
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_HELP_HELP));
    ASSERT_TRUE(PumpEventsUntil([] { return FindHelpWindow() != nullptr; }, 5000));

    wxHtmlWindow* html = FindHelpWindow();
    wxFrame* frame = dynamic_cast<wxFrame*>(html->GetParent());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTitle(), "Moravel help");
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(html->GetOpenedPage().EndsWith("index.html")) << html->GetOpenedPage();
    // A page title shows that the page was really loaded and read, not just its name noted.
    EXPECT_FALSE(html->GetOpenedPageTitle().empty());
    EXPECT_FALSE(LogText().Contains("Couldn't open help contents"));
}

TEST_F(StatusLogTest, HelpWithoutThePageWritesTheFailure)
{
    TempDir dir;
    // In this empty directory the relative path help/index.html leads nowhere. Declared after dir,
    // this object is destroyed before the directory it refers to.
    WorkingDirectory cwd(dir.Path());
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_HELP_HELP));
    ASSERT_TRUE(HandleQueuedEvents());

    EXPECT_EQ(Lines(LogText()).at(0), "Couldn't open help contents (help/index.html)!");
    // Waits because wxWidgets destroys a frame with a delay, when the program is idle.
    EXPECT_TRUE(PumpEventsUntil([] { return FindHelpWindow() == nullptr; }, 5000)) << "the help frame stays";
}
