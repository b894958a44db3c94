#include "controller.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/html/htmlwin.h>
#include <wx/layout.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "guiservices.h"
#include "main.h"
#include "utils/ithread.h"
#include "utils/prompt.h"
#include "utils/statusline.h"

namespace
{

const char* const kCreditLine = "Evolutionary robotics workbench";
const char* const kHelpPage = "help/index.html";

// Which top-level menus (in menu-bar order) each mode enables, and whether the
// two logging items are enabled; the wait mode leaves the logging items alone.
struct MenuModeRow
{
    bool top[MENU_POS_COUNT];
    bool changesLogging;
    bool logging;
};

const MenuModeRow kMenuModes[] = {
    //  File   Evol.  Ctrl   Obs.  Opts   Help
    {{true, true, true, true, true, true}, true, true},         // MENU_MODE_NORMAL
    {{false, true, false, true, false, true}, true, true},      // MENU_MODE_EVOLUTION
    {{false, false, true, true, false, true}, true, true},      // MENU_MODE_MANUAL
    {{false, false, true, true, false, true}, true, false},     // MENU_MODE_SERVER
    {{false, false, false, false, false, false}, false, false}, // MENU_MODE_WAIT
};

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(Controller, wxFrame)
    EVT_CLOSE(Controller::OnClose)
    EVT_MENU(ID_STATUS_LINE, Controller::OnStatusLine)
    EVT_MENU(ID_STATUS_LINE_ERR, Controller::OnStatusLineErr)
    // ID_MANUAL_STOPPED and ID_EVOLUTION_STOPPED, the File, Evolution and
    // Control commands, Show view, the logging items and the Options ranges are
    // bound here together with the models that handle them.
    EVT_MENU(ID_MENU_FILE_EXIT, Controller::OnMenuFileExit)
    EVT_MENU(ID_MENU_OBSERVE_CLEAR_LOG, Controller::OnMenuObserveClearLog)
    EVT_MENU(ID_MENU_OBSERVE_SAVE_LOG_AS, Controller::OnMenuObserveSaveLogAs)
    EVT_MENU(ID_MENU_HELP_HELP, Controller::OnMenuHelpHelp)
    EVT_MENU(ID_MENU_HELP_ABOUT, Controller::OnMenuHelpAbout)
wxEND_EVENT_TABLE()
// clang-format on

Controller::Controller(IPrompt* prompt)
    : wxFrame(nullptr, wxID_ANY, "Moravel 1.0", wxDefaultPosition, wxSize(600, 450)),
      mMenuBar(nullptr),
      mExperimentMenu(nullptr),
      mMenuMode(MENU_MODE_NORMAL),
      mLogWindow(nullptr),
      mShowView(true),
      mClosing(false)
{
    // Status lines and questions of everything built below already reach this window.
    InstallGuiServices(this, prompt);
    if (Main* app = dynamic_cast<Main*>(wxTheApp))
        app->SetController(this);

    // The registries of robots, links and experiments are filled here.

    SetAutoLayout(true);

    CreateStatusBar(2);
    SetStatusText("Bienvenue!", 0);
    SetStatusText(kCreditLine, 1);

    mLogWindow = new wxTextCtrl(this, ID_LOG_WINDOW, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2);
    wxLayoutConstraints* logConstraints = new wxLayoutConstraints;
    logConstraints->width.SameAs(this, wxWidth);
    logConstraints->height.PercentOf(this, wxHeight, 25);
    logConstraints->left.AsIs();
    logConstraints->bottom.SameAs(this, wxBottom);
    mLogWindow->SetConstraints(logConstraints);
    Layout();

    mOutputDirectory = wxGetCwd() + "/data";

    // The model settings are created here (with mOutputDirectory), and no batch is active.

    InitMenuBar();
    mMenuBar->Enable(ID_MENU_EVOLUTION_STOP_BATCH, false);

    // The evolution model and its view (with GetViewConstraints) are created here.
}

Controller::~Controller()
{
    // Nothing may be posted to or asked on behalf of a window that is going away.
    mGuiServices.reset();
    if (Main* app = dynamic_cast<Main*>(wxTheApp))
        if (app->GetController() == this)
            app->SetController(nullptr);
}

void Controller::SetGuiServices(std::unique_ptr<GuiServices> services)
{
    mGuiServices = std::move(services);
}

void Controller::InitMenuBar()
{
    mMenuBar = new wxMenuBar;

    wxMenu* file = new wxMenu;
    file->Append(ID_MENU_FILE_NEW_POP, "&New population...", "Create a new population to evolve.");
    file->Append(ID_MENU_FILE_LOAD_POP, "Load &population...", "Load a population from disk.");
    file->AppendSeparator();
    file->Append(ID_MENU_FILE_OUTPUT_DIR, "Set &data dir...",
                 "Choose the default data directory (where all output will be saved).");
    file->AppendSeparator();
    file->Append(ID_MENU_FILE_LOAD_SETTINGS, "&Load settings...", "Load all general settings.");
    file->Append(ID_MENU_FILE_SAVE_SETTINGS, "&Save settings...", "Save all general settings.");
    file->AppendSeparator();
    file->Append(ID_MENU_FILE_LOAD_BATCH, "&Load batch file...", "Load and run a set of experiment.");
    file->AppendSeparator();
    file->Append(ID_MENU_FILE_EXIT, "E&xit", "Au revoir...");
    mMenuBar->Append(file, "&File");

    wxMenu* evolution = new wxMenu;
    evolution->Append(ID_MENU_EVOLUTION_RUN, "&Run", "Perform an evolutionary run.");
    evolution->Append(ID_MENU_EVOLUTION_PAUSE, "&Pause", "Pause evolution.");
    evolution->Append(ID_MENU_EVOLUTION_STOP, "&Stop", "Stop evolution.");
    evolution->Append(ID_MENU_EVOLUTION_STOP_BATCH, "&Stop Batch", "Stop all evolutions.");
    evolution->AppendSeparator();
    evolution->Append(ID_MENU_EVOLUTION_TEST_POP, "Test p&opulation...", "Test a saved population.");
    evolution->Append(ID_MENU_EVOLUTION_TEST_IND, "&Test individual...", "Test a saved individual.");
    evolution->AppendSeparator();
    evolution->Append(ID_MENU_EVOLUTION_SETTINGS, "Se&ttings...", "Set evolution parameters.");
    mMenuBar->Append(evolution, "&Evolution");

    // Submenus keep their fixed ids, so they are appended as items.
    auto appendSubmenu = [](wxMenu* menu, int id, const wxString& label, wxMenu* submenu) {
        menu->Append(new wxMenuItem(menu, id, label, wxEmptyString, wxITEM_NORMAL, submenu));
    };

    wxMenu* control = new wxMenu;
    wxMenu* manual = new wxMenu;
    manual->Append(ID_MENU_CONTROL_MANUAL_START, "St&art", "Start manual control of the robot.");
    manual->Append(ID_MENU_CONTROL_MANUAL_STOP, "S&top", "Stop manual control of the robot.");
    appendSubmenu(control, ID_MENU_CONTROL_MANUAL, "&Manual", manual);
    wxMenu* server = new wxMenu;
    server->Append(ID_MENU_CONTROL_SERVER_START, "St&art", "Start TCP/IP server.");
    server->Append(ID_MENU_CONTROL_SERVER_STOP, "S&top", "Stop TCP/IP server.");
    appendSubmenu(control, ID_MENU_CONTROL_SERVER, "&Server", server);
    mMenuBar->Append(control, "&Control");

    wxMenu* observe = new wxMenu;
    observe->AppendCheckItem(ID_MENU_OBSERVE_VIEW, "Show &view", "Enable/disable display of the main view.");
    observe->AppendSeparator();
    observe->AppendCheckItem(ID_MENU_OBSERVE_SENSOR, "Log &sensor data", "Enable/disable logging of sensor data.");
    observe->AppendCheckItem(ID_MENU_OBSERVE_EXPERIMENT, "Log &experiment data",
                             "Enable/disable logging of experiment data.");
    observe->AppendSeparator();
    observe->Append(ID_MENU_OBSERVE_CLEAR_LOG, "&Clear status log", "Clear the status log window.");
    observe->Append(ID_MENU_OBSERVE_SAVE_LOG_AS, "Save status log &as...",
                    "Save the contents of the status log window.");
    mMenuBar->Append(observe, "&Observe");

    // The robot, link and experiment submenus get one check item per registered
    // type (first item ticked) when the registries are filled.
    wxMenu* options = new wxMenu;
    appendSubmenu(options, ID_MENU_OPTIONS_ROBOT, "&Robot", new wxMenu);
    appendSubmenu(options, ID_MENU_OPTIONS_COMMLINK, "&Communication", new wxMenu);
    options->AppendSeparator();
    mExperimentMenu = new wxMenu;
    appendSubmenu(options, ID_MENU_OPTIONS_EXPERIMENT, "&Experiment", mExperimentMenu);
    options->AppendSeparator();
    wxMenu* network = new wxMenu;
    network->AppendCheckItem(ID_MENU_OPTIONS_NN_PERCEPTRON, "&Perceptron");
    network->AppendCheckItem(ID_MENU_OPTIONS_NN_SIGMOID, "Si&gmoid");
    network->AppendCheckItem(ID_MENU_OPTIONS_NN_SPIKING, "&Spiking");
    network->AppendCheckItem(ID_MENU_OPTIONS_NN_PIC, "&Pic-NN");
    network->AppendCheckItem(ID_MENU_OPTIONS_NN_PIC_SIGM, "P&ic-SigmNN");
    appendSubmenu(options, ID_MENU_OPTIONS_NN, "&Neural network", network);
    options->Append(ID_MENU_OPTIONS_ENCODING, "&Genome encoding...", wxEmptyString);
    options->AppendSeparator();
    wxMenu* serverMode = new wxMenu;
    serverMode->AppendCheckItem(ID_MENU_OPTIONS_SERVER_CONTROL, "Control");
    serverMode->AppendCheckItem(ID_MENU_OPTIONS_SERVER_EVOLUTION, "Evolution");
    appendSubmenu(options, ID_MENU_OPTIONS_SERVER, "&Server", serverMode);
    mMenuBar->Append(options, "&Options");

    wxMenu* help = new wxMenu;
    help->Append(ID_MENU_HELP_HELP, "&Help", "Help me...");
    help->AppendSeparator();
    help->Append(ID_MENU_HELP_ABOUT, "&About...", "About Moravel");
    mMenuBar->Append(help, "&Help");

    SetMenuBar(mMenuBar);

    // The ticks are set once the items belong to the bar.
    mMenuBar->Check(ID_MENU_OBSERVE_VIEW, true);
    mMenuBar->Check(ID_MENU_OPTIONS_NN_PERCEPTRON, true);
    mMenuBar->Check(ID_MENU_OPTIONS_SERVER_CONTROL, true);
}

void Controller::CheckMenu(int first, int count, int selected)
{
    for (int id = first; id < first + count; ++id)
    {
        wxMenuItem* item = mMenuBar->FindItem(id);
        if (item && item->IsCheckable())
            item->Check(id == selected);
    }
}

void Controller::SetMenuMode(MenuMode mode)
{
    mMenuMode = mode;
    const MenuModeRow& row = kMenuModes[mode];
    for (size_t pos = 0; pos < MENU_POS_COUNT && pos < mMenuBar->GetMenuCount(); ++pos)
        mMenuBar->EnableTop(pos, row.top[pos]);
    if (row.changesLogging)
    {
        mMenuBar->Enable(ID_MENU_OBSERVE_SENSOR, row.logging);
        mMenuBar->Enable(ID_MENU_OBSERVE_EXPERIMENT, row.logging);
    }
}

void Controller::StatusLine(const wxString& text)
{
    mLogWindow->AppendText(text + "\n");
}

void Controller::StatusLineErr(const wxString& text, signed char error)
{
    mLogWindow->AppendText(FormatStatusLineErr(text, error) + "\n");
}

wxLayoutConstraints* Controller::GetViewConstraints()
{
    wxLayoutConstraints* constraints = new wxLayoutConstraints;
    constraints->width.SameAs(this, wxWidth);
    constraints->left.AsIs();
    constraints->top.AsIs();
    constraints->bottom.SameAs(mLogWindow, wxTop);
    return constraints;
}

void Controller::OnClose(wxCloseEvent&)
{
    // A close that arrives while another one yields (or after it asked for the
    // destruction) must not yield or destroy again: the pending destruction
    // could then run under this handler's feet.
    if (mClosing)
        return;
    mClosing = true;

    if (mMenuMode != MENU_MODE_WAIT)
    {
        SetMenuMode(MENU_MODE_WAIT);
        // The models are shut down here, inside a PromptCancelScope so that a
        // worker waiting for an answer is released: stop the evolution model,
        // disable its view and delete the model; stop and delete a manual
        // model; delete a server model.
    }
    // Let already-posted events (status lines, view updates) run before the
    // window goes.
    iYield();
    Destroy();
}

void Controller::OnStatusLine(wxCommandEvent& event)
{
    StatusLine(event.GetString());
}

void Controller::OnStatusLineErr(wxCommandEvent& event)
{
    StatusLineErr(event.GetString(), (signed char)event.GetInt());
}

void Controller::OnMenuFileExit(wxCommandEvent&)
{
    Close(false);
}

void Controller::OnMenuObserveClearLog(wxCommandEvent&)
{
    mLogWindow->Clear();
}

void Controller::OnMenuObserveSaveLogAs(wxCommandEvent&)
{
    const wxString path = iFileSelector("Save status log as...", mOutputDirectory, "status.log", "*.log",
                                        PROMPT_FILE_SAVE | PROMPT_FILE_OVERWRITE);
    if (path.empty())
        return;

    bool saved = false;
    {
        // The failure is reported on the status log, not in a log dialog.
        wxLogNull noLog;
        wxFFile file(path, "w");
        saved = file.IsOpened() && file.Write(mLogWindow->GetValue(), wxConvUTF8) && file.Close();
    }
    if (saved)
        StatusLine("Saved status log to " + path);
    else
        StatusLine("Couldn't save status log to" + QuotedPath(path) + ".");
}

void Controller::OnMenuHelpHelp(wxCommandEvent&)
{
    wxFrame* frame = new wxFrame(this, wxID_ANY, "Moravel help");
    wxHtmlWindow* html =
        new wxHtmlWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO, "htmlWindow");
    bool loaded = false;
    {
        // A missing page is reported on the status log, not in a log dialog.
        wxLogNull noLog;
        loaded = html->LoadPage(kHelpPage);
    }
    if (loaded)
    {
        frame->Show(true);
    }
    else
    {
        StatusLine("Couldn't open help contents (help/index.html)!");
        frame->Destroy();
    }
}

void Controller::OnMenuHelpAbout(wxCommandEvent&)
{
    iMessageBox("Moravel 1.0\n\n"
                "Evolutionary robotics with neural controllers\n\n"
                "Evolves neural network controllers for real and simulated robots\n"
                "with a genetic algorithm.\n\n"
                "Release 1.0.",
                "About Moravel", wxOK | wxICON_INFORMATION | wxCENTRE);
}
