#include "utils/evolutionpause.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/window.h>

namespace
{
thread_local int tEvolutionDepth = 0;

// GUI thread only: the main window is looked up where windows live.
void PostPauseToMainWindow()
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app || !app->IsGUI())
        return;
    wxWindow* window = static_cast<wxApp*>(app)->GetTopWindow();
    if (window)
        wxQueueEvent(window->GetEventHandler(), new wxCommandEvent(wxEVT_MENU, EVOLUTION_PAUSE_COMMAND));
}
} // namespace

EvolutionScope::EvolutionScope()
{
    ++tEvolutionDepth;
}

EvolutionScope::~EvolutionScope()
{
    --tEvolutionDepth;
}

bool iEvolutionRunsOnThisThread()
{
    return tEvolutionDepth > 0;
}

bool iRequestEvolutionPause()
{
    if (!iEvolutionRunsOnThisThread())
        return false;
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app || !app->IsGUI())
        return false;
    // Queuing to the application is safe from any thread; the window is
    // found once the GUI thread handles it.
    app->CallAfter(&PostPauseToMainWindow);
    return true;
}
