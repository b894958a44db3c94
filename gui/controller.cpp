#include "gui/controller.h"

#include <algorithm>
#include <cmath>

#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/filefn.h>
#include <wx/html/htmlwin.h>
#include <wx/layout.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "app/batchmode.h"
#include "app/evomodel.h"
#include "app/modelsettings.h"
#include "app/numberedname.h"
#include "app/runestimate.h"
#include "app/register.h"
#include "app/runresume.h"
#include "app/servermodel.h"
#include "app/settingsfile.h"
#include "comm/commlink.h"
#include "comm/commlinkfactory.h"
#include "exp/experimentfactory.h"
#include "ga/individual.h"
#include "ga/population.h"
#include "gui/evosettingsdialog.h"
#include "gui/evoview.h"
#include "gui/guiservices.h"
#include "gui/main.h"
#include "gui/manualview.h"
#include "nn/neuralnetworkfactory.h"
#include "robot/robotfactory.h"
#include "utils/ithread.h"
#include "utils/prompt.h"
#include "utils/statusline.h"

namespace
{

const char* const kCreditLine = "Evolutionary robotics workbench";
const char* const kHelpPage = "help/index.html";

// Worker status lines wait at most this long before they reach the log control.
const long long kStatusLogBatchMs = 100;

const char* const kTitle = "Moravel 1.0";
const int kBatchTimerId = wxID_HIGHEST + 1;
const int kTickTimerId = wxID_HIGHEST + 2;
// The status bar's countdown and progress are refreshed this often.
const int kTickMs = 250;

// Names of the network kinds in the status line of the network menu, by type.
wxString NetworkName(int type)
{
    switch (type)
    {
    case NN_PERCEPTRON:
        return "perceptron";
    case NN_SIGMOID:
        return "sigmoid";
    case NN_SPIKING:
        return "spiking";
    case NN_PIC:
        return "pic-nn";
    case NN_PIC_SIGM:
        return "pic-sigmnn";
    default:
        return wxString();
    }
}

long long NowMs()
{
    return wxGetLocalTimeMillis().GetValue();
}

// A save dialog's answer with `extension` added when the typed name has
// none. Empty when the name with the extension is an existing file that the
// user does not want replaced (the dialog only asked about the typed name).
wxString SavePath(const wxString& answer, const wxString& extension, bool askOverwrite)
{
    const wxString path = WithDefaultExtension(answer, extension);
    if (path != answer && askOverwrite && wxFileExists(path) &&
        iMessageBox("The file" + QuotedPath(path) + " already exists. Replace it?", "Replace file",
                    wxYES_NO | wxICON_QUESTION) != wxYES)
        return wxString();
    return path;
}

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
    EVT_IDLE(Controller::OnIdle)
    EVT_MENU(ID_STATUS_LINE_ERR, Controller::OnStatusLineErr)
    EVT_MENU(ID_EVOLUTION_STOPPED, Controller::OnEvolutionStopped)
    EVT_MENU(ID_MANUAL_STOPPED, Controller::OnManualStopped)
    EVT_CHAR_HOOK(Controller::OnCharHook)
    EVT_MENU(ID_MENU_CONTROL_MANUAL_START, Controller::OnMenuControlManualStart)
    EVT_MENU(ID_MENU_CONTROL_MANUAL_STOP, Controller::OnMenuControlManualStop)
    EVT_MENU(ID_MENU_CONTROL_SERVER_START, Controller::OnMenuControlServerStart)
    EVT_MENU(ID_MENU_CONTROL_SERVER_STOP, Controller::OnMenuControlServerStop)
    EVT_MENU(ID_MENU_OPTIONS_SERVER_OTHER_HOSTS, Controller::OnMenuOptionsServerOtherHosts)
    EVT_MENU(ID_MENU_FILE_NEW_POP, Controller::OnMenuFileNewPop)
    EVT_MENU(ID_MENU_FILE_LOAD_POP, Controller::OnMenuFileLoadPop)
    EVT_MENU(ID_MENU_FILE_EXIT, Controller::OnMenuFileExit)
    EVT_MENU(ID_MENU_FILE_OUTPUT_DIR, Controller::OnMenuFileOutputDir)
    EVT_MENU(ID_MENU_FILE_LOAD_SETTINGS, Controller::OnMenuFileLoadSettings)
    EVT_MENU(ID_MENU_FILE_SAVE_SETTINGS, Controller::OnMenuFileSaveSettings)
    EVT_MENU(ID_MENU_FILE_LOAD_BATCH, Controller::OnMenuFileLoadBatch)
    EVT_MENU(ID_MENU_EVOLUTION_STOP_BATCH, Controller::OnMenuEvolutionStopBatch)
    EVT_MENU(ID_MENU_EVOLUTION_RUN, Controller::OnMenuEvolutionRun)
    EVT_MENU(ID_MENU_EVOLUTION_RESUME_RUN, Controller::OnMenuEvolutionResumeRun)
    EVT_MENU(ID_MENU_EVOLUTION_PAUSE, Controller::OnMenuEvolutionPause)
    EVT_MENU(ID_MENU_EVOLUTION_STOP, Controller::OnMenuEvolutionStop)
    EVT_MENU(ID_MENU_EVOLUTION_TEST_POP, Controller::OnMenuEvolutionTestPop)
    EVT_MENU(ID_MENU_EVOLUTION_TEST_IND, Controller::OnMenuEvolutionTestInd)
    EVT_MENU(ID_MENU_EVOLUTION_SETTINGS, Controller::OnMenuEvolutionSettings)
    EVT_MENU(ID_MENU_OBSERVE_VIEW, Controller::OnMenuObserveView)
    EVT_MENU(ID_MENU_OBSERVE_SENSOR, Controller::OnMenuObserveSensor)
    EVT_MENU(ID_MENU_OBSERVE_EXPERIMENT, Controller::OnMenuObserveExperiment)
    EVT_MENU(ID_MENU_OBSERVE_CLEAR_LOG, Controller::OnMenuObserveClearLog)
    EVT_MENU(ID_MENU_OBSERVE_SAVE_LOG_AS, Controller::OnMenuObserveSaveLogAs)
    EVT_MENU(ID_MENU_OBSERVE_DETAILED_LOG, Controller::OnMenuObserveDetailedLog)
    EVT_TIMER(kBatchTimerId, Controller::OnBatchTimer)
    EVT_TIMER(kTickTimerId, Controller::OnTick)
    EVT_MENU_RANGE(ID_MENU_OPTIONS_ROBOT_FIRST, ID_MENU_OPTIONS_ROBOT_LAST, Controller::OnMenuOptionsRobot)
    EVT_MENU_RANGE(ID_MENU_OPTIONS_COMMLINK_FIRST, ID_MENU_OPTIONS_COMMLINK_LAST, Controller::OnMenuOptionsCommLink)
    EVT_MENU_RANGE(ID_MENU_OPTIONS_EXPERIMENT_FIRST, ID_MENU_OPTIONS_EXPERIMENT_LAST,
                   Controller::OnMenuOptionsExperiment)
    EVT_MENU_RANGE(ID_MENU_OPTIONS_NN_FIRST, ID_MENU_OPTIONS_NN_LAST, Controller::OnMenuOptionsNeuralNetwork)
    EVT_MENU(ID_MENU_OPTIONS_ENCODING, Controller::OnMenuOptionsEncoding)
    EVT_MENU_RANGE(ID_MENU_OPTIONS_SERVER_FIRST, ID_MENU_OPTIONS_SERVER_LAST, Controller::OnMenuOptionsServer)
    EVT_MENU(ID_MENU_HELP_HELP, Controller::OnMenuHelpHelp)
    EVT_MENU(ID_MENU_HELP_ABOUT, Controller::OnMenuHelpAbout)
wxEND_EVENT_TABLE()
// clang-format on

Controller::Controller(IPrompt* prompt)
    : wxFrame(nullptr, wxID_ANY, kTitle, wxDefaultPosition, wxSize(600, 450)),
      mMenuBar(nullptr),
      mExperimentMenu(nullptr),
      mMenuMode(MENU_MODE_NORMAL),
      mLogWindow(nullptr),
      mShowView(true),
      mManualView(nullptr),
      mEvoView(nullptr),
      mServerPort(ServerModel::DEFAULT_PORT),
      mBatchTimer(this, kBatchTimerId),
      mTickTimer(this, kTickTimerId),
      mProgressDoneAtStart(0),
      mClosing(false),
      mPendingEvolutionStops(0),
      mTesting(false),
      mPendingLogSince(0),
      mDetailedLog(true),
      mLogLines(0)
{
    // Status lines and questions of everything built below already reach this window.
    InstallGuiServices(this, prompt);
    if (Main* app = dynamic_cast<Main*>(wxTheApp))
        app->SetController(this);

    // The menus and the model settings are built from the registries.
    Register::RegisterAll();

    SetAutoLayout(true);

    CreateStatusBar(2);
    SetStatusText("Bienvenue!", 0);
    SetStatusText(kCreditLine, 1);

    mLogWindow = new wxTextCtrl(this, ID_LOG_WINDOW, wxEmptyString, wxDefaultPosition, wxSize(200, 60),
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2);
    wxLayoutConstraints* logConstraints = new wxLayoutConstraints;
    logConstraints->width.SameAs(this, wxWidth);
    logConstraints->height.PercentOf(this, wxHeight, 25);
    logConstraints->left.AsIs();
    logConstraints->bottom.SameAs(this, wxBottom);
    mLogWindow->SetConstraints(logConstraints);
    // Laid out by the first size event once the window is shown: laid out
    // now, the children would fill the client area the frame has before
    // the window manager's decorations take their part of it, and GTK
    // reports each overflowing scrolled window with a Gtk-CRITICAL line.

    mOutputDirectory = wxGetCwd() + "/data";

    mModelSettings = std::make_unique<ModelSettings>(this, mOutputDirectory);
    // No batch is active.
    mBatchMode = std::make_unique<BatchMode>(this);

    InitMenuBar();
    mMenuBar->Enable(ID_MENU_EVOLUTION_STOP_BATCH, false);

    mEvoModel = std::make_unique<EvoModel>(mModelSettings.get());
    CreateEvoView();
}

Controller::~Controller()
{
    // Normally OnClose has shut the models down already. A window destroyed
    // without closing (or closed while waiting for a worker) still must not
    // leave a worker running on objects that go now: the driver first, then
    // the settings it uses. No events are handled from here on.
    mClosing = true;
    ShutDownManualAndServer();
    if (mEvoView)
    {
        mEvoView->SetViewEnabled(false);
        DestroyEvoView();
    }
    if (mEvoModel)
    {
        PromptCancelScope cancelQuestions;
        mEvoModel->Stop();
        mEvoModel.reset();
    }
    mModelSettings.reset();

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
    // The standard accelerators, where they do not clash with the mnemonics.
    file->Append(ID_MENU_FILE_LOAD_SETTINGS, "&Load settings...\tCtrl+O", "Load all general settings.");
    file->Append(ID_MENU_FILE_SAVE_SETTINGS, "&Save settings...\tCtrl+S", "Save all general settings.");
    file->AppendSeparator();
    file->Append(ID_MENU_FILE_LOAD_BATCH, "&Load batch file...", "Load and run a set of experiment.");
    file->AppendSeparator();
    file->Append(ID_MENU_FILE_EXIT, "E&xit\tCtrl+Q", "Au revoir...");
    mMenuBar->Append(file, "&File");

    wxMenu* evolution = new wxMenu;
    evolution->Append(ID_MENU_EVOLUTION_RUN, "&Run\tCtrl+R", "Perform an evolutionary run.");
    evolution->Append(ID_MENU_EVOLUTION_RESUME_RUN, "Res&ume run...",
                      "Continue a stopped run from the files in its folder.");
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
    observe->AppendCheckItem(ID_MENU_OBSERVE_DETAILED_LOG, "&Detailed status log",
                             "Show every individual's evaluation in the status log.");
    observe->Append(ID_MENU_OBSERVE_CLEAR_LOG, "&Clear status log", "Clear the status log window.");
    observe->Append(ID_MENU_OBSERVE_SAVE_LOG_AS, "Save status log &as...",
                    "Save the contents of the status log window.");
    mMenuBar->Append(observe, "&Observe");

    // The robot, link and experiment submenus have one check item per
    // registered type, in registration order; the first is the current one.
    wxMenu* options = new wxMenu;
    wxMenu* robots = new wxMenu;
    for (unsigned int i = 0; i < RobotFactory::GetNumTypes(); ++i)
        robots->AppendCheckItem(ID_MENU_OPTIONS_ROBOT_FIRST + (int)i, RobotFactory::GetIndexedDesc(i));
    appendSubmenu(options, ID_MENU_OPTIONS_ROBOT, "&Robot", robots);
    wxMenu* links = new wxMenu;
    for (unsigned int i = 0; i < CommLinkFactory::GetNumTypes(); ++i)
        links->AppendCheckItem(ID_MENU_OPTIONS_COMMLINK_FIRST + (int)i, CommLinkFactory::GetIndexedDesc(i));
    appendSubmenu(options, ID_MENU_OPTIONS_COMMLINK, "&Communication", links);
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
    serverMode->AppendSeparator();
    serverMode->AppendCheckItem(ID_MENU_OPTIONS_SERVER_OTHER_HOSTS, "Allow &other hosts",
                                "Let other machines connect to the server (only this machine may, unless ticked).");
    appendSubmenu(options, ID_MENU_OPTIONS_SERVER, "&Server", serverMode);
    mMenuBar->Append(options, "&Options");

    wxMenu* help = new wxMenu;
    help->Append(ID_MENU_HELP_HELP, "&Help", "Help me...");
    help->AppendSeparator();
    help->Append(ID_MENU_HELP_ABOUT, "&About...", "About Moravel");
    mMenuBar->Append(help, "&Help");

    SetMenuBar(mMenuBar);

    // The ticks are set once the items belong to the bar.
    RebuildExperimentMenu();
    if (RobotFactory::GetNumTypes() > 0)
        mMenuBar->Check(ID_MENU_OPTIONS_ROBOT_FIRST, true);
    if (CommLinkFactory::GetNumTypes() > 0)
        mMenuBar->Check(ID_MENU_OPTIONS_COMMLINK_FIRST, true);
    mMenuBar->Check(ID_MENU_OBSERVE_VIEW, true);
    mMenuBar->Check(ID_MENU_OBSERVE_DETAILED_LOG, true);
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
    // Lines of workers handled before this one stay in front of it.
    QueueStatusText(text + "\n");
    FlushStatusLog();
}

void Controller::StatusLineErr(const wxString& text, signed char error)
{
    QueueStatusText(FormatStatusLineErr(text, error) + "\n");
    FlushStatusLog();
}

bool Controller::IsDetailLine(const wxString& text)
{
    // The trace of an evaluation: "-- NumCycles: 10", "-- Epoch 1",
    // "--- InitEpoch", "- Fitness: 0.250", and the "Individual 7" that
    // starts each evaluation.
    if (text.StartsWith("-"))
        return true;
    wxString number;
    return text.StartsWith("Individual ", &number) && !number.empty() && number.IsNumber();
}

void Controller::QueueStatusText(const wxString& line, bool detail)
{
    if (detail && !mDetailedLog)
        return;
    if (mPendingLog.empty())
        mPendingLogSince = NowMs();
    mPendingLog.push_back(PendingLine{line, detail});
}

wxString Controller::FoldPendingLines(int& lines) const
{
    const int count = (int)mPendingLog.size();
    int important = 0;
    for (const PendingLine& line : mPendingLog)
        important += line.detail ? 0 : 1;
    // The latest detail lines fill what the important ones leave of the
    // budget; anything before the last MAX_LOG_LINES lines would be trimmed
    // from the log at once anyway.
    const int keepDetail = std::max(0, MAX_LOG_BATCH_LINES - important);
    int detailSeen = count - important;
    const int first = std::max(0, count - MAX_LOG_LINES);
    wxString text;
    lines = 0;
    int folded = 0;
    for (int i = 0; i < count; ++i)
    {
        const PendingLine& line = mPendingLog[i];
        bool shown = i >= first;
        if (line.detail)
        {
            // Among the latest keepDetail detail lines?
            shown = shown && detailSeen <= keepDetail;
            --detailSeen;
        }
        if (!shown)
        {
            ++folded;
            continue;
        }
        if (folded > 0)
        {
            text << wxString::Format("(%d status lines not shown)\n", folded);
            ++lines;
            folded = 0;
        }
        text << line.text;
        ++lines;
    }
    if (folded > 0)
    {
        text << wxString::Format("(%d status lines not shown)\n", folded);
        ++lines;
    }
    return text;
}

bool Controller::LogShowsEnd() const
{
    const int range = mLogWindow->GetScrollRange(wxVERTICAL);
    if (range <= 0)
        return true;
    // A line's height of slack: GTK rounds the position of the last page.
    const int slack = mLogWindow->GetCharHeight() * 2;
    return mLogWindow->GetScrollPos(wxVERTICAL) + mLogWindow->GetScrollThumb(wxVERTICAL) + slack >= range;
}

void Controller::FlushStatusLog()
{
    if (mPendingLog.empty())
        return;
    int lines = 0;
    const wxString text = FoldPendingLines(lines);
    mPendingLog.clear();

    // The log follows its end unless the user has scrolled up to read.
    const bool followEnd = LogShowsEnd();
    mLogWindow->AppendText(text);
    mLogLines += lines;
    if (mLogLines > MAX_LOG_LINES)
    {
        const int excess = mLogLines - MAX_LOG_LINES;
        const long end = mLogWindow->XYToPosition(0, excess);
        if (end > 0)
        {
            mLogWindow->Remove(0, end);
            mLogLines = MAX_LOG_LINES;
        }
    }
    if (followEnd)
    {
        mLogWindow->SetInsertionPointEnd();
        mLogWindow->ShowPosition(mLogWindow->GetLastPosition());
    }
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

const char* const Controller::CLOSE_QUESTION = "A run is in progress. Stop it and quit?";

bool Controller::JobInProgress() const
{
    return mEvoModel && (mEvoModel->IsRunning() || mEvoModel->IsPaused() || mBatchMode->IsWaiting());
}

void Controller::OnClose(wxCloseEvent& event)
{
    // A close that arrives while another one is under way (or after it
    // asked for the destruction) must not shut down or destroy again.
    if (mClosing)
        return;
    if (event.CanVeto() && mMenuMode != MENU_MODE_WAIT && JobInProgress() &&
        iMessageBox(CLOSE_QUESTION, "Quit Moravel", wxYES_NO | wxICON_QUESTION) != wxYES)
    {
        event.Veto();
        return;
    }
    mClosing = true;
    mBatchTimer.Stop();
    mTickTimer.Stop();

    if (mMenuMode != MENU_MODE_WAIT)
    {
        SetMenuMode(MENU_MODE_WAIT);
        if (mEvoModel)
        {
            // The model answers a worker's pending question with its cancel
            // answer while it waits; the scope here covers the whole shutdown.
            PromptCancelScope cancelQuestions;
            mEvoModel->Stop();
            // The view paints nothing from now on and leaves before the model,
            // so that no event still queued for it reaches a deleted model.
            if (mEvoView)
            {
                mEvoView->SetViewEnabled(false);
                DestroyEvoView();
            }
            mEvoModel.reset();
        }
        ShutDownManualAndServer();
    }
    // The events already queued (status lines, the worker's end notice) are
    // handled before the window goes. Only the queued wx events: a full
    // yield inside the window system's close callback kept the deletion
    // from running until the next event arrived, so the close button had to
    // be clicked twice.
    if (wxTheApp)
        wxTheApp->ProcessPendingEvents();
    FlushStatusLog();
    Destroy();
}

void Controller::OnIdle(wxIdleEvent& event)
{
    FlushStatusLog();
    event.Skip();
}

void Controller::OnStatusLine(wxCommandEvent& event)
{
    QueueStatusText(event.GetString() + "\n", IsDetailLine(event.GetString()));
    if (NowMs() - mPendingLogSince >= kStatusLogBatchMs)
        FlushStatusLog();
}

void Controller::OnStatusLineErr(wxCommandEvent& event)
{
    QueueStatusText(FormatStatusLineErr(event.GetString(), (signed char)event.GetInt()) + "\n");
    if (NowMs() - mPendingLogSince >= kStatusLogBatchMs)
        FlushStatusLog();
}

void Controller::OnMenuFileExit(wxCommandEvent&)
{
    Close(false);
}

void Controller::OnMenuObserveDetailedLog(wxCommandEvent&)
{
    mDetailedLog = mMenuBar->IsChecked(ID_MENU_OBSERVE_DETAILED_LOG);
}

void Controller::OnMenuObserveClearLog(wxCommandEvent&)
{
    mPendingLog.clear();
    mLogWindow->Clear();
    mLogLines = 0;
}

void Controller::OnMenuObserveSaveLogAs(wxCommandEvent&)
{
    const wxString path = SavePath(iFileSelector("Save status log as...", mOutputDirectory, "status.log", "*.log",
                                                 PROMPT_FILE_SAVE | PROMPT_FILE_OVERWRITE),
                                   "log", true);
    if (path.empty())
        return;

    FlushStatusLog();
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
    // Large enough to read the page without resizing the window first.
    wxFrame* frame = new wxFrame(this, wxID_ANY, "Moravel help", wxDefaultPosition, wxSize(800, 600));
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

// --- experiment submenu and views ---

void Controller::RebuildExperimentMenu()
{
    // Every item goes, whatever robot it was built for, so that the submenu
    // holds exactly the current robot's experiments.
    while (mExperimentMenu->GetMenuItemCount() > 0)
        mExperimentMenu->Destroy(mExperimentMenu->FindItemByPosition(0));
    const int robotId = mModelSettings->GetRobotID();
    const unsigned int count = ExperimentFactory::GetNumTypes(robotId);
    for (unsigned int i = 0; i < count; ++i)
        mExperimentMenu->AppendCheckItem(ID_MENU_OPTIONS_EXPERIMENT_FIRST + (int)i,
                                         ExperimentFactory::GetIndexedDesc(i, robotId));
    if (count > 0)
        mExperimentMenu->Check(ID_MENU_OPTIONS_EXPERIMENT_FIRST, true);
    mMenuBar->Refresh();
}

void Controller::OnRobotChange(int /*oldRobotId*/)
{
    RebuildExperimentMenu();
    const int robotId = mModelSettings->GetRobotID();
    if (ExperimentFactory::GetNumTypes(robotId) > 0 && mModelSettings->SetExperimentByIndex(0))
        StatusLine("Experiment " + ExperimentFactory::GetIndexedDesc(0, robotId) + " selected.");
    mEvoModel->OnGenomeLengthChanged();
    mEvoModel->NotifyView();
}

void Controller::OnRobotLoad(int /*oldRobotId*/)
{
    RebuildExperimentMenu();
    if (mEvoModel)
        mEvoModel->NotifyView();
}

void Controller::CreateEvoView()
{
    if (mEvoView || !mEvoModel)
        return;
    mEvoView = new EvoView(this, mEvoModel.get());
    mEvoView->SetConstraints(GetViewConstraints());
    mEvoModel->SetView(mEvoView);
    if (IsShown())
        Layout();
}

void Controller::DestroyEvoView()
{
    if (!mEvoView)
        return;
    // Once SetView(null) has returned the worker posts nothing more to the
    // view; what it posted before is handled first (and the view's own
    // destruction drops anything still queued for it).
    if (mEvoModel)
        mEvoModel->SetView(nullptr);
    EvoView* view = mEvoView;
    mEvoView = nullptr;
    if (!mClosing)
        iYield();
    view->Destroy();
}

// --- end of a job ---

void Controller::ExpectEvolutionStopped()
{
    ++mPendingEvolutionStops;
}

void Controller::OnEvolutionStopped(wxCommandEvent&)
{
    // After closing has released the model there is nothing to clean up.
    if (!mEvoModel)
        return;
    if (mPendingEvolutionStops > 0)
        --mPendingEvolutionStops;
    // The notice of a job that was paused and has been resumed since: the
    // resumed job is running and will send its own.
    if (mPendingEvolutionStops > 0)
        return;
    mTesting = false;
    mEvoModel->CleanUp();
    SetMenuMode(MENU_MODE_NORMAL);
    UpdateStatusBar();
    if (!mEvoModel->IsPaused())
        LeaveJobFolder();
    // A running batch continues here with its next settings file. A paused
    // run is not over: the batch waits until it is resumed and ends, or is
    // stopped, rather than resuming it later under the next file's settings
    // and into the next file's directory.
    if (mBatchMode && !mEvoModel->IsPaused())
        mBatchMode->NotifyExperimentFinished();
}

// --- File ---

void Controller::OnMenuFileNewPop(wxCommandEvent&)
{
    if (!mEvoModel || !EndPausedRunFor("population"))
        return;
    Population* population = mEvoModel->GetPopulation();
    const long current = population ? population->GetSize() : EvoModel::DEFAULT_POPULATION_SIZE;
    const long size = iGetNumberFromUser("Please specify the size for the new population.", "Number of individuals:",
                                         "New population...", current, 1, 500);
    if (size > 0)
        mEvoModel->NewPopulation((unsigned short)size);
}

void Controller::OnMenuFileLoadPop(wxCommandEvent&)
{
    if (!mEvoModel || !EndPausedRunFor("population"))
        return;
    wxString path = iFileSelector("Load population...", mOutputDirectory, wxEmptyString, "*.pop",
                                  PROMPT_FILE_OPEN | PROMPT_FILE_MUST_EXIST);
    if (path.empty())
        return;
    const signed char code = mEvoModel->LoadPopulation(path);
    if (code != 0)
        StatusLineErr("Couldn't load population from" + QuotedPath(path) + ".", code);
    else
        StatusLine("Loaded population from" + QuotedPath(path) + ".");
}

// --- Settings files and batch mode ---

// The lines of these commands go through the same queue as those of batch
// mode and of the settings-file classes, so that they keep their order in
// the log.

void Controller::OnMenuFileOutputDir(wxCommandEvent&)
{
    const wxString path = iDirSelector("Select output directory", mOutputDirectory);
    if (path.empty())
    {
        ::StatusLine("Output directory unchanged: " + mOutputDirectory);
        return;
    }
    mOutputDirectory = path;
    // A paused run goes on in its own folder; the new directory is for the
    // runs after it.
    if (mJobFolder.empty())
        mModelSettings->SetOutputDirectory(path);
    else
        mDataDirectory = path;
    ::StatusLine("Output directory set to " + path);
}

void Controller::OnMenuFileSaveSettings(wxCommandEvent&)
{
    if (!mEvoModel)
        return;
    // Without the extension Load settings (which lists *.iconf) would not
    // show the file.
    const wxString path = SavePath(
        iFileSelector("Save settings...", mOutputDirectory, wxEmptyString, "*.iconf", PROMPT_FILE_SAVE), "iconf",
        false);
    if (path.empty())
        return;
    if (SettingsFile::Save(path, mModelSettings.get(), mEvoModel.get()))
    {
        SetSettingsFileTitle(path);
        ::StatusLine("Saved settings to " + path);
    }
}

void Controller::OnMenuFileLoadSettings(wxCommandEvent&)
{
    if (!mEvoModel || !EndPausedRunFor("settings"))
        return;
    const wxString path = iFileSelector("Load settings...", mOutputDirectory, wxEmptyString, "*.iconf",
                                        PROMPT_FILE_OPEN | PROMPT_FILE_MUST_EXIST);
    if (path.empty())
        return;
    LoadIConfFile(path);
}

bool Controller::LoadIConfFile(const wxString& path)
{
    if (!mEvoModel)
        return false;
    const int oldRobotId = mModelSettings->GetRobotID();
    if (SettingsFile::Load(path, mModelSettings.get(), mEvoModel.get()) != SETTINGS_OK)
        return false;
    OnRobotLoad(oldRobotId);
    TickCurrentOptions();
    SetSettingsFileTitle(path);
    ::StatusLine("Loaded settings from " + path);
    return true;
}

void Controller::SetSettingsFileTitle(const wxString& path)
{
    SetTitle(wxString(kTitle) + " - " + wxFileName(path).GetFullName());
}

void Controller::TickCurrentOptions()
{
    NeuralNetworkFactory* factory = mEvoModel->GetNNFactory();
    if (factory)
        CheckMenu(ID_MENU_OPTIONS_NN_FIRST, NeuralNetworkFactory::GetNumTypes(),
                  ID_MENU_OPTIONS_NN + (int)factory->GetType());
    if (CommLink* link = mModelSettings->GetCommLink())
        CheckMenu(ID_MENU_OPTIONS_COMMLINK_FIRST, (int)CommLinkFactory::GetNumTypes(),
                  ID_MENU_OPTIONS_COMMLINK_FIRST + (int)CommLinkFactory::GetIndexByID(link->GetID()));
    const int robotId = mModelSettings->GetRobotID();
    CheckMenu(ID_MENU_OPTIONS_ROBOT_FIRST, (int)RobotFactory::GetNumTypes(),
              ID_MENU_OPTIONS_ROBOT_FIRST + (int)RobotFactory::GetIndexByID(robotId));
    if (Experiment* experiment = mModelSettings->GetExperiment())
        CheckMenu(ID_MENU_OPTIONS_EXPERIMENT_FIRST, (int)ExperimentFactory::GetNumTypes(robotId),
                  ID_MENU_OPTIONS_EXPERIMENT_FIRST + (int)ExperimentFactory::GetIndexByID(experiment->GetID()));
}

bool Controller::EndPausedRunFor(const wxString& change)
{
    if (!mEvoModel || !mEvoModel->IsPaused())
        return true;
    if (iMessageBox("An evolution run is paused. End it to change the " + change +
                        "? The files of the run stay as they are.",
                    "Paused run", wxYES_NO | wxICON_QUESTION) != wxYES)
    {
        // The item the user chose ticked itself: the ticks show what is in place.
        TickCurrentOptions();
        ::StatusLine("The paused run goes on; the " + change + " stays as it is.");
        return false;
    }
    EvolutionStop();
    return true;
}

void Controller::OnMenuFileLoadBatch(wxCommandEvent&)
{
    if (!mEvoModel)
        return;
    // Its first Run would resume the paused population under the batch's
    // settings and into the batch's first directory.
    if (mEvoModel->IsPaused())
    {
        ::StatusLine("Evolution is paused: stop it before loading a batch file.");
        return;
    }
    const wxString path = iFileSelector("Load batch file...", mOutputDirectory, wxEmptyString, "*.ibatch",
                                        PROMPT_FILE_OPEN | PROMPT_FILE_MUST_EXIST);
    if (path.empty())
        return;
    mBatchMode->LoadBatchFile(path);
}

void Controller::OnMenuEvolutionStopBatch(wxCommandEvent&)
{
    if (!mEvoModel)
        return;
    mBatchMode->StopBatch();
}

void Controller::SetRunOutputDirectory(const wxString& directory)
{
    mModelSettings->SetOutputDirectory(directory);
}

bool Controller::LoadSettingsFile(const wxString& path)
{
    return LoadIConfFile(path);
}

void Controller::ScheduleRun(unsigned long ms)
{
    // The loaded settings stay as they are until the run starts.
    SetMenuMode(MENU_MODE_EVOLUTION);
    mBatchStartAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    mBatchTimer.StartOnce((int)std::max<unsigned long>(1, ms));
    mTickTimer.Start(kTickMs);
    UpdateStatusBar();
}

void Controller::CancelScheduledRun()
{
    mBatchTimer.Stop();
    UpdateStatusBar();
}

void Controller::OnBatchTimer(wxTimerEvent&)
{
    mBatchTimer.Stop();
    mBatchMode->StartScheduledRun();
    UpdateStatusBar();
}

void Controller::OnTick(wxTimerEvent&)
{
    UpdateStatusBar();
}

void Controller::StartProgress()
{
    mProgressSince = std::chrono::steady_clock::now();
    mProgressDoneAtStart = mEvoModel->GetFitnessHistory().GetSize();
    mTickTimer.Start(kTickMs);
}

wxString Controller::GetProgressText() const
{
    if (mBatchMode->IsWaiting())
    {
        const double left =
            std::chrono::duration<double>(mBatchStartAt - std::chrono::steady_clock::now()).count();
        return wxString::Format("Batch: experiment %d of %d, starting in %d s",
                                (int)mBatchMode->GetExperimentNumber(), (int)mBatchMode->GetExperimentCount(),
                                (int)std::max(0.0, std::ceil(left)));
    }
    if (!mEvoModel || !mEvoModel->IsRunning() || mTesting)
        return wxString();
    // The time per generation of this stretch of the run (a resumed run
    // starts a new stretch), for the generations still to come.
    const unsigned int generation = mEvoModel->GetGenerationInProgress();
    const unsigned int total = mEvoModel->GetNumGenerations();
    const unsigned int done = (unsigned int)(mEvoModel->GetFitnessHistory().GetSize() - mProgressDoneAtStart);
    wxString text = wxString::Format("Generation %u of %u, time left ", generation, total);
    if (done == 0)
        return text + "estimating...";
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - mProgressSince).count();
    const unsigned int left = total > generation ? total - generation : 0;
    return text + FormatDuration(EstimateSecondsLeft(elapsed, done, done + left));
}

void Controller::UpdateStatusBar()
{
    const wxString text = GetProgressText();
    if (text.empty())
    {
        mTickTimer.Stop();
        if (GetStatusBar()->GetStatusText(0).StartsWith("Generation ") ||
            GetStatusBar()->GetStatusText(0).StartsWith("Batch: "))
            SetStatusText(wxEmptyString, 0);
        return;
    }
    SetStatusText(text, 0);
}

bool Controller::StartEvolution()
{
    if (!mEvoModel)
        return false;
    if (EvolutionRun())
        return true;
    // The batch moves on to its next experiment: no run is waited for.
    SetMenuMode(MENU_MODE_NORMAL);
    return false;
}

void Controller::StopEvolution()
{
    if (mEvoModel)
        EvolutionStop();
}

void Controller::EnableStopBatch(bool enable)
{
    mMenuBar->Enable(ID_MENU_EVOLUTION_STOP_BATCH, enable);
}

void Controller::RestoreOutputDirectory()
{
    mModelSettings->SetOutputDirectory(mOutputDirectory);
}

// --- Evolution ---

bool Controller::EvolutionRun()
{
    signed char code = 0;
    if (mEvoModel->IsPaused())
    {
        code = mEvoModel->Resume();
        if (code != 0)
            StatusLineErr("Couldn't resume evolution.", code);
        else
            StatusLine("Resumed evolution.");
    }
    else
    {
        code = mEvoModel->Start();
        if (code != 0)
            StatusLineErr("Couldn't launch evolution.", code);
        else
            StatusLine("Started evolution.");
    }
    if (code == 0)
    {
        ExpectEvolutionStopped();
        StartProgress();
    }
    SetMenuMode(MENU_MODE_EVOLUTION);
    return code == 0;
}

bool Controller::EnterJobFolder(const wxString& prefix, const wxString& what)
{
    // The data directory is where output goes now (File > Set data dir).
    const wxString data = mModelSettings->GetOutputDirectory();
    wxString error;
    const wxString folder = NumberedName::CreateFirstFree(data + "/" + prefix, error);
    if (folder.empty())
    {
        StatusLine("Couldn't create a folder for the " + what.Lower() + ": " + error + ".");
        return false;
    }
    mJobFolder = folder;
    mDataDirectory = data;
    mModelSettings->SetOutputDirectory(folder);
    StatusLine(what + " folder set to " + folder);
    return true;
}

void Controller::LeaveJobFolder(bool removeIfEmpty)
{
    if (mJobFolder.empty())
        return;
    if (removeIfEmpty)
    {
        wxLogNull quiet;
        wxRmdir(mJobFolder);
    }
    mJobFolder.clear();
    mModelSettings->SetOutputDirectory(mDataDirectory);
}

void Controller::OnMenuEvolutionRun(wxCommandEvent&)
{
    if (!mEvoModel)
        return;
    // Run during the pause before a batch experiment starts it at once.
    if (mBatchMode->IsWaiting())
    {
        mBatchTimer.Stop();
        mBatchMode->StartScheduledRun();
        UpdateStatusBar();
        return;
    }
    // A new run writes into a folder of its own, so that nothing of an
    // earlier run is overwritten; a resumed run goes on in its folder. A
    // batch's runs have theirs already.
    const bool newRun = !mEvoModel->IsRunning() && !mEvoModel->IsPaused() && !mBatchMode->IsActive();
    if (newRun && !EnterJobFolder("run", "Run"))
        return;
    if (!EvolutionRun() && newRun)
        LeaveJobFolder(true);
}

void Controller::OnMenuEvolutionResumeRun(wxCommandEvent&)
{
    if (!mEvoModel)
        return;
    // A paused run goes on with Run; a folder's run would replace it.
    if (mEvoModel->IsRunning() || mEvoModel->IsPaused() || mBatchMode->IsActive())
    {
        StatusLine("Couldn't resume a run from its folder while another run is going on or paused.");
        return;
    }
    const wxString data = mModelSettings->GetOutputDirectory();
    const wxString folder = iDirSelector("Choose the folder of the run to resume.", data);
    if (folder.empty())
        return;
    const int oldRobotId = mModelSettings->GetRobotID();
    const signed char result = RunResume::Prepare(folder, mModelSettings.get(), mEvoModel.get());
    // The folder's settings may be in place even when it was refused.
    OnRobotLoad(oldRobotId);
    TickCurrentOptions();
    if (result != RunResume::RESUME_READY)
    {
        mModelSettings->SetOutputDirectory(data);
        return;
    }
    SetSettingsFileTitle(folder + "/" + EvoModel::SETTINGS_FILE_NAME);
    // The run goes on in its folder, as a run does in its own; the data
    // directory is back in place when it ends.
    mJobFolder = folder;
    mDataDirectory = data;
    StatusLine("Run folder set to " + folder);
    if (!EvolutionRun())
        LeaveJobFolder(false);
}

void Controller::OnMenuEvolutionPause(wxCommandEvent&)
{
    // The airship robot posts this command too, so it may arrive in any mode;
    // a test has nothing to resume and is not paused.
    if (mEvoModel && mEvoModel->IsRunning() && !mTesting)
    {
        mEvoModel->Pause();
        StatusLine("Paused evolution.");
        UpdateStatusBar();
    }
    else
        StatusLine("Couldn't pause evolution. (Resume with 'Start')");
}

void Controller::EvolutionStop()
{
    if (mEvoModel->IsRunning() || mEvoModel->IsPaused())
    {
        // Stop of a paused run posts the end notice itself.
        const bool paused = mEvoModel->IsPaused();
        SetMenuMode(MENU_MODE_WAIT);
        const signed char code = mEvoModel->Stop();
        if (code != 0)
            StatusLineErr("Couldn't stop evolution.", code);
        else if (paused)
            ExpectEvolutionStopped();
    }
    else
    {
        StatusLine("Evolution isn't running or paused.");
        // After a failed start the window waits in evolution mode for a job
        // that never began: Stop brings it back (but not while a batch
        // waits to start its next experiment).
        if (mMenuMode == MENU_MODE_EVOLUTION && mPendingEvolutionStops == 0 && !mBatchMode->IsWaiting())
            SetMenuMode(MENU_MODE_NORMAL);
    }
}

void Controller::OnMenuEvolutionStop(wxCommandEvent&)
{
    if (!mEvoModel)
        return;
    EvolutionStop();
}

bool Controller::CanStartTest()
{
    // A second job would replace the running one's objects, and a paused run
    // would keep the test's thread from ever being released.
    if (mEvoModel->IsRunning() || mEvoModel->IsPaused() || mBatchMode->IsActive())
    {
        StatusLineErr("Error while starting test.", -1);
        return false;
    }
    return true;
}

void Controller::OnMenuEvolutionTestPop(wxCommandEvent&)
{
    if (!mEvoModel || !CanStartTest())
        return;
    wxString path =
        iFileSelector("Load population...", wxEmptyString, wxEmptyString, "*.pop", PROMPT_FILE_OPEN | PROMPT_FILE_MUST_EXIST);
    if (path.empty())
        return;
    // Every test writes into a folder of its own, as runs do.
    if (!EnterJobFolder("test", "Test"))
        return;
    const signed char code = mEvoModel->TestPopulation(path);
    if (code != 0)
    {
        LeaveJobFolder(true);
        StatusLineErr("Error while testing population from" + QuotedPath(path) + ".", code);
        return;
    }
    ExpectEvolutionStopped();
    mTesting = true;
    // The test's worker uses the robot, the experiment and the factory: the
    // menus that replace them stay closed until it ends, as for a run.
    SetMenuMode(MENU_MODE_EVOLUTION);
}

void Controller::OnMenuEvolutionTestInd(wxCommandEvent&)
{
    if (!mEvoModel || !CanStartTest())
        return;
    const wxString path =
        iFileSelector("Load individual...", mOutputDirectory, wxEmptyString, "*.ind", PROMPT_FILE_OPEN | PROMPT_FILE_MUST_EXIST);
    if (path.empty())
        return;
    Individual* individual = Individual::LoadFromDisk(path, mEvoModel->GetNNFactory()->GetGenomeLength());
    if (!individual)
    {
        StatusLine("Couldn't load individual from" + QuotedPath(path) + ".");
        return;
    }
    StatusLine("Loaded individual from" + QuotedPath(path) + ".");
    if (!EnterJobFolder("test", "Test"))
    {
        delete individual;
        return;
    }
    const signed char code = mEvoModel->TestIndividual(individual);
    if (code != 0)
    {
        LeaveJobFolder(true);
        StatusLineErr("Error while starting test.", code);
        return;
    }
    ExpectEvolutionStopped();
    mTesting = true;
    SetMenuMode(MENU_MODE_EVOLUTION);
}

void Controller::OnMenuEvolutionSettings(wxCommandEvent&)
{
    if (!mEvoModel)
        return;
    // Made for this one use and destroyed when the handler returns.
    EvoSettingsDialog dialog(this, mEvoModel.get());
    if (dialog.ShowModal() == wxID_OK)
        StatusLine("New evolution settings have been set.");
    else
        StatusLine("Evolution settings unchanged.");
}

// --- Observe ---

void Controller::OnMenuObserveView(wxCommandEvent&)
{
    mShowView = mMenuBar->IsChecked(ID_MENU_OBSERVE_VIEW);
    if (mShowView)
    {
        StatusLine("Enabled view.");
        CreateEvoView();
        if (mManualModel)
            CreateManualView();
    }
    else
    {
        StatusLine("Disabled view.");
        DestroyEvoView();
        DestroyManualView();
    }
    Layout();
}

void Controller::OnMenuObserveSensor(wxCommandEvent&)
{
    if (mMenuBar->IsChecked(ID_MENU_OBSERVE_SENSOR))
    {
        const wxString path = SavePath(iFileSelector("Log robot data to...", mOutputDirectory, "robot.log", "*.log",
                                                     PROMPT_FILE_SAVE | PROMPT_FILE_OVERWRITE),
                                       "log", true);
        if (path.empty())
        {
            mMenuBar->Check(ID_MENU_OBSERVE_SENSOR, false);
            return;
        }
        mModelSettings->SetObserveRobot(true, path);
        StatusLine("Logging robot data to " + path);
    }
    else
    {
        mModelSettings->SetObserveRobot(false, wxEmptyString);
    }
}

void Controller::OnMenuObserveExperiment(wxCommandEvent&)
{
    if (mMenuBar->IsChecked(ID_MENU_OBSERVE_EXPERIMENT))
    {
        const wxString path = SavePath(iFileSelector("Log experiment data to...", mOutputDirectory,
                                                     "experiment.log", "*.log",
                                                     PROMPT_FILE_SAVE | PROMPT_FILE_OVERWRITE),
                                       "log", true);
        if (path.empty())
        {
            mMenuBar->Check(ID_MENU_OBSERVE_EXPERIMENT, false);
            return;
        }
        mModelSettings->SetObserveExperiment(true, path);
        StatusLine("Logging experiment data to " + path);
    }
    else
    {
        mModelSettings->SetObserveExperiment(false, wxEmptyString);
    }
}

// --- Options ---

void Controller::OnMenuOptionsRobot(wxCommandEvent& event)
{
    if (!mEvoModel || !EndPausedRunFor("robot"))
        return;
    const int oldRobotId = mModelSettings->GetRobotID();
    const int robotId = RobotFactory::GetIDByIndex((unsigned int)(event.GetId() - ID_MENU_OPTIONS_ROBOT_FIRST));
    StatusLine("Robot " + RobotFactory::GetDesc(robotId) + " selected.");
    const bool replaced = mModelSettings->SetRobotByID(robotId);
    // The tick follows the robot actually in place.
    const int current = ID_MENU_OPTIONS_ROBOT_FIRST + (int)RobotFactory::GetIndexByID(mModelSettings->GetRobotID());
    CheckMenu(ID_MENU_OPTIONS_ROBOT_FIRST, (int)RobotFactory::GetNumTypes(), replaced ? event.GetId() : current);
    if (replaced)
        OnRobotChange(oldRobotId);
}

void Controller::OnMenuOptionsCommLink(wxCommandEvent& event)
{
    if (!EndPausedRunFor("link"))
        return;
    const int id = CommLinkFactory::GetIDByIndex((unsigned int)(event.GetId() - ID_MENU_OPTIONS_COMMLINK_FIRST));
    StatusLine("CommLink " + CommLinkFactory::GetDesc(id) + " selected.");
    const bool replaced = mModelSettings->SetCommLinkByID(id);
    if (replaced)
    {
        CheckMenu(ID_MENU_OPTIONS_COMMLINK_FIRST, (int)CommLinkFactory::GetNumTypes(), event.GetId());
    }
    else
    {
        // The item the user chose toggled itself; only the link in place stays ticked.
        CommLink* link = mModelSettings->GetCommLink();
        const int current = link ? ID_MENU_OPTIONS_COMMLINK_FIRST + (int)CommLinkFactory::GetIndexByID(link->GetID()) : 0;
        CheckMenu(ID_MENU_OPTIONS_COMMLINK_FIRST, (int)CommLinkFactory::GetNumTypes(), current);
    }
}

void Controller::OnMenuOptionsExperiment(wxCommandEvent& event)
{
    if (!mEvoModel || !EndPausedRunFor("experiment"))
        return;
    const unsigned int subIndex = (unsigned int)(event.GetId() - ID_MENU_OPTIONS_EXPERIMENT_FIRST);
    const int robotId = mModelSettings->GetRobotID();
    const bool replaced = mModelSettings->SetExperimentByIndex(subIndex);
    mEvoModel->OnGenomeLengthChanged();
    if (replaced)
        StatusLine("Experiment " + ExperimentFactory::GetIndexedDesc(subIndex, robotId) + " selected.");
    Experiment* experiment = mModelSettings->GetExperiment();
    const int current =
        experiment ? ID_MENU_OPTIONS_EXPERIMENT_FIRST + (int)ExperimentFactory::GetIndexByID(experiment->GetID()) : 0;
    CheckMenu(ID_MENU_OPTIONS_EXPERIMENT_FIRST, (int)ExperimentFactory::GetNumTypes(robotId),
              replaced ? event.GetId() : current);
}

void Controller::OnMenuOptionsNeuralNetwork(wxCommandEvent& event)
{
    if (!mEvoModel || !EndPausedRunFor("neural network"))
        return;
    const int type = event.GetId() - ID_MENU_OPTIONS_NN;
    StatusLine("Selected " + NetworkName(type) + " neural network factory.");
    mEvoModel->SetNNFactoryByType((NeuralNetworkType)type);
    // A kind that is not available keeps the current factory: the tick shows
    // the factory in place.
    NeuralNetworkFactory* factory = mEvoModel->GetNNFactory();
    const int current = factory ? ID_MENU_OPTIONS_NN + (int)factory->GetType() : event.GetId();
    CheckMenu(ID_MENU_OPTIONS_NN_FIRST, NeuralNetworkFactory::GetNumTypes(), current);
}

void Controller::OnMenuOptionsEncoding(wxCommandEvent&)
{
    if (!mEvoModel || !EndPausedRunFor("genome encoding"))
        return;
    mEvoModel->ConfigGenomeEncoding();
    StatusLine("Configured genome encoding.");
}

void Controller::OnMenuOptionsServer(wxCommandEvent& event)
{
    if (event.GetId() == ID_MENU_OPTIONS_SERVER_CONTROL)
        StatusLine("Server mode remote control selected.");
    else
        StatusLine("Server mode remote evolution selected.");
    ServerModel::SetMode(event.GetId() == ID_MENU_OPTIONS_SERVER_CONTROL ? SERVER_CONTROL : SERVER_EVOLUTION);
    CheckMenu(ID_MENU_OPTIONS_SERVER_FIRST, 2, event.GetId());
}

void Controller::OnMenuOptionsServerOtherHosts(wxCommandEvent&)
{
    const bool allow = mMenuBar->IsChecked(ID_MENU_OPTIONS_SERVER_OTHER_HOSTS);
    ServerModel::SetAllowOtherHosts(allow);
    StatusLine(allow ? "The server lets other hosts connect (from its next start)."
                     : "The server lets only this machine connect (from its next start).");
}

// --- Control ---

void Controller::ShutDownManualAndServer()
{
    if (mManualModel)
    {
        DestroyManualView();
        mManualModel->Stop();
        mManualModel.reset();
    }
    mServerModel.reset();
}

void Controller::CreateManualView()
{
    if (mManualView || !mManualModel)
        return;
    mManualView = new ManualView(this, mManualModel.get());
    mManualView->SetConstraints(GetViewConstraints());
    mManualModel->AddObserver(mManualView);
    if (mEvoView)
    {
        mEvoView->SetViewEnabled(false);
        mEvoView->Hide();
    }
    if (IsShown())
        Layout();
}

void Controller::DestroyManualView()
{
    if (!mManualView)
        return;
    // Once removed, the worker posts nothing more to the view; what it
    // posted before is handled first.
    if (mManualModel)
        mManualModel->DeleteObserver(mManualView);
    ManualView* view = mManualView;
    mManualView = nullptr;
    if (!mClosing)
        iYield();
    view->Destroy();
    if (mEvoView)
    {
        mEvoView->SetViewEnabled(true);
        mEvoView->Show();
    }
}

void Controller::OnCharHook(wxKeyEvent& event)
{
    if (mManualModel && mManualModel->UsesFallbackJoystick() && mKeyboardJoystick.OnKey(event.GetKeyCode()))
        return;
    event.Skip();
}

void Controller::OnMenuControlManualStart(wxCommandEvent&)
{
    if (mManualModel)
    {
        StatusLine("Manual control already running.");
        return;
    }
    if (mServerModel)
    {
        StatusLine("Server is running, can't start manual control.");
        return;
    }
    // The run's worker uses the robot: the two never drive it together.
    if (JobInProgress())
    {
        StatusLine("Evolution is running, can't start manual control.");
        return;
    }
    mManualModel = std::make_unique<ManualModel>(mModelSettings.get());
    if (mJoystickMaker)
        mManualModel->SetJoystickMaker(mJoystickMaker);
    mKeyboardJoystick.Reset();
    mManualModel->SetFallbackJoystick(&mKeyboardJoystick);
    const signed char code = mManualModel->Start();
    if (code != 0)
    {
        if (mManualModel->WasCancelled())
            StatusLine("Manual control not started.");
        else
            StatusLineErr("Couldn't start manual control!", code);
        mManualModel.reset();
        return;
    }
    SetMenuMode(MENU_MODE_MANUAL);
    if (mShowView)
        CreateManualView();
}

void Controller::OnMenuControlManualStop(wxCommandEvent&)
{
    if (!mManualModel)
    {
        StatusLine("Manual control isn't running.");
        return;
    }
    SetMenuMode(MENU_MODE_WAIT);
    mManualModel->Stop();
}

void Controller::OnManualStopped(wxCommandEvent&)
{
    // After closing has released the model there is nothing to clean up.
    if (!mManualModel)
        return;
    DestroyManualView();
    mManualModel.reset();
    SetMenuMode(MENU_MODE_NORMAL);
    StatusLine("Manual control stopped.");
    if (IsShown())
        Layout();
}

void Controller::OnMenuControlServerStart(wxCommandEvent&)
{
    if (mServerModel)
    {
        StatusLine("Server already running.");
        return;
    }
    if (mManualModel)
    {
        StatusLine("Manual control is running, can't start server.");
        return;
    }
    // A run (or a paused one) owns the link; the server would use it from
    // another thread at the same time.
    if (JobInProgress())
    {
        StatusLine("Evolution is running, can't start server.");
        return;
    }
    mServerModel = std::make_unique<ServerModel>(mModelSettings.get());
    mServerModel->SetPort(mServerPort);
    const signed char code = mServerModel->Start();
    if (code != 0)
    {
        StatusLineErr("Couldn't launch server.", code);
        mServerModel.reset();
        return;
    }
    StatusLine("Server thread started.");
    SetMenuMode(MENU_MODE_SERVER);
}

void Controller::OnMenuControlServerStop(wxCommandEvent&)
{
    if (!mServerModel)
    {
        StatusLine("Server isn't running.");
        return;
    }
    SetMenuMode(MENU_MODE_WAIT);
    mServerModel.reset();
    StatusLine("Stopped server.");
    SetMenuMode(MENU_MODE_NORMAL);
}
