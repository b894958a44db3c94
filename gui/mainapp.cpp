#include "gui/main.h"

#include <wx/image.h>
#include <wx/socket.h>

#include "gui/controller.h"
#include "gui/guiprompt.h"

Main::Main() : mController(nullptr) {}

Main::~Main() = default;

// The program reads no command line, so wxApp::OnInit (which parses it) is not called.
bool Main::OnInit()
{
    // The socket code is used from worker threads later; it must be set up here.
    wxSocketBase::Initialize();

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
    if (wxSocketBase::IsInitialized())
        wxSocketBase::Shutdown();
    return wxApp::OnExit();
}
