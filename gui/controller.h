#ifndef MORAVEL_CONTROLLER_H
#define MORAVEL_CONTROLLER_H

#include <chrono>
#include <memory>
#include <vector>

#include <wx/frame.h>
#include <wx/string.h>
#include <wx/timer.h>

#include "app/ibatchhost.h"
#include "app/keyboardjoystick.h"
#include "app/manualmodel.h"
#include "app/menuids.h"
#include "gui/menumode.h"

class BatchMode;
class EvoModel;
class EvoView;
class GuiServices;
class IPrompt;
class ManualView;
class ModelSettings;
class ServerModel;
class wxCloseEvent;
class wxCommandEvent;
class wxIdleEvent;
class wxKeyEvent;
class wxLayoutConstraints;
class wxMenu;
class wxMenuBar;
class wxTextCtrl;
class wxTimerEvent;

// The main window: menu bar, status log and (above the log) the views. Every
// user command arrives here as a menu command; worker threads talk to it only
// through posted command events (status lines, end-of-job notices).
//
// As the host of batch mode it loads each listed settings file, starts its
// run and tells the batch when the run has ended.
class Controller : public wxFrame, public IBatchHost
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

    // The status log keeps the latest lines only, so that a long fast run
    // does not make the log control grow (and slow down) without end.
    static constexpr int MAX_LOG_LINES = 20000;
    // Lines that arrive faster than a person can read (more than this many
    // between two updates of the log control) are thinned out: the detail
    // lines of the individuals' evaluations (see IsDetailLine) beyond this
    // budget are folded into "(N status lines not shown)"; every other line
    // (errors, fatal errors, the per-generation summaries, the start, pause,
    // resume, stop and end of a run) is always shown.
    static constexpr int MAX_LOG_BATCH_LINES = 500;
    // Whether a worker's status line reports a detail of an individual's
    // evaluation ("Individual 3", "-- Epoch 1", "- Fitness: 0.5", ...).
    static bool IsDetailLine(const wxString& text);
    // Observe > Detailed status log: while off, the detail lines are left
    // out of the log.
    bool GetDetailedLog() const { return mDetailedLog; }

    // The question asked before closing while a job runs (or a run is
    // paused, or a batch waits for its next experiment).
    static const char* const CLOSE_QUESTION;
    // The text of the status bar's first field during a run:
    // "Generation g of N, time left ...".
    wxString GetProgressText() const;

    // The status log, GUI thread only. Other threads use the free functions of
    // the same names, which post the line to this window.
    void StatusLine(const wxString& text);
    void StatusLineErr(const wxString& text, signed char error);

    // Fresh layout constraints (owned by the caller, normally handed to
    // SetConstraints) that make a view fill the area above the status log.
    wxLayoutConstraints* GetViewConstraints();

    const wxString& GetOutputDirectory() const { return mOutputDirectory; }

    // The models and the view the window owns (the view is null while views
    // are switched off; the evolution model is null once closing began).
    ModelSettings* GetModelSettings() const { return mModelSettings.get(); }
    EvoModel* GetEvoModel() const { return mEvoModel.get(); }
    EvoView* GetEvoView() const { return mEvoView; }
    // Manual control and the server, while they run (else null).
    ManualModel* GetManualModel() const { return mManualModel.get(); }
    ManualView* GetManualView() const { return mManualView; }
    ServerModel* GetServerModel() const { return mServerModel.get(); }
    // The keyboard that steers the robot when no joystick is found.
    KeyboardJoystick& GetKeyboardJoystick() { return mKeyboardJoystick; }
    // The joystick reader manual control makes (the machine's joystick 0
    // unless set, as tests do).
    void SetJoystickMaker(ManualModel::JoystickMaker maker) { mJoystickMaker = std::move(maker); }
    // The port the server listens on (3500 unless set, as tests do).
    void SetServerPort(unsigned short port) { mServerPort = port; }

    // Rebuilds the experiment submenu for the current robot after the robot
    // `oldRobotId` was replaced by loading settings: ticks the first
    // experiment and repaints the view; selects no experiment itself.
    void OnRobotLoad(int oldRobotId);

    // Used by InstallGuiServices.
    void SetGuiServices(std::unique_ptr<GuiServices> services);

    // Loads a settings file into the models and ticks the Options menus to
    // match; false (nothing changed, with a status line) when it cannot be
    // loaded.
    bool LoadIConfFile(const wxString& path);

    // Batch mode (File > Load batch file); never null while the window exists.
    BatchMode* GetBatchMode() const { return mBatchMode.get(); }

    // --- IBatchHost: what batch mode does through the window ---
    void SetRunOutputDirectory(const wxString& directory) override;
    bool LoadSettingsFile(const wxString& path) override;
    // The pause is a timer: the window answers meanwhile, and the status
    // bar counts down "Batch: experiment k of n, starting in 5 s".
    void ScheduleRun(unsigned long ms) override;
    void CancelScheduledRun() override;
    bool StartEvolution() override;
    void StopEvolution() override;
    void EnableStopBatch(bool enable) override;
    void RestoreOutputDirectory() override;

private:
    void InitMenuBar();
    // Removes every item of the experiment submenu and appends one check item
    // per experiment of the current robot, the first one ticked.
    void RebuildExperimentMenu();
    // After the robot `oldRobotId` was replaced from the menu: the experiment
    // submenu for the new robot and its first experiment.
    void OnRobotChange(int oldRobotId);
    // Creates the evolution view, hands it to the model and places it.
    void CreateEvoView();
    // Takes the view from the model and destroys it.
    void DestroyEvoView();
    // Queued status-log text goes into the log control.
    void FlushStatusLog();
    void QueueStatusText(const wxString& line, bool detail = false);
    // The queued lines as they go into the log, detail lines beyond the
    // budget folded; `lines` gets their number.
    wxString FoldPendingLines(int& lines) const;
    // Whether the log shows its last line (the user has not scrolled up).
    bool LogShowsEnd() const;

    // The job about to start from the Evolution menu gets its own folder
    // `prefix`N in the data directory (the first free number); false (with a
    // status line) when none can be created. `what` names the job in the
    // status line ("Run", "Test").
    bool EnterJobFolder(const wxString& prefix, const wxString& what);
    // The job has ended: later output goes into the data directory again.
    // `removeIfEmpty` drops the folder of a job that never started.
    void LeaveJobFolder(bool removeIfEmpty = false);
    // A job runs, a run is paused or a batch waits for its next experiment.
    bool JobInProgress() const;
    // Before a change that would replace what a paused run uses: asks
    // whether to end the paused run (true once it is ended, or when nothing
    // is paused); false when the user keeps it (the change is cancelled).
    bool EndPausedRunFor(const wxString& change);
    // The ticks of the Options submenus follow the objects in place.
    void TickCurrentOptions();
    void SetSettingsFileTitle(const wxString& path);
    void OnBatchTimer(wxTimerEvent& event);
    void OnTick(wxTimerEvent& event);
    // Starts the progress estimate of a run (started or resumed now).
    void StartProgress();
    // The batch countdown or the run's progress in the first field.
    void UpdateStatusBar();
    void OnMenuObserveDetailedLog(wxCommandEvent& event);
    // Manual control's view: created over the evolution view (which is
    // disabled and hidden meanwhile) and destroyed again.
    void CreateManualView();
    void DestroyManualView();
    // The arrow keys steer the robot when manual control has no joystick.
    void OnCharHook(wxKeyEvent& event);
    void OnManualStopped(wxCommandEvent& event);
    void OnMenuControlManualStart(wxCommandEvent& event);
    void OnMenuControlManualStop(wxCommandEvent& event);
    void OnMenuControlServerStart(wxCommandEvent& event);
    void OnMenuControlServerStop(wxCommandEvent& event);
    void OnMenuOptionsServerOtherHosts(wxCommandEvent& event);
    // Stops and deletes manual control and the server (closing the window).
    void ShutDownManualAndServer();

    void OnClose(wxCloseEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnStatusLine(wxCommandEvent& event);
    void OnStatusLineErr(wxCommandEvent& event);
    void OnEvolutionStopped(wxCommandEvent& event);
    void OnMenuFileNewPop(wxCommandEvent& event);
    void OnMenuFileLoadPop(wxCommandEvent& event);
    void OnMenuFileExit(wxCommandEvent& event);
    void OnMenuFileOutputDir(wxCommandEvent& event);
    void OnMenuFileLoadSettings(wxCommandEvent& event);
    void OnMenuFileSaveSettings(wxCommandEvent& event);
    void OnMenuFileLoadBatch(wxCommandEvent& event);
    void OnMenuEvolutionStopBatch(wxCommandEvent& event);
    void OnMenuEvolutionRun(wxCommandEvent& event);
    void OnMenuEvolutionPause(wxCommandEvent& event);
    void OnMenuEvolutionStop(wxCommandEvent& event);
    void OnMenuEvolutionTestPop(wxCommandEvent& event);
    // Asks for a run folder and continues its run (RunResume).
    void OnMenuEvolutionResumeRun(wxCommandEvent& event);
    void OnMenuEvolutionTestInd(wxCommandEvent& event);
    void OnMenuEvolutionSettings(wxCommandEvent& event);
    void OnMenuObserveView(wxCommandEvent& event);
    void OnMenuObserveSensor(wxCommandEvent& event);
    void OnMenuObserveExperiment(wxCommandEvent& event);
    void OnMenuObserveClearLog(wxCommandEvent& event);
    void OnMenuObserveSaveLogAs(wxCommandEvent& event);
    void OnMenuHelpHelp(wxCommandEvent& event);
    void OnMenuHelpAbout(wxCommandEvent& event);
    void OnMenuOptionsRobot(wxCommandEvent& event);
    void OnMenuOptionsCommLink(wxCommandEvent& event);
    void OnMenuOptionsExperiment(wxCommandEvent& event);
    void OnMenuOptionsNeuralNetwork(wxCommandEvent& event);
    void OnMenuOptionsEncoding(wxCommandEvent& event);
    void OnMenuOptionsServer(wxCommandEvent& event);

    // Evolution > Run (true when a run started or resumed) and Stop.
    bool EvolutionRun();
    void EvolutionStop();
    // Whether a test may start now (nothing runs or is paused); otherwise
    // writes why not.
    bool CanStartTest();
    // Bookkeeping of the jobs whose end notice is still to come.
    void ExpectEvolutionStopped();

    wxMenuBar* mMenuBar;
    wxMenu* mExperimentMenu;
    MenuMode mMenuMode;
    wxTextCtrl* mLogWindow;
    bool mShowView;
    std::unique_ptr<ModelSettings> mModelSettings;
    std::unique_ptr<ManualModel> mManualModel;
    // A child window; null while manual control does not run or views are off.
    ManualView* mManualView;
    std::unique_ptr<EvoModel> mEvoModel;
    // A child window: wx destroys it with the frame; null while views are off.
    EvoView* mEvoView;
    std::unique_ptr<ServerModel> mServerModel;
    KeyboardJoystick mKeyboardJoystick;
    ManualModel::JoystickMaker mJoystickMaker;
    unsigned short mServerPort;
    wxString mOutputDirectory;
    // The batch list and the batch log, kept by batch mode rather than by the
    // window, so that the headless runner runs batches the same way.
    std::unique_ptr<BatchMode> mBatchMode;
    // The pause before a batch experiment, and the status bar's ticks
    // (the countdown of that pause, the progress of a run).
    wxTimer mBatchTimer;
    wxTimer mTickTimer;
    std::chrono::steady_clock::time_point mBatchStartAt;
    // The folder in the data directory that the running or paused job
    // (started from the Evolution menu) writes into; empty otherwise.
    wxString mJobFolder;
    // The data directory the job folder was made in, for afterwards.
    wxString mDataDirectory;
    // Where the progress estimate of the running segment of a run starts.
    std::chrono::steady_clock::time_point mProgressSince;
    size_t mProgressDoneAtStart;

    // True once a close has begun: a second close only waits for the first.
    bool mClosing;
    // Every job the evolution model starts ends with one ID_EVOLUTION_STOPPED
    // (a paused run too, and Stop of a paused run posts one more). A notice
    // that arrives while a later job's notice is still due belongs to a job
    // that has already been replaced (a pause followed at once by Run) and
    // must not clean up the job that runs now.
    int mPendingEvolutionStops;
    // A population or individual test is running (Pause does not apply).
    bool mTesting;
    // Status lines from workers are gathered here and written to the log
    // control in batches, so that a fast run cannot keep the window busy
    // with one text insertion per line.
    struct PendingLine
    {
        wxString text; // with its line feed
        bool detail;
    };
    std::vector<PendingLine> mPendingLog;
    long long mPendingLogSince;
    bool mDetailedLog;
    // Lines in the log control.
    int mLogLines;
    std::unique_ptr<GuiServices> mGuiServices;

    wxDECLARE_EVENT_TABLE();
};

#endif
