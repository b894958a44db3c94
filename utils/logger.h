#ifndef MORAVEL_UTILS_LOGGER_H
#define MORAVEL_UTILS_LOGGER_H

#include <memory>
#include <string>

#include <wx/string.h>

#include "utils/filewriter.h"
#include "utils/iloggable.h"
#include "utils/iobserver.h"

// The local time now in strftime's `format` (whole seconds at most), as
// wxDateTime::Now().Format gives it. A thread that asks again within the
// same second for the same format gets the text made the first time: logs
// stamp every generation, and each formatting of a local time reads the
// time-zone file again.
wxString FormatTimeNow(const char* format);

// One block of a text log file. The file is opened for appending, so every
// logger lifetime adds one block:
//   "%Log started at <date>\n", the loggable's header, one record per
//   notification, the loggable's trailer, "%Log ended at <date>\n\n".
// Register the logger with the observable whose changes should produce
// records; remove it from there before destroying it. The loggable is not
// owned and must outlive the logger.
class Logger : public IObserver
{
public:
    // Opens `filename` for appending (created when missing), writes the start
    // line and lets the loggable write its header. When the file cannot be
    // opened the logger has no file (status line) and does nothing at all.
    // A `buffered` logger is buffered from the start (see SetBuffered), its
    // start line and header included.
    Logger(const wxString& filename, ILoggable* loggable, bool buffered = false);
    // Closes the block (see Close) if the logger still has its file.
    ~Logger() override;
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Asks the loggable for one record; the arguments are not used.
    void Update(Observable* observable, void* arg) override;

    // Writes `text` and flushes (a buffered logger only collects it). A
    // failed write is reported on the status line and closes the file; from
    // then on every call does nothing.
    void WriteString(const wxString& text);
    // The same for text that is UTF-8 already.
    void WriteText(const std::string& text);

    // Records collect in memory and reach the file at Flush and Close (and
    // before any question is asked, see FileWriter::SetBuffered): for a log
    // written many times a second and closed at a known point, such as the
    // generation log, which the driver closes after every generation.
    void SetBuffered();
    // Hands the collected records to the file; false (reported as for a
    // failed write) when that fails.
    bool Flush();

    // Whether the logger has an open file.
    bool Ok() const;

    // Lets the loggable write its trailer, writes the end line and closes
    // the file; afterwards the logger has no file. False when the file
    // could not be opened, a write failed or the close reported an error.
    bool Close();

    // Whether opening, a write or the close of the file has failed.
    bool HasFailed() const { return !mFailure.empty(); }
    // What failed, as " \"path\" (reason)"; empty while nothing has.
    const wxString& GetFailure() const { return mFailure; }

private:
    // The buffer of a buffered logger: a generation log's records fit.
    static constexpr size_t BUFFER_BYTES = 64 * 1024;

    void RecordFailure(const AppendingFile& file);
    // Reports the failed write of `text` (empty: of collected records) and
    // closes the file.
    void FailWrite(const wxString& text);

    ILoggable* mLoggable;
    std::unique_ptr<AppendingFile> mFile;
    wxString mFailure;
    bool mBuffered = false;
};

#endif
