#ifndef MORAVEL_CONTROLLER_H
#define MORAVEL_CONTROLLER_H

#include <memory>

#include <wx/frame.h>
#include <wx/string.h>

#include "menuids.h"
#include "menumode.h"

class GuiServices;
class IPrompt;
class wxCloseEvent;
class wxCommandEvent;
class wxLayoutConstraints;
class wxMenu;
class wxMenuBar;
class wxTextCtrl;

// The main window: menu bar, status log and (above the log) the views. Every
// user command arrives here as a menu command; worker threads talk to it only
// through posted command events (status lines, end-of-job notices).
class Controller : public wxFrame
{
public:
    // Installs the window's status sink and prompt dispatcher, with `prompt`
    // (borrowed; null keeps the installed one) answering the questions, for as
    // long as the window exists.
    explicit Controller(IPrompt* prompt);
    ~Controller() override;

    // Ticks the item `selected` among the ids first ... first + count - 1 and
    // unticks the others, so that a submenu of check items behaves as a radio group.
    void CheckMenu(int first, int count, int selected);

    // Stores the mode and enables the top-level menus and the logging items for it.
    void SetMenuMode(MenuMode mode);
    MenuMode GetMenuMode() const { return mMenuMode; }

    // The status log, GUI thread only. Other threads use the free functions of
    // the same names, which post the line to this window.
    void StatusLine(const wxString& text);
    void StatusLineErr(const wxString& text, signed char error);

    // Fresh layout constraints (owned by the caller, normally handed to
    // SetConstraints) that make a view fill the area above the status log.
    wxLayoutConstraints* GetViewConstraints();

    const wxString& GetOutputDirectory() const { return mOutputDirectory; }

    // Used by InstallGuiServices.
    void SetGuiServices(std::unique_ptr<GuiServices> services);

private:
    void InitMenuBar();

    void OnClose(wxCloseEvent& event);
    void OnStatusLine(wxCommandEvent& event);
    void OnStatusLineErr(wxCommandEvent& event);
    void OnMenuFileExit(wxCommandEvent& event);
    void OnMenuObserveClearLog(wxCommandEvent& event);
    void OnMenuObserveSaveLogAs(wxCommandEvent& event);
    void OnMenuHelpHelp(wxCommandEvent& event);
    void OnMenuHelpAbout(wxCommandEvent& event);

    wxMenuBar* mMenuBar;
    wxMenu* mExperimentMenu;
    MenuMode mMenuMode;
    wxTextCtrl* mLogWindow;
    bool mShowView;
    // The models and views (model settings, evolution model and view, manual
    // model and view, server model) and the batch state join here.
    wxString mOutputDirectory;

    // True once a close has begun: a second close only waits for the first.
    bool mClosing;
    std::unique_ptr<GuiServices> mGuiServices;

    wxDECLARE_EVENT_TABLE();
};

#endif
