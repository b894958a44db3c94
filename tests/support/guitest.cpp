// GoogleTest main for the GUI tests: runs the tests inside the program's own
// application class (so wxGetApp() and the window's services work as in the
// program), with the GUI initialised and an event loop active.
#include "support/guitest.h"

#include <cstdio>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/socket.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "gui/main.h"

#ifndef MORAVEL_SCREENSHOT_DIR
#error "MORAVEL_SCREENSHOT_DIR must name the directory for screenshots"
#endif

// The program defines this with wxIMPLEMENT_APP in its entry point, which the
// tests do not link.
Main& wxGetApp()
{
    return *static_cast<Main*>(wxApp::GetInstance());
}

namespace
{

bool gGuiStarted = false;

// A failed wxASSERT would open a modal dialog and hang the test: report it as
// a failure of the running test instead.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    std::fprintf(stderr, "wx assertion failed: %s(%d) in %s: %s %s\n", (const char*)file.utf8_str(), line,
                 (const char*)func.utf8_str(), (const char*)cond.utf8_str(), (const char*)msg.utf8_str());
    ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion failed in " << func.utf8_str() << ": "
                                           << cond.utf8_str() << " " << msg.utf8_str();
}

// The program's application object without its window: each test creates
// the windows it needs. The tests run from OnRun with an event loop active, so
// that yielding, CallAfter and deferred deletion work as in the program.
class GuiTestApp : public Main
{
public:
    bool OnInit() override
    {
        gGuiStarted = true;
        SetExitOnFrameDelete(false);
        wxSocketBase::Initialize();
        wxInitAllImageHandlers();
        return true;
    }

    int OnRun() override
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        return RUN_ALL_TESTS();
    }
};

// Whether the item and every menu above it up to the bar can be chosen.
bool IsChoosable(wxMenuBar* bar, wxMenuItem* item)
{
    if (!item->IsEnabled())
        return false;
    wxMenu* menu = item->GetMenu();
    while (menu && menu->GetParent())
        menu = menu->GetParent();
    for (size_t pos = 0; pos < bar->GetMenuCount(); ++pos)
        if (bar->GetMenu(pos) == menu)
            return bar->IsEnabledTop(pos);
    return true;
}

} // namespace

bool PostMenuCommand(wxWindow* target, int id)
{
    wxCommandEvent* event = new wxCommandEvent(wxEVT_MENU, id);
    event->SetEventObject(target);
    if (wxFrame* frame = dynamic_cast<wxFrame*>(target))
    {
        wxMenuBar* bar = frame->GetMenuBar();
        wxMenuItem* item = bar ? bar->FindItem(id) : nullptr;
        if (item)
        {
            if (!IsChoosable(bar, item))
            {
                delete event;
                return false;
            }
            if (item->IsCheckable())
            {
                item->Check(!item->IsChecked());
                event->SetInt(item->IsChecked() ? 1 : 0);
            }
        }
    }
    wxQueueEvent(target->GetEventHandler(), event);
    return true;
}

bool PumpEventsUntil(std::function<bool()> done, int timeoutMs)
{
    wxStopWatch watch;
    while (!done())
    {
        if (watch.Time() >= timeoutMs)
            return done();
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (loop)
            while (loop->Pending())
                loop->Dispatch();
        if (wxTheApp)
        {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
        wxMilliSleep(1);
    }
    return true;
}

void PumpEventsFor(int ms)
{
    PumpEventsUntil([] { return false; }, ms);
}

bool WaitForDestruction(wxWindow* window, int timeoutMs)
{
    wxWeakRef<wxWindow> ref(window);
    return PumpEventsUntil([&] { return !ref; }, timeoutMs);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest does it at build time) needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    wxSetAssertHandler(FailOnAssert);
    // Messages wx logs (such as a failure to open the display) go to standard
    // error: a log dialog would wait for a click.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxApp::SetInstance(new GuiTestApp);
    const int result = wxEntry(argc, argv);
    if (!gGuiStarted)
        std::fprintf(stderr, "The GUI could not start: run the GUI tests with a display, e.g. inside xvfb-run.\n");
    return result;
}
