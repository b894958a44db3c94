/*
 * Works through a batch file one line at a time. ReadBatchFile turns the lines into records, and
 * the runnable ones are queued in mPending with their record numbers in mRecordIndex.
 * RunNextExperiment then creates a directory, loads the settings and asks the host for a delayed
 * start. The host answers with StartScheduledRun when the pause is over and with
 * NotifyExperimentFinished when the run has ended, which drops the front entry and begins the next
 * round. LoadBatchTask sends a single line down the same path, with a separate record file in
 * place of the batch log.
 */
#include "app/batchmode.h"

#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/textfile.h>

#include "app/ibatchhost.h"
#include "app/numberedname.h"
#include "utils/filenames.h"
#include "utils/filewriter.h"
#include "utils/statusline.h"

namespace
{
// Local date and time as the batch log shows them.
wxString Now()
{
    return wxDateTime::Now().Format("%c");
}
}

BatchMode::BatchMode(IBatchHost* host, unsigned long pauseMs)
    : mHost(host), mPauseMs(pauseMs), mActive(false), mTask(false), mWaiting(false), mAccepted(0)
{
}

BatchMode::~BatchMode()
{
    CloseLog();
}

wxString BatchMode::NextOutputDirectory(const wxString& settingsPath, wxString& error)
{
    // This only looks for a free name and creates nothing, so another process may take the name
    // afterwards. RunNextExperiment therefore uses CreateFirstFree, which claims the directory as
    // well.
    return NumberedName::FirstFree(settingsPath, error);
}

// Appends to `records` without clearing it, so the caller passes an empty vector. Each line gets a
// record, even one that can't run, so a record's index equals its line index; task numbers rely on
// that.
bool BatchMode::ReadBatchFile(const wxString& path, std::vector<BatchRecord>& records, bool report)
{
    wxTextFile file;
    bool opened = false;
    {
        wxLogNull quiet;
        // The control character test comes first, so that the file functions never see such a
        // path.
        opened = FindControlCharacter(path) == wxString::npos && wxFileExists(path) && file.Open(path);
    }
    if (!opened)
        return false;
    const size_t count = file.GetLineCount();
    for (size_t i = 0; i < count; ++i)
    {
        BatchRecord record;
        record.settingsPath = file.GetLine(i);
        record.outcome = ClassifyLine(path, i, record.settingsPath, i + 1 == count, report);
        records.push_back(record);
    }
    file.Close();
    return true;
}

BatchOutcome BatchMode::ClassifyLine(const wxString& batchPath, size_t lineIndex, const wxString& line, bool last,
                                     bool report)
{
    const size_t control = FindControlCharacter(line);
    if (control != wxString::npos)
    {
        // The file functions would read the name only up to a NUL.
        if (report)
            StatusLine(wxString::Format("BatchMode - Line %lu of", (unsigned long)(lineIndex + 1)) + QuotedPath(batchPath) +
                   wxString::Format(" holds a control character at position %lu, skipped:",
                                    (unsigned long)(control + 1)) +
                   QuotedPath(ShowControlCharacters(line)));
        return BATCH_BAD_NAME;
    }
    if (wxFileExists(line))
    {
        if (report)
            StatusLine("Added Experiment " + line);
        return BATCH_CANCELLED; // until its turn comes
    }
    // The last line is reported in other words.
    if (report)
        StatusLine("The file" + QuotedPath(line) + (last ? " doesn't exist " : " doesn't seem to exist "));
    return BATCH_MISSING;
}

wxString BatchMode::TaskRecordPath(const wxString& batchPath, size_t index)
{
    // For "a.ibatch" and index 3 this gives "a.ibatch.tasks/task3.log".
    return TaskFolder(batchPath) + wxString::Format("/task%lu.log", (unsigned long)index);
}

wxString BatchMode::TaskStatusPath(const wxString& batchPath, size_t index)
{
    return TaskFolder(batchPath) + wxString::Format("/task%lu.status", (unsigned long)index);
}

void BatchMode::Reset(const wxString& path)
{
    // Both load methods call this first. The log is closed while it still belongs to the old
    // batch, and ClearPending also cancels a start that the host still has scheduled.
    StatusLine("Reading batchFile : " + path);
    // A batch that is replaced ends without a finishing line.
    CloseLog();
    mActive = false;
    mTask = false;
    ClearPending();
    mRecords.clear();
    mAccepted = 0;
}

bool BatchMode::LoadBatchTask(const wxString& path, size_t index)
{
    Reset(path);

    // A task reports its own line only.
    std::vector<BatchRecord> records;
    // Read without reports, since the other lines belong to other tasks; the chosen line is
    // classified again below with reporting on.
    if (!ReadBatchFile(path, records, false))
    {
        StatusLine("Couldn't open file" + QuotedPath(ShowControlCharacters(path)) + " for reading.");
        return false;
    }
    if (index >= records.size())
    {
        StatusLine(wxString::Format("BatchMode - The batch file%s has %lu lines, there is no task %lu.",
                                    QuotedPath(path), (unsigned long)records.size(), (unsigned long)index));
        return false;
    }
    // The record reports the line as the batch would have.
    BatchRecord record = records[index];
    record.outcome = ClassifyLine(path, index, record.settingsPath, index + 1 == records.size(), true);
    mRecords.push_back(record);

    wxString error;
    {
        wxLogNull quiet;
        // Tasks of one batch may start together. If another one creates the folder between the
        // first check and wxMkdir, the call fails, but the second check finds the folder and the
        // task goes on.
        if (!wxDirExists(TaskFolder(path)) && !wxMkdir(TaskFolder(path), wxS_DIR_DEFAULT) &&
            !wxDirExists(TaskFolder(path)))
            error = "couldn't create the folder" + QuotedPath(TaskFolder(path));
    }
    std::unique_ptr<AppendingFile> log = std::make_unique<AppendingFile>();
    if (error.empty())
    {
        // A record left by an earlier run of the same task is replaced.
        wxLogNull quiet;
        // The log class appends, so an earlier record has to be removed or its lines would mix
        // with the new ones.
        if (wxFileExists(TaskRecordPath(path, index)) && !wxRemoveFile(TaskRecordPath(path, index)))
            error = "couldn't replace the earlier record";
        else if (!log->Open(TaskRecordPath(path, index)))
            error = log->GetErrorText();
    }
    if (!error.empty())
    {
        // Without its record the merged log could not tell what the task did.
        StatusLineErr("BatchMode - Couldn't write the task record" + QuotedPath(TaskRecordPath(path, index)) + ": " +
                          error + ".",
                      1);
        return false;
    }
    mLog = std::move(log);
    mActive = true;
    mTask = true;
    if (record.outcome == BATCH_CANCELLED)
    {
        mPending.push_back(record.settingsPath);
        // mRecords holds just this one line, so its record index is 0 whatever the task's index in
        // the batch file is.
        mRecordIndex.push_back(0);
        mAccepted = 1;
    }
    mHost->EnableStopBatch(true);
    // When the line can't run, the list is empty and this goes straight to Finish, leaving the
    // record without lines.
    RunNextExperiment();
    return true;
}

void BatchMode::LoadBatchFile(const wxString& path)
{
    Reset(path);

    // On failure mActive stays false from Reset, so the call to RunNextExperiment at the end goes
    // directly to Finish.
    if (!ReadBatchFile(path, mRecords))
    {
        StatusLine("Couldn't open file" + QuotedPath(ShowControlCharacters(path)) + " for reading.");
    }
    else
    {
        mActive = true;
        OpenLog(LogPath(path));
        WriteLog("Log started at " + Now() + "\n");
        for (size_t i = 0; i < mRecords.size(); ++i)
        {
            if (mRecords[i].outcome != BATCH_CANCELLED)
                continue;
            mPending.push_back(mRecords[i].settingsPath);
            mRecordIndex.push_back(i);
            ++mAccepted;
            WriteLog("Added Experiment " + mRecords[i].settingsPath + "\n");
        }
    }

    StatusLine("End of batchFile");
    mHost->EnableStopBatch(true);
    RunNextExperiment();
}

void BatchMode::RunNextExperiment()
{
    // Each pass either drops an experiment that can't run and tries the next, prepares one and
    // returns, or ends the batch.
    while (true)
    {
        if (!mActive || mPending.empty())
        {
            Finish();
            return;
        }

        const wxString settings = mPending.front();
        wxString error;
        wxString failed;
        const wxString directory = NumberedName::CreateFirstFree(settings, error, &failed);
        if (directory.empty())
        {
            // `failed` names a directory whose creation failed; when it is empty, the search
            // itself gave no name and `error` holds the reason.
            if (!failed.empty())
            {
                StatusLine("Unable to create directory : " + failed);
                WriteLog(Now() + "ER Unable to create directory : " + failed + "\n");
            }
            else
            {
                StatusLine("BatchMode - No output directory for" + QuotedPath(settings) + ": " + error + ".");
                WriteLog(Now() + "ER Unable to create directory : " + settings + " (" + error + ")\n");
            }
            SetOutcome(BATCH_NO_DIRECTORY, wxString());
            PopPending();
            continue;
        }

        mHost->SetRunOutputDirectory(directory);
        StatusLine("Output directory set to " + directory);
        WriteLog(Now() + " -- Output directory set to " + directory + "\n");
        WriteLog(Now() + " -- Loading Settings : " + settings + "\n");
        if (!mHost->LoadSettingsFile(settings))
        {
            // Running with whatever settings happen to be current would put
            // another experiment's results under this file's name.
            StatusLine("BatchMode - Couldn't load settings from" + QuotedPath(settings) + ", experiment skipped.");
            WriteLog(Now() + "ER Unable to load settings : " + settings + "\n");
            {
                wxLogNull quiet;
                // wxRmdir removes empty directories only, so nothing is lost if something was
                // written there meanwhile.
                wxRmdir(directory); // still empty
            }
            SetOutcome(BATCH_NOT_LOADED, wxString());
            PopPending();
            continue;
        }
        // The host comes back through StartScheduledRun.
        mPreparedDirectory = directory;
        // Set before the host is called, because StartScheduledRun ignores a call that comes while
        // mWaiting is false.
        mWaiting = true;
        mHost->ScheduleRun(mPauseMs);
        return;
    }
}

void BatchMode::StartScheduledRun()
{
    // A callback that arrives after the batch was stopped or replaced finds one of these
    // conditions and does nothing.
    if (!mWaiting || !mActive || mPending.empty())
        return;
    mWaiting = false;
    const wxString settings = mPending.front();
    const wxString directory = mPreparedDirectory;
    WriteLog(Now() + " -- Running evolution for " + settings + "\n");
    if (!mHost->StartEvolution())
    {
        // No end notice will come for a run that never began.
        WriteLog(Now() + "ER Unable to start evolution for " + settings + "\n");
        // The directory stays in the record here, unlike for settings that didn't load, because it
        // isn't removed.
        SetOutcome(BATCH_NOT_STARTED, directory);
        PopPending();
        RunNextExperiment();
        return;
    }
    // The experiment stays at the front of the list while it runs; NotifyExperimentFinished
    // removes it.
    SetOutcome(BATCH_STARTED, directory);
}

void BatchMode::NotifyExperimentFinished()
{
    // While a start is scheduled, the front entry hasn't run yet. An end notice from an earlier
    // run must not drop it.
    if (!mActive || mWaiting)
        return;
    if (!mPending.empty())
        PopPending();
    RunNextExperiment();
}

void BatchMode::StopBatch()
{
    // Without a list the end notice of the stopped run starts nothing.
    mActive = false;
    // Experiments that never had their turn keep the BATCH_CANCELLED outcome they got when the
    // file was read.
    ClearPending();
    mHost->StopEvolution();
    mHost->EnableStopBatch(false);
    StatusLine("BatchMode finished : Stopped by user.");
    if (!mTask)
        WriteLog(Now() + "BatchMode finished : Stopped by user" + "\n");
    CloseLog();
    mHost->RestoreOutputDirectory();
}

void BatchMode::Finish()
{
    // Also reached when the batch file couldn't be read; no log is open then and WriteLog does
    // nothing.
    StatusLine("BatchMode finished : No more experiment to launch.");
    if (!mTask)
        WriteLog(Now() + " -- BatchMode finished : No more experiment to launch." + "\n");
    mHost->EnableStopBatch(false);
    mActive = false;
    ClearPending();
    CloseLog();
    mHost->RestoreOutputDirectory();
}

void BatchMode::ClearPending()
{
    if (mWaiting)
    {
        mWaiting = false;
        mHost->CancelScheduledRun();
    }
    mPending.clear();
    mRecordIndex.clear();
}

void BatchMode::PopPending()
{
    // The list must not be empty. Both queues are popped together to keep their entries paired.
    mPending.pop_front();
    mRecordIndex.pop_front();
}

void BatchMode::SetOutcome(BatchOutcome outcome, const wxString& outputDirectory)
{
    if (mRecordIndex.empty())
        return;
    BatchRecord& record = mRecords[mRecordIndex.front()];
    record.outcome = outcome;
    record.outputDirectory = outputDirectory;
}

void BatchMode::OpenLog(const wxString& path)
{
    std::unique_ptr<AppendingFile> log = std::make_unique<AppendingFile>();
    // If opening fails, mLog stays empty and the batch runs on without a log.
    if (log->Open(path))
        mLog = std::move(log);
    else
        StatusLine("BatchMode - Couldn't open the batch log" + QuotedPath(path) + " for appending.");
}

void BatchMode::CloseLog()
{
    if (!mLog)
        return;
    if (!mLog->Close())
        ReportLogFailure();
    mLog.reset();
}

void BatchMode::WriteLog(const wxString& text)
{
    if (!mLog)
        return;
    // Written line by line: the log tells what happened even when the
    // program ends abruptly.
    if (mLog->Write(text) && mLog->Flush())
        return;
    ReportLogFailure();
    // Dropping the log after the first failure makes later calls return at once, so the failure is
    // reported once.
    mLog.reset();
}

void BatchMode::ReportLogFailure()
{
    // The runs go on: their own files say what became of them.
    StatusLineErr("BatchMode - Couldn't write the batch log" + QuotedPath(mLog->GetPath()) + ": " +
                      mLog->GetErrorText() + ". It is not written any further.",
                  1);
}
