#include "gui/main.h"

#include <wx/image.h>
#include <wx/socket.h>

#include "gui/controller.h"
#include "gui/gtkstartupfilter.h"
#include "gui/guiprompt.h"

namespace
{
// The window manager has decorated the window well within this time.
const int kStartupMs = 3000;
}

Main::Main() : mController(nullptr) {}

Main::~Main() = default;

// The program reads no command line, so wxApp::OnInit (which parses it) is not called.
bool Main::OnInit()
{
    // The socket code is used from worker threads later; it must be set up here.
    wxSocketBase::Initialize();

    mStartupFilter = std::make_unique<GtkStartupFilter>();
    mStartupTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { mStartupFilter.reset(); });
    mStartupTimer.StartOnce(kStartupMs);

    mPrompt = std::make_unique<GuiPrompt>();
    Controller* controller = new Controller(mPrompt.get());
    controller->Show(true);
    SetTopWindow(controller);
    wxInitAllImageHandlers();
    return true;
}

int Main::OnExit()
{
    // The window (and with it the prompt installation) is gone by now.
    SetPrompt(nullptr);
    mPrompt.reset();
    mStartupTimer.Stop();
    mStartupFilter.reset();
    if (wxSocketBase::IsInitialized())
        wxSocketBase::Shutdown();
    return wxApp::OnExit();
}
