/*
 * Runs evolutions without a window: a batch, one task of a batch, a single settings file or a
 * resumed run; it can also serve a link instead. The runs share WaitForRuns, a loop on the calling
 * thread that takes stop requests, starts scheduled runs and handles the end notices posted by
 * workers. StartEvolution sets mRunning and OnEvolutionStopped clears it, and the loop lasts while
 * a run is active or scheduled. In a batch, BatchMode decides what comes next and calls back
 * through the host methods at the end. Failed and stopped runs are remembered by output directory,
 * from which the summaries and exit codes are made.
 */
#include "headless/headlessrunner.h"

#include <algorithm>
#include <chrono>
#include <string>

#include <wx/app.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "app/evomodel.h"
#include "app/linkport.h"
#include "app/menuids.h"
#include "app/modelsettings.h"
#include "app/register.h"
#include "app/runresume.h"
#include "app/servermodel.h"
#include "app/settingsfile.h"
#include "utils/filenames.h"
#include "utils/filewriter.h"
#include "utils/prompt.h"
#include "utils/statusline.h"

namespace
{
// How often the runner looks for posted events and stop requests.
const unsigned long kPollMs = 10;
// Queued status lines wait at most this long for the console.
const long kConsoleLatencyMs = 250;

// BATCH_STARTED reads as "finished" here, because the outcome only says that the run began.
// SummariseBatch replaces the text when the run failed or was stopped.
wxString OutcomeText(BatchOutcome outcome)
{
    switch (outcome)
    {
    case BATCH_MISSING:
        return "not run, the file does not exist";
    case BATCH_BAD_NAME:
        return "not run, the line holds a control character";
    case BATCH_NO_DIRECTORY:
        return "not run, the output directory could not be created";
    case BATCH_NOT_LOADED:
        return "not run, the settings could not be loaded";
    case BATCH_NOT_STARTED:
        return "not run, the evolution did not start";
    case BATCH_CANCELLED:
        return "not run, the batch was stopped";
    case BATCH_STARTED:
    default:
        return "finished";
    }
}
}

HeadlessRunner::HeadlessRunner(std::FILE* out)
    : mWriter(out),
      mSink(&mWriter),
      mPrompt(&mWriter),
      mProgress(&mWriter),
      mPreviousSink(nullptr),
      mPreviousPrompt(nullptr),
      mStopRequested(false),
      mInterrupted(false),
      mRunning(false),
      mScheduled(false),
      mFatalCountAtStart(0)
{
    static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets the stop request");
    // Installed before the registration and the models below, so that whatever those report
    // already reaches this console.
    mPreviousSink = SetStatusSink(&mSink);
    mPreviousPrompt = SetPrompt(&mPrompt);
    Bind(wxEVT_MENU, &HeadlessRunner::OnEvolutionStopped, this, ID_EVOLUTION_STOPPED);

    Register::RegisterAll();
    // Started in /home/u, this gives /home/u/data. RestoreOutputDirectory returns to this value,
    // so a later change of the working directory does not move it.
    mDefaultOutputDirectory = wxGetCwd() + "/data";
    mModelSettings = std::make_unique<ModelSettings>(this, mDefaultOutputDirectory);
    mEvoModel = std::make_unique<EvoModel>(mModelSettings.get());
}

HeadlessRunner::~HeadlessRunner()
{
    // A worker must not outlive the objects it uses.
    if (mEvoModel)
    {
        PromptCancelScope cancelQuestions;
        mEvoModel->Stop();
        mEvoModel.reset();
    }
    // The settings go after the model and the batch, since the model was given a raw pointer to
    // them. The previous prompt and sink return last: lines posted during shutdown still reach the
    // console, and no global pointer is left to members about to be destroyed.
    mBatch.reset();
    mModelSettings.reset();
    SetPrompt(mPreviousPrompt);
    SetStatusSink(mPreviousSink);
    mWriter.Flush();
}

// --- the work ---

int HeadlessRunner::RunBatch(const wxString& batchPath, unsigned long pauseMs)
{
    // Tested beforehand because LoadBatchFile's result is not used here. The wxLogNull keeps
    // wxWidgets from logging its own message about the file.
    bool readable = false;
    {
        wxLogNull quiet;
        readable = wxFileExists(batchPath) && wxFile::Access(batchPath, wxFile::read);
    }
    mBatch = std::make_unique<BatchMode>(this, pauseMs);
    mFailedRuns.clear();
    mStoppedRun.clear();
    mPlots.BeginBatch(batchPath);
    // Reported and ended by the batch itself when the file cannot be read.
    mBatch->LoadBatchFile(batchPath);
    WaitForRuns();
    mPlots.EndBatch();

    // With no records this gives EXIT_ALL_DONE, so an unreadable file needs its own code below.
    // The interruption is tested last and wins over both other results.
    int status = SummariseBatch();
    if (!readable)
        status = EXIT_BAD_INPUT;
    if (mInterrupted)
        status = EXIT_INTERRUPTED;
    mWriter.WriteLine("moravel-batch: batch log " + BatchMode::LogPath(batchPath));
    mBatch.reset();
    return status;
}

int HeadlessRunner::RunTask(const wxString& batchPath, size_t index, unsigned long pauseMs)
{
    mBatch = std::make_unique<BatchMode>(this, pauseMs);
    mFailedRuns.clear();
    mStoppedRun.clear();
    // On failure nothing has been started, so there is nothing to wait for, and no status file is
    // written.
    if (!mBatch->LoadBatchTask(batchPath, index))
    {
        mBatch.reset();
        return EXIT_BAD_INPUT;
    }
    WaitForRuns();
    int status = SummariseBatch();
    if (mInterrupted)
        status = EXIT_INTERRUPTED;
    mWriter.WriteLine("moravel-batch: task record " + BatchMode::TaskRecordPath(batchPath, index));
    mBatch.reset();
    // The merge tells a failed run by this; the record does not say.
    ReplacingFile statusFile;
    // The steps short-circuit: Commit is reached only when the file was opened and the number
    // written, so a partly written status is not committed.
    if (!statusFile.Open(BatchMode::TaskStatusPath(batchPath, index), ReplacingFile::NO_SYNC) ||
        !statusFile.Write(std::to_string(status) + "\n") || !statusFile.Commit())
    {
        mWriter.WriteLine("moravel-batch: couldn't write the task's status" +
                          QuotedPath(BatchMode::TaskStatusPath(batchPath, index)) + ": " + statusFile.GetErrorText());
        // A task that went well must not return success when its status could not be stored.
        // EXIT_FAILED and EXIT_INTERRUPTED are kept, as they already say more.
        if (status == EXIT_ALL_DONE)
            status = EXIT_FAILED;
    }
    return status;
}

int HeadlessRunner::SummariseBatch()
{
    int status = EXIT_ALL_DONE;
    for (const BatchRecord& record : mBatch->GetRecords())
    {
        wxString result = OutcomeText(record.outcome);
        // Failure is tested before the stop, so a run that was stopped and also had a fatal error
        // is shown as failed.
        if (record.outcome == BATCH_STARTED && RunFailed(record.outputDirectory))
            result = "ended with a fatal error";
        else if (record.outcome == BATCH_STARTED && record.outputDirectory == mStoppedRun)
            result = "stopped";
        WriteSummaryLine(record.settingsPath, record.outputDirectory, result);
        // One bad record is enough for EXIT_FAILED. A stopped run does not count here; the callers
        // turn mInterrupted into its own code.
        if (record.outcome != BATCH_STARTED || RunFailed(record.outputDirectory))
            status = EXIT_FAILED;
    }
    return status;
}

int HeadlessRunner::RunSettings(const wxString& settingsPath, const wxString& outputDirectory)
{
    mFailedRuns.clear();
    mStoppedRun.clear();
    if (!LoadSettingsFile(settingsPath))
    {
        WriteSummaryLine(settingsPath, wxString(), OutcomeText(BATCH_NOT_LOADED));
        // A missing file is bad input. A file that exists but was refused, or to which the link
        // port does not apply, is a failure.
        return wxFileExists(settingsPath) ? EXIT_FAILED : EXIT_BAD_INPUT;
    }

    wxString error;
    // An empty argument lets BatchMode choose the directory from the settings path. If it finds
    // none it returns an empty string, and the error text is used in the message below.
    wxString directory =
        outputDirectory.empty() ? BatchMode::NextOutputDirectory(settingsPath, error) : outputDirectory;
    bool ready = false;
    if (!directory.empty())
    {
        wxLogNull quiet;
        // An existing directory is accepted as it is; otherwise missing parents are created too.
        ready = wxDirExists(directory) || wxFileName::Mkdir(directory, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    }
    if (!ready)
    {
        if (directory.empty())
            StatusLine("moravel-batch - No output directory for" + QuotedPath(settingsPath) + ": " + error + ".");
        else
            StatusLine("Unable to create directory : " + directory);
        WriteSummaryLine(settingsPath, directory, OutcomeText(BATCH_NO_DIRECTORY));
        return EXIT_FAILED;
    }
    // Must come before RunToEnd, because StartEvolution reads the run's directory back from the
    // settings.
    SetRunOutputDirectory(directory);
    StatusLine("Output directory set to " + directory);
    return RunToEnd(settingsPath, directory);
}

int HeadlessRunner::ResumeRun(const wxString& runDirectory)
{
    mFailedRuns.clear();
    mStoppedRun.clear();
    // Without a trailing slash, so that the summary names the folder as a
    // run's own files do.
    wxString directory = runDirectory;
    // "runs/a//" becomes "runs/a", while "/" alone stays. RunFailed and the test for a stopped run
    // compare plain strings, so the spelling matters for more than the summary.
    while (directory.length() > 1 && directory.EndsWith("/"))
        directory.RemoveLast();
    const wxString settingsPath = directory + "/" + EvoModel::SETTINGS_FILE_NAME;
    const signed char result = RunResume::Prepare(directory, mModelSettings.get(), mEvoModel.get());
    // A run that is already complete counts as success, so resuming it again does no harm to the
    // exit code.
    if (result == RunResume::RESUME_FINISHED)
    {
        WriteSummaryLine(settingsPath, directory, "not resumed, the run had already finished");
        return EXIT_ALL_DONE;
    }
    if (result != RunResume::RESUME_READY)
    {
        WriteSummaryLine(settingsPath, directory, "not resumed");
        return EXIT_BAD_INPUT;
    }
    return RunToEnd(settingsPath, directory);
}

int HeadlessRunner::RunToEnd(const wxString& settingsPath, const wxString& directory)
{
    // A stop that arrived during loading is taken first, and the evolution is then not started. In
    // that case mInterrupted is set and the summary says that the batch was stopped, even for a
    // single run.
    if (TakeStopRequest() || !StartEvolution())
    {
        WriteSummaryLine(settingsPath, directory, OutcomeText(mInterrupted ? BATCH_CANCELLED : BATCH_NOT_STARTED));
        return mInterrupted ? EXIT_INTERRUPTED : EXIT_FAILED;
    }
    WaitForRuns();

    wxString result = RunFailed(directory)          ? "ended with a fatal error"
                      : mStoppedRun == directory ? "stopped"
                                                 : "finished";
    WriteSummaryLine(settingsPath, directory, result);
    if (mInterrupted)
        return EXIT_INTERRUPTED;
    return RunFailed(directory) ? EXIT_FAILED : EXIT_ALL_DONE;
}

int HeadlessRunner::Serve(const wxString& settingsPath, unsigned short port, bool allowOtherHosts)
{
    if (!LoadSettingsFile(settingsPath))
        return wxFileExists(settingsPath) ? EXIT_FAILED : EXIT_BAD_INPUT;
    ServerModel::SetAllowOtherHosts(allowOtherHosts);
    ServerModel server(mModelSettings.get());
    server.SetPort(port);
    const signed char code = server.Start();
    if (code != 0)
    {
        StatusLineErr("Couldn't launch server.", code);
        return EXIT_FAILED;
    }
    StatusLine("Server thread started.");
    mWriter.WriteLine("moravel-batch: serving the link of" + QuotedPath(settingsPath) +
                      " until Ctrl-C (or SIGTERM).");
    // The server works on its own thread; this one only waits for the end.
    while (!mStopRequested.load())
        wxMilliSleep(kPollMs);
    // Cleared so that this request does not also end a later run.
    mStopRequested = false;
    server.Stop();
    StatusLine("Stopped server.");
    return EXIT_ALL_DONE;
}

void HeadlessRunner::WaitForRuns()
{
    // A batch between two experiments has mRunning false but mScheduled true, so the loop goes on
    // through the pause.
    while (mRunning || mScheduled)
    {
        if (TakeStopRequest())
        {
            // Noted only while a run is active. A stop during the pause between experiments marks
            // no run as stopped.
            if (mRunning)
                mStoppedRun = mRunDirectory;
            if (mBatch && mBatch->IsActive())
                mBatch->StopBatch();
            else
                StopEvolution();
        }
        mPlots.Poll();
        if (mScheduled && std::chrono::steady_clock::now() >= mScheduledAt)
        {
            // Cleared before the call, so that a new ScheduleRun made during it is not wiped out.
            mScheduled = false;
            if (mBatch)
                mBatch->StartScheduledRun();
        }
        // The end notice of a run (posted by its worker) is handled here; in
        // a batch its handler starts the next experiment.
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->ProcessPendingEvents();
        else
            ProcessPendingEvents();
        // With a limit of 250 ms and a pass about every 10 ms, a queued line normally shows after
        // roughly 260 ms at the latest.
        mWriter.FlushIfOlderThan(kConsoleLatencyMs);
        // Tested again because the events just handled may have ended the last run; the loop then
        // ends without another sleep.
        if (mRunning || mScheduled)
            wxMilliSleep(kPollMs);
    }
}

bool HeadlessRunner::TakeStopRequest()
{
    // The exchange reads and clears in one step. A request that arrives just afterwards stays set
    // for the next call instead of being lost.
    if (!mStopRequested.exchange(false))
        return false;
    // The message appears for the first request only, while mInterrupted stays set for the rest of
    // the runner's life and decides the exit code.
    if (!mInterrupted)
        mWriter.WriteLine("moravel-batch: stop requested, ending the running evolution "
                          "(a second Ctrl-C quits at once).");
    mInterrupted = true;
    return true;
}

void HeadlessRunner::OnEvolutionStopped(wxCommandEvent&)
{
    if (!mEvoModel)
        return;
    mEvoModel->CleanUp();
    mPlots.EndRun();
    // Every line of the run has been written by now: the worker reports
    // before it posts its end notice.
    if (mSink.GetFatalCount() != mFatalCountAtStart)
        mFailedRuns.push_back(mRunDirectory);
    // Cleared before the batch is told, because the batch may start its next run from that call,
    // and StartEvolution then sets the flag again. Without a batch this ends WaitForRuns.
    mRunning = false;
    if (mBatch)
        mBatch->NotifyExperimentFinished();
}

bool HeadlessRunner::RunFailed(const wxString& directory) const
{
    return std::find(mFailedRuns.begin(), mFailedRuns.end(), directory) != mFailedRuns.end();
}

void HeadlessRunner::WriteSummaryLine(const wxString& settingsPath, const wxString& directory, const wxString& result)
{
    // A refused batch line may hold control characters: shown, not written raw.
    wxString line = "moravel-batch: " + ShowControlCharacters(settingsPath);
    // With a directory the line reads "moravel-batch: a.cfg -> out/1: finished"; without one, the
    // arrow is left out.
    if (!directory.empty())
        line << " -> " << directory;
    line << ": " << result;
    mWriter.WriteLine(line);
}

// --- IBatchHost ---

void HeadlessRunner::SetRunOutputDirectory(const wxString& directory)
{
    mModelSettings->SetOutputDirectory(directory);
}

bool HeadlessRunner::LoadSettingsFile(const wxString& path)
{
    if (SettingsFile::Load(path, mModelSettings.get(), mEvoModel.get()) != SETTINGS_OK)
        return false;
    mSettingsPath = path;
    StatusLine("Loaded settings from " + path);
    if (mLinkPort.empty())
        return true;
    wxString error;
    // Applied after the file has been loaded, so the given port takes precedence over the one in
    // the settings. An empty mLinkPort leaves the settings' port alone.
    if (!SetLinkPort(mModelSettings->GetCommLink(), mLinkPort, error))
    {
        // A run on the settings' own port could reach another run's robot.
        StatusLine("moravel-batch - --link-port" + QuotedPath(mLinkPort) + " does not apply to" + QuotedPath(path) +
                   ": " + error + ".");
        return false;
    }
    StatusLine("Link port set to " + mLinkPort);
    return true;
}

void HeadlessRunner::ScheduleRun(unsigned long ms)
{
    mScheduled = true;
    // A steady clock keeps the pause right when the system time is changed. For 2000 ms, the run
    // starts on the first pass of WaitForRuns at least two seconds from now.
    mScheduledAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

void HeadlessRunner::CancelScheduledRun()
{
    mScheduled = false;
}

bool HeadlessRunner::StartEvolution()
{
    mProgress.Begin(mEvoModel.get());
    // Taken before the worker starts, so that a fatal error in its first moments counts for this
    // run. If the count is 2 here and 3 at the end notice, the run has failed.
    mFatalCountAtStart = mSink.GetFatalCount();
    mRunDirectory = mModelSettings->GetOutputDirectory();
    mPlots.BeginRun(mEvoModel.get(), mRunDirectory, mSettingsPath);
    const signed char code = mEvoModel->IsPaused() ? mEvoModel->Resume() : mEvoModel->Start();
    if (code != 0)
    {
        // No end notice will follow a failed start, so the observers are removed here.
        mEvoModel->DeleteObserver(&mProgress);
        mEvoModel->DeleteObserver(&mPlots);
        StatusLineErr("Couldn't launch evolution.", code);
        return false;
    }
    StatusLine("Started evolution.");
    // Setting this after the start is early enough: the worker's end notice is only handled when
    // WaitForRuns processes pending events on this thread.
    mRunning = true;
    return true;
}

void HeadlessRunner::StopEvolution()
{
    // Leaves mRunning set. WaitForRuns goes on until the end notice has been handled, so the
    // clean-up and the failure check also happen for a stopped run.
    if (mEvoModel->IsRunning() || mEvoModel->IsPaused())
        mEvoModel->Stop();
    else
        StatusLine("Evolution isn't running or paused.");
}

void HeadlessRunner::EnableStopBatch(bool)
{
    // There is no menu; a stop request (Ctrl-C) stops the batch.
}

void HeadlessRunner::RestoreOutputDirectory()
{
    mModelSettings->SetOutputDirectory(mDefaultOutputDirectory);
}
