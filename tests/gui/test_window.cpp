/*
 * Checks the main window itself: its state and layout after the start, the ways of closing it, and
 * how status lines and questions from other threads reach it. Closing only schedules the
 * destruction, so the tests pump events in WaitForDestruction until the window is really gone. The
 * WindowServicesTest cases create their own controller, because they need a status sink in place
 * before the window or a prompt of their own. The last test grabs a picture of the window and
 * checks that something was drawn.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/layout.h>
#include <wx/statusbr.h>
#include <wx/thread.h>

#include "controllerfixture.h"
#include "gui/main.h"
#include "support/capturestatus.h"

namespace
{

using WindowTest = ControllerTest;

} // namespace

TEST_F(WindowTest, FrameStatusBarAndLog)
{
    EXPECT_EQ(mController->GetTitle(), "Moravel 1.0");
    EXPECT_EQ(mController->GetSize(), wxSize(600, 450));
    EXPECT_EQ(wxGetApp().GetController(), mController.get());
    EXPECT_EQ(mController->GetMenuMode(), MENU_MODE_NORMAL);
    EXPECT_EQ(mController->GetOutputDirectory(), wxGetCwd() + "/data");

    wxStatusBar* status = mController->GetStatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetFieldsCount(), 2);
    EXPECT_EQ(status->GetStatusText(0), "Bienvenue!");
    EXPECT_FALSE(status->GetStatusText(1).empty());

    wxTextCtrl* log = Log();
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->IsMultiLine());
    EXPECT_FALSE(log->IsEditable());
    EXPECT_TRUE(log->GetValue().empty());

    // The log fills the bottom quarter of the client area, over its full width.
    const wxSize client = mController->GetClientSize();
    const wxRect rect = log->GetRect();
    EXPECT_EQ(rect.GetWidth(), client.GetWidth());
    // The same integer arithmetic as a 25 percent constraint: a client height of 410 gives 10250 /
    // 100 = 102, rounded down.
    EXPECT_EQ(rect.GetHeight(), client.GetHeight() * 25 / 100);
    // GetBottom is the last row inside the rectangle, so one is added to get its edge: top 308 and
    // height 102 give bottom 409 and edge 410.
    EXPECT_EQ(rect.GetBottom() + 1, client.GetHeight());
}

TEST_F(WindowTest, LogFollowsTheFrameSize)
{
    mController->SetSize(800, 600);
    // The windowing system may carry out the resize later, so the test waits until the frame
    // reports the new size.
    ASSERT_TRUE(PumpEventsUntil([this] { return mController->GetSize() == wxSize(800, 600); }, 5000));
    // The frame can report its new size before the log has been laid out again, so events are
    // pumped a little longer.
    PumpEventsFor(50);
    const wxSize client = mController->GetClientSize();
    const wxRect rect = Log()->GetRect();
    EXPECT_EQ(rect.GetWidth(), client.GetWidth());
    EXPECT_EQ(rect.GetHeight(), client.GetHeight() * 25 / 100);
    EXPECT_EQ(rect.GetBottom() + 1, client.GetHeight());
}

TEST_F(WindowTest, ViewConstraintsFillTheAreaAboveTheLog)
{
    // The frame is the parent and deletes the view, so the test does not.
    wxWindow* view = new wxWindow(mController, wxID_ANY);
    view->SetConstraints(mController->GetViewConstraints());
    // Setting constraints moves nothing by itself; Layout applies them.
    mController->Layout();
    const wxRect rect = view->GetRect();
    EXPECT_EQ(rect.GetTop(), 0);
    EXPECT_EQ(rect.GetLeft(), 0);
    EXPECT_EQ(rect.GetWidth(), mController->GetClientSize().GetWidth());
    // The row after the view's last one is the log's first: no gap and no overlap.
    EXPECT_EQ(rect.GetBottom() + 1, Log()->GetRect().GetTop());
}

TEST_F(WindowTest, ExitClosesTheWindow)
{
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_FILE_EXIT));
    EXPECT_TRUE(WaitForDestruction(mController, 5000));
    // The application must drop its pointer as well, or it would go on pointing at a deleted
    // window.
    EXPECT_EQ(wxGetApp().GetController(), nullptr);
}

TEST_F(WindowTest, ClosingTwiceDestroysTheWindowOnce)
{
    // Two Exit commands: the second close arrives while the first one yields.
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_FILE_EXIT));
    // Both commands are queued before any event is handled, so the second is already waiting when
    // the first one runs.
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_FILE_EXIT));
    EXPECT_TRUE(WaitForDestruction(mController, 5000));
}

TEST_F(WindowTest, ClosingAgainAfterTheFirstCloseIsHarmless)
{
    mController->Close(false);
    ASSERT_TRUE(mController); // destroyed later, when idle
    // The object still exists here, so further calls are valid. One repeat may be vetoed and the
    // other is forced, and neither may disturb the destruction already under way.
    mController->Close(false);
    mController->Close(true);
    EXPECT_TRUE(WaitForDestruction(mController, 5000));
}

TEST_F(WindowTest, ClosingInWaitModeOnlyDestroysTheWindow)
{
    // The mode is set by hand with no job behind it, and the close still has to go through.
    mController->SetMenuMode(MENU_MODE_WAIT);
    mController->Close(false);
    EXPECT_TRUE(WaitForDestruction(mController, 5000));
}

TEST_F(WindowTest, StatusLinesPostedBeforeClosingAreHandled)
{
    // Lines queued before the window goes are handled by its yield, not lost
    // and not delivered to a deleted window.
    std::thread worker([] {
        for (int i = 0; i < 20; ++i)
            StatusLine(wxString::Format("late %d", i));
    });
    worker.join();
    wxTextCtrl* log = Log();
    wxString seen;
    // The log's text has to be read in its destroy event, as the control is gone once the wait
    // below ends. Skip lets the other handlers of the event run too.
    log->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        seen = log->GetValue();
        e.Skip();
    });
    mController->Close(false);
    ASSERT_TRUE(WaitForDestruction(mController, 5000));
    // "late 19" is the last of the 20 lines posted.
    EXPECT_TRUE(seen.Contains("late 19")) << seen;
}

TEST(WindowServicesTest, LinesAfterTheWindowIsGoneReachThePreviousSink)
{
    // Created before the window, so it is the sink that was in place when the window took over,
    // and the one that lines go back to afterwards.
    CaptureStatus capture;
    RecordingPrompt prompt;
    wxWeakRef<Controller> controller = new Controller(&prompt);
    controller->Show(true);
    controller->Close(false);
    ASSERT_TRUE(WaitForDestruction(controller, 5000));
    EXPECT_EQ(wxGetApp().GetController(), nullptr);

    std::thread worker([] {
        StatusLine("after the window");
        StatusLineErr("failed after the window", 4);
    });
    worker.join();
    PumpEventsFor(50);
    EXPECT_TRUE(capture.Has("after the window")) << capture.Dump();
    EXPECT_TRUE(capture.Has("failed after the window Error code: 4")) << capture.Dump();
}

TEST(WindowServicesTest, WorkerQuestionsAreAnsweredOnTheGuiThread)
{
    struct ThreadCheckingPrompt : RecordingPrompt
    {
        long GetNumber(const wxString& message, const wxString& label, const wxString& caption, long value,
                       long min, long max) override
        {
            // Notes the thread of the call, then leaves the scripted answer to the base class.
            askedOnMain = wxThread::IsMain();
            return RecordingPrompt::GetNumber(message, label, caption, value, min, max);
        }
        std::atomic<bool> askedOnMain{false};
    } prompt;
    wxWeakRef<Controller> controller = new Controller(&prompt);
    // 42 lies within the range 1 to 100 and differs from the default of 1, so the default cannot
    // pass for the answer.
    prompt.Answer(ScriptedPrompt::NUMBER, 42);
    std::atomic<long> answer{0};
    std::atomic<bool> done{false};
    // The worker stays blocked in this call until the GUI thread has answered. The test therefore
    // pumps events first and joins afterwards; joining first would leave both threads waiting for
    // each other.
    std::thread worker([&] {
        answer = iGetNumberFromUser("How many?", "Number:", "Question", 1, 1, 100);
        // Set after the answer is stored, so the pumping does not end before the answer can be
        // read.
        done = true;
    });
    // The question waits for the GUI thread to handle it.
    const bool answered = PumpEventsUntil([&] { return done.load(); }, 5000);
    worker.join();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(prompt.askedOnMain);
    EXPECT_EQ(answer.load(), 42);
    controller->Destroy();
    EXPECT_TRUE(WaitForDestruction(controller, 5000));
}

TEST_F(WindowTest, Screenshot)
{
    mController->StatusLine("Robot Dummy robot selected.");
    mController->StatusLineErr("Couldn't launch evolution.", 2);
    // Brings the window to the front so that others do not cover it in the picture; the pause and
    // Update give it time to be painted.
    mController->Raise();
    PumpEventsFor(300);
    mController->Update();

    const wxString path = SaveScreenshot(mController, "main-window");
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(wxFileExists(path));
    wxImage image(path, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetSize(), mController->GetSize());
    // Not a blank grab: the picture has more than one colour.
    const unsigned char* data = image.GetData();
    bool varied = false;
    // Each pixel has three bytes, red, green and blue. The loop starts at the second pixel,
    // compares each with the first and stops at the first difference.
    for (int i = 3; i < image.GetWidth() * image.GetHeight() * 3 && !varied; i += 3)
        varied = data[i] != data[0] || data[i + 1] != data[1] || data[i + 2] != data[2];
    EXPECT_TRUE(varied);
}
