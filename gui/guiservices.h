#ifndef MORAVEL_GUISERVICES_H
#define MORAVEL_GUISERVICES_H

#include <memory>

#include "gui/guistatussink.h"

class Controller;
class IPrompt;

// The window's side of the status-line and prompt seams, installed while the
// main window exists: status lines become events queued to the window, the
// questions are answered by the given prompt, and a question asked on a worker
// thread is handed to the GUI thread with CallAfter. The destructor puts back
// what was installed before, so that nothing reaches a destroyed window.
class GuiServices
{
public:
    // `prompt` is borrowed and may be null: then the installed prompt stays.
    GuiServices(Controller* controller, IPrompt* prompt);
    ~GuiServices();
    GuiServices(const GuiServices&) = delete;
    GuiServices& operator=(const GuiServices&) = delete;

private:
    GuiStatusSink mSink;
    IStatusSink* mPreviousSink;
    IPrompt* mPrompt;
    IPrompt* mPreviousPrompt;
};

// Installs the services for `controller` and hands them to it; they are
// uninstalled when the controller is destroyed. The program passes its
// GuiPrompt, tests a scripted prompt.
void InstallGuiServices(Controller* controller, IPrompt* prompt);

#endif
