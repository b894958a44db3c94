#ifndef MORAVEL_MAIN_H
#define MORAVEL_MAIN_H

#include <atomic>
#include <memory>

#include <wx/app.h>
#include <wx/timer.h>

class Controller;
class GtkStartupFilter;
class IPrompt;

// The application object: creates the main window and keeps the dialogs that
// answer the program's questions. Worker threads reach the window through it:
// wxGetApp().GetController() (null while no window exists).
class Main : public wxApp
{
public:
    Main();
    ~Main() override;

    bool OnInit() override;
    int OnExit() override;

    Controller* GetController() const { return mController.load(); }
    // Called by the window itself when it is created and destroyed.
    void SetController(Controller* controller) { mController.store(controller); }

private:
    std::atomic<Controller*> mController;
    std::unique_ptr<IPrompt> mPrompt;
    // Drops GTK's transient allocation messages while the window first
    // appears; removed by mStartupTimer.
    std::unique_ptr<GtkStartupFilter> mStartupFilter;
    wxTimer mStartupTimer;
};

wxDECLARE_APP(Main);

#endif
