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
    // Starts the first pending experiment that can run, or ends the batch
    // when none is left.
    void RunNextExperiment();
    // The running experiment has ended (limit, error or stop): the next one
    // starts. Nothing happens without an active batch.
    void NotifyExperimentFinished();
    // Stop Batch: no further experiment starts, the running one is stopped.
    void StopBatch();

    bool IsActive() const { return mActive; }
    // The settings files still to run, the running one first.
    const std::deque<wxString>& GetPending() const { return mPending; }
    // One record per line of the last batch file, in file order.
    const std::vector<BatchRecord>& GetRecords() const { return mRecords; }

    unsigned long GetPauseMs() const { return mPauseMs; }
    void SetPauseMs(unsigned long ms) { mPauseMs = ms; }

    // `settingsPath` with the smallest number n >= 0 appended for which
    // nothing of that name exists yet; empty when none of the numbers up to
    // FREE_NAME_LIMIT is free or the path holds a control character.
    static wxString NextOutputDirectory(const wxString& settingsPath);

    // Reads the lines of a batch file into `records`: a line naming an
    // existing file is BATCH_CANCELLED (to run when its turn comes), others
    // are BATCH_MISSING or BATCH_BAD_NAME. Every line is reported on the
    // status line as it is read. False when the file cannot be read.
    static bool ReadBatchFile(const wxString& path, std::vector<BatchRecord>& records);
    // The batch log of `batchPath`.
    static wxString LogPath(const wxString& batchPath) { return batchPath + ".log"; }

private:
    // Ends the batch when the list is exhausted.
    void Finish();
    void OpenLog(const wxString& path);
    void CloseLog();
    void WriteLog(const wxString& text);
    void ReportLogFailure();
    // The record of the running (first pending) experiment.
    void SetOutcome(BatchOutcome outcome, const wxString& outputDirectory);

    IBatchHost* mHost;
    unsigned long mPauseMs;
    bool mActive;
    std::deque<wxString> mPending;
    // mPending[i] belongs to mRecords[mRecordIndex[i]].
    std::deque<size_t> mRecordIndex;
    std::vector<BatchRecord> mRecords;
    std::unique_ptr<AppendingFile> mLog;
};

#endif
