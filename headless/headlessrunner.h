#ifndef MORAVEL_HEADLESSRUNNER_H
#define MORAVEL_HEADLESSRUNNER_H

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "app/batchmode.h"
#include "app/ibatchhost.h"
#include "headless/consoleprompt.h"
#include "headless/consolestatussink.h"
#include "headless/consolewriter.h"
#include "headless/runplots.h"
#include "headless/runprogress.h"

class EvoModel;
class IPrompt;
class IStatusSink;
class ModelSettings;

// Runs evolutions without a window: a batch file exactly as the window's
// batch mode does (same output directories, batch log and run files), or a
// single settings file. Status lines and the questions asked (with the
// answers they get when nobody is there) go to the console, with one progress
// line per generation.
//
// The runner is the handler of the events the evolution driver posts (it is
// the "controller" of its model settings); RunBatch and RunSettings handle
// them until the work is done. All calls on the thread that created the
// runner, except RequestStop.
class HeadlessRunner : public wxEvtHandler, public IBatchHost
{
public:
    // Exit statuses of RunBatch and RunSettings.
    enum
    {
        EXIT_ALL_DONE = 0,     // every experiment ran to its end
        EXIT_FAILED = 1,       // an experiment ended with a fatal error or did not start
        EXIT_BAD_INPUT = 2,    // the batch or settings file cannot be read
        EXIT_INTERRUPTED = 130 // stopped on request (Ctrl-C)
    };

    // Writes to `out` (borrowed, normally standard output). Installs its
    // status sink and prompt for its lifetime, registers the program's
    // components and creates the models.
    explicit HeadlessRunner(std::FILE* out);
    ~HeadlessRunner() override;
    HeadlessRunner(const HeadlessRunner&) = delete;
    HeadlessRunner& operator=(const HeadlessRunner&) = delete;

    // Runs the batch with `pauseMs` before each experiment; returns when the
    // batch has ended.
    int RunBatch(const wxString& batchPath, unsigned long pauseMs = BatchMode::DEFAULT_PAUSE_MS);
    // Runs line `index` (from 0) of the batch alone, as one task of a batch
    // spread over several processes (see BatchMode::LoadBatchTask).
    int RunTask(const wxString& batchPath, size_t index, unsigned long pauseMs = 0);
    // Runs one settings file into `outputDirectory` (created when missing),
    // or, when it is empty, into the settings path with the first free
    // number appended, as a batch would.
    int RunSettings(const wxString& settingsPath, const wxString& outputDirectory);
    // Continues the interrupted or failed run in `runDirectory` (see
    // RunResume): EXIT_BAD_INPUT when the folder holds no run to continue,
    // EXIT_ALL_DONE at once when the run had already finished.
    int ResumeRun(const wxString& runDirectory);
    // Loads the settings file and serves its link to remote clients (the
    // TCP/IP link of another instance) on `port` until a stop is requested;
    // only this machine may connect unless `allowOtherHosts`. 0 once
    // stopped; EXIT_FAILED when it cannot listen.
    int Serve(const wxString& settingsPath, unsigned short port, bool allowOtherHosts);

    // Asks the running work to stop: the running evolution ends cleanly and
    // nothing further starts. Safe from a signal handler and any thread.
    void RequestStop() { mStopRequested.store(true); }

    // Every settings file loaded from now on reaches its robot through
    // `port` instead of the port it names (see SetLinkPort); empty keeps it.
    void SetLinkPortOverride(const wxString& port) { mLinkPort = port; }

    // Leaves out the plain status lines (the errors, questions, progress
    // and summary lines stay).
    void SetQuiet(bool quiet) { mSink.SetQuiet(quiet); }

    ModelSettings* GetModelSettings() const { return mModelSettings.get(); }
    EvoModel* GetEvoModel() const { return mEvoModel.get(); }
    ConsoleWriter& GetWriter() { return mWriter; }

    // --- IBatchHost ---
    void SetRunOutputDirectory(const wxString& directory) override;
    bool LoadSettingsFile(const wxString& path) override;
    void ScheduleRun(unsigned long ms) override;
    void CancelScheduledRun() override;
    bool StartEvolution() override;
    void StopEvolution() override;
    void EnableStopBatch(bool enable) override;
    void RestoreOutputDirectory() override;

private:
    void OnEvolutionStopped(wxCommandEvent& event);
    // Handles the posted events until no run is going or scheduled, starts
    // a scheduled batch run when its pause is over, and passes a stop
    // request on.
    void WaitForRuns();
    // Takes a pending stop request once; true when there was one.
    bool TakeStopRequest();
    void WriteSummaryLine(const wxString& settingsPath, const wxString& directory, const wxString& result);
    // Starts the run prepared for `directory`, waits for its end, writes its
    // summary line and returns the exit status.
    int RunToEnd(const wxString& settingsPath, const wxString& directory);
    // One summary line per line of the batch; the exit status they make.
    int SummariseBatch();
    bool RunFailed(const wxString& directory) const;

    ConsoleWriter mWriter;
    ConsoleStatusSink mSink;
    ConsolePrompt mPrompt;
    RunProgress mProgress;
    RunPlots mPlots;
    IStatusSink* mPreviousSink;
    IPrompt* mPreviousPrompt;

    std::unique_ptr<ModelSettings> mModelSettings;
    std::unique_ptr<EvoModel> mEvoModel;
    std::unique_ptr<BatchMode> mBatch;
    // Where output goes outside a batch (the working directory + "/data").
    wxString mDefaultOutputDirectory;
    wxString mLinkPort;

    std::atomic<bool> mStopRequested;
    bool mInterrupted;
    // A run has started and its end notice is still to come.
    bool mRunning;
    // A batch run waits for the end of its pause.
    bool mScheduled;
    std::chrono::steady_clock::time_point mScheduledAt;
    wxString mRunDirectory;
    // The settings file loaded last (the one a starting run evolves).
    wxString mSettingsPath;
    unsigned int mFatalCountAtStart;
    // Output directories of the runs that ended with a fatal error.
    std::vector<wxString> mFailedRuns;
    // Output directory of the run a stop request ended.
    wxString mStoppedRun;
};

#endif
