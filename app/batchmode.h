#ifndef MORAVEL_BATCHMODE_H
#define MORAVEL_BATCHMODE_H

#include <deque>
#include <memory>
#include <vector>

#include <wx/string.h>

class AppendingFile;
class IBatchHost;

// What became of one line of a batch file.
enum BatchOutcome
{
    BATCH_MISSING,      // no file of that name when the batch was read
    BATCH_BAD_NAME,     // the line holds a control character
    BATCH_NO_DIRECTORY, // its output directory could not be created
    BATCH_NOT_LOADED,   // its settings could not be loaded
    BATCH_NOT_STARTED,  // the evolution did not start
    BATCH_STARTED,      // an evolution ran for it
    BATCH_CANCELLED     // the batch was stopped before its turn
};

struct BatchRecord
{
    wxString settingsPath;
    wxString outputDirectory; // empty unless a directory was chosen for it
    BatchOutcome outcome;
};

// Batch mode: runs one evolution per settings file listed in a batch file
// (*.ibatch, one path per line, used as written), one after the other, each
// into a fresh output directory (the settings file's path with the first
// free number appended), and keeps the batch log (the batch file's path
// with ".log" appended, appended to).
//
// The host (the main window or the headless runner) loads settings, starts
// and stops evolutions; it tells the batch when a run has ended with
// NotifyExperimentFinished. The batch is active from LoadBatchFile until the
// list is exhausted or StopBatch.
//
// The pause before each experiment is scheduled with the host rather than
// slept through, so that the window answers meanwhile.
//
// Output directories are created atomically (mkdir fails on a name that
// exists), so batches or tasks started at the same moment never share a
// directory: the one that loses a name takes the next free number.
//
// Additions to the plain procedure: a line holding a control character (a
// NUL would make "x.iconf\0junk" pass for x.iconf) is refused and names
// its line; the search for a free output directory is bounded, and a name
// that has none is skipped; a settings file that cannot be loaded,
// and an evolution that does not start, are skipped (with an "ER" line in
// the batch log) instead of running with whatever settings are current or
// waiting for a run that never comes; when the batch ends, the host's own
// output directory is put back.
//
// GUI thread (or the runner's main thread) only.
class BatchMode
{
public:
    static constexpr unsigned long DEFAULT_PAUSE_MS = 5000;

    // `host` is borrowed and must outlive the batch.
    explicit BatchMode(IBatchHost* host, unsigned long pauseMs = DEFAULT_PAUSE_MS);
    ~BatchMode();
    BatchMode(const BatchMode&) = delete;
    BatchMode& operator=(const BatchMode&) = delete;

    // Reads the batch file (replacing an active batch), reports every line,
    // opens the batch log and starts the first experiment.
    void LoadBatchFile(const wxString& path);
    // Runs line `index` (from 0) of the batch file alone, as one task of a
    // batch spread over several processes: the same output directory and
    // the same batch-log lines as the batch would give that line, but the
    // lines go to the task's record (TaskRecordPath, replaced) instead of
    // the batch log; BatchLogMerge puts the records together later. A line
    // that cannot run leaves an empty record. False (nothing started, status
    // line) when the batch file cannot be read or has no such line.
    bool LoadBatchTask(const wxString& path, size_t index);
    // Prepares the first pending experiment that can run (its directory and
    // settings) and asks the host to start it after the pause, or ends the
    // batch when none is left.
    void RunNextExperiment();
    // The pause is over: starts the prepared experiment's evolution (an
    // evolution that does not start moves on to the next experiment).
    // Nothing happens unless a start is scheduled.
    void StartScheduledRun();
    // The running experiment has ended (limit, error or stop): the next one
    // starts. Nothing happens without an active batch.
    void NotifyExperimentFinished();
    // Stop Batch: no further experiment starts, the running one is stopped.
    void StopBatch();

    bool IsActive() const { return mActive; }
    // The prepared experiment waits for the end of the pause.
    bool IsWaiting() const { return mWaiting; }
    // The running or next experiment is number GetExperimentNumber() (from
    // 1) of the GetExperimentCount() listed files that exist.
    size_t GetExperimentNumber() const { return mAccepted - mPending.size() + 1; }
    size_t GetExperimentCount() const { return mAccepted; }
    // The settings files still to run, the running one first.
    const std::deque<wxString>& GetPending() const { return mPending; }
    // One record per line of the last batch file, in file order.
    const std::vector<BatchRecord>& GetRecords() const { return mRecords; }

    unsigned long GetPauseMs() const { return mPauseMs; }
    void SetPauseMs(unsigned long ms) { mPauseMs = ms; }

    // `settingsPath` with the smallest number n >= 0 appended for which
    // nothing of that name exists yet; empty (with `error` set) when none is
    // free (see NumberedName).
    static wxString NextOutputDirectory(const wxString& settingsPath, wxString& error);

    // Reads the lines of a batch file into `records`: a line naming an
    // existing file is BATCH_CANCELLED (to run when its turn comes), others
    // are BATCH_MISSING or BATCH_BAD_NAME. Every line is reported on the
    // status line as it is read. False when the file cannot be read.
    // Without `report` nothing goes to the status line.
    static bool ReadBatchFile(const wxString& path, std::vector<BatchRecord>& records, bool report = true);
    // The batch log of `batchPath`.
    static wxString LogPath(const wxString& batchPath) { return batchPath + ".log"; }
    // The folder of the task records of `batchPath`, and the record of its
    // task `index`.
    static wxString TaskFolder(const wxString& batchPath) { return batchPath + ".tasks"; }
    static wxString TaskRecordPath(const wxString& batchPath, size_t index);
    // The exit status of task `index`, which the task writes when it ends:
    // its record cannot say that a run it started failed later.
    static wxString TaskStatusPath(const wxString& batchPath, size_t index);
    // Whether `line` names a file a batch would run (no control character,
    // the file exists); with `report` it says so on the status line as the
    // batch does.
    // `last` tells the last line of its file, which is reported in other
    // words when missing.
    static BatchOutcome ClassifyLine(const wxString& batchPath, size_t lineIndex, const wxString& line, bool last,
                                     bool report);

private:
    // Reports the reading of `path` and forgets the batch before it.
    void Reset(const wxString& path);
    // Ends the batch when the list is exhausted.
    void Finish();
    // Forgets the pending list, and a scheduled start.
    void ClearPending();
    // The running (first pending) experiment is done with.
    void PopPending();
    void OpenLog(const wxString& path);
    void CloseLog();
    void WriteLog(const wxString& text);
    void ReportLogFailure();
    // The record of the running (first pending) experiment.
    void SetOutcome(BatchOutcome outcome, const wxString& outputDirectory);

    IBatchHost* mHost;
    unsigned long mPauseMs;
    bool mActive;
    // Running a single task: no opening, "Added" or closing lines.
    bool mTask;
    // A start is scheduled with the host, of the run into this directory.
    bool mWaiting;
    wxString mPreparedDirectory;
    // The number of listed files that existed when the batch was read.
    size_t mAccepted;
    std::deque<wxString> mPending;
    // mPending[i] belongs to mRecords[mRecordIndex[i]].
    std::deque<size_t> mRecordIndex;
    std::vector<BatchRecord> mRecords;
    std::unique_ptr<AppendingFile> mLog;
};

#endif
