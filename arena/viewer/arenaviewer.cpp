#include "arena/viewer/arenaviewer.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "arena/viewer/arenaviewframe.h"

namespace
{
// The program's application object: it reads no command line (moravel-arena
// parses its own) and opens no window by itself.
class ArenaViewApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

bool gStarted = false;
} // namespace

signed char ArenaViewer::OpenDisplay(const char* programName, std::string& error)
{
    // Only the program's name reaches the toolkit: the arena's own options
    // are none of its business.
    static char name[256];
    std::snprintf(name, sizeof name, "%s", programName ? programName : "moravel-arena");
    static char* argv[] = {name, nullptr};
    int argc = 1;
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxApp::SetInstance(new ArenaViewApp);
    bool started;
    {
        wxLogNull quiet; // the toolkit's own complaint would come before ours
        started = wxEntryStart(argc, argv);
    }
    if (!started)
    {
        error = "moravel-arena - --view needs a display, and none could be opened (DISPLAY is ";
        const char* display = std::getenv("DISPLAY");
        error += display && *display ? std::string("\"") + display + "\")" : std::string("not set)");
        error += ": run it on a desktop or under xvfb-run, or leave --view out.";
        return 1;
    }
    // GTK takes the user's locale; world files and traces keep a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    gStarted = wxTheApp->CallOnInit();
    if (!gStarted)
    {
        wxEntryCleanup();
        error = "moravel-arena - The window could not be started.";
        return 1;
    }
    return 0;
}

signed char ArenaViewer::Run(const World& world, const std::string& title, SnapshotFeed& feed,
                             std::atomic<bool>& stop, const std::function<signed char()>& serve)
{
    ArenaViewFrame* frame = new ArenaViewFrame(world, wxString::FromUTF8(title.c_str()), feed, stop);
    frame->Show();
    wxTheApp->SetTopWindow(frame);
    signed char served = 0;
    std::thread serving([&] {
        served = serve();
        stop.store(true); // the window notices at its next redraw
    });
    wxTheApp->OnRun(); // returns when the window is gone
    stop.store(true);
    serving.join();
    return served;
}

void ArenaViewer::CloseDisplay()
{
    if (!gStarted)
        return;
    gStarted = false;
    wxTheApp->OnExit();
    wxEntryCleanup();
}
