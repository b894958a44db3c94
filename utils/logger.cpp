/*
 * The constructor opens the file and writes the start line and header, Update asks the loggable
 * for a record, and Close adds the trailer and end line. The loggable's output comes back through
 * WriteString or WriteText, which flush each time unless the logger is buffered. A non-null mFile
 * means the log is open: a failed write records the reason and resets it, so each step that may
 * write is followed by a new check of mFile.
 */
#include "utils/logger.h"

#include <ctime>
#include <string>

#include <wx/datetime.h>

#include "utils/statusline.h"

namespace
{
wxString DateLine(const char* what)
{
    return wxString(what) + FormatTimeNow("%c") + "\n";
}

// One format's last text on a thread.
struct FormattedTime
{
    std::string format;
    time_t second = 0;
    wxString text;
};
} // namespace

wxString FormatTimeNow(const char* format)
{
    // The few formats the logs use, each with its last text.
    static thread_local FormattedTime cache[4];
    // Slots are replaced in turn: a fifth format overwrites the first slot. Being per thread, the
    // cache needs no lock.
    static thread_local unsigned next = 0;
    const wxDateTime now = wxDateTime::Now();
    const time_t second = now.GetTicks();
    for (FormattedTime& entry : cache)
        if (!entry.format.empty() && entry.format == format)
        {
            // A known format from an earlier second is formatted again in its own slot, so it does
            // not push out another format.
            if (entry.second != second)
            {
                entry.second = second;
                entry.text = now.Format(format);
            }
            return entry.text;
        }
    FormattedTime& entry = cache[next];
    next = (next + 1) % 4;
    entry.format = format;
    entry.second = second;
    entry.text = now.Format(format);
    return entry.text;
}

Logger::Logger(const wxString& filename, ILoggable* loggable, bool buffered)
    : mLoggable(loggable)
{
    std::unique_ptr<AppendingFile> file(new AppendingFile());
    if (!file->Open(filename))
    {
        RecordFailure(*file);
        StatusLine("Logger - Couldn't open file" + QuotedPath(filename) + " for writing.");
        return;
    }
    // Handed over only after a successful Open, so mFile never holds a file that failed to open.
    mFile = std::move(file);
    if (buffered)
        SetBuffered();
    WriteString(DateLine("%Log started at "));
    // Writing the start line may have failed and dropped the file, hence the second check.
    if (mFile && mLoggable)
        mLoggable->StartLog(this);
}

Logger::~Logger()
{
    Close();
}

bool Logger::Close()
{
    // Without a file the result rests on the recorded failure, so closing again gives the same
    // answer.
    if (!mFile)
        return !HasFailed();
    if (mLoggable)
        mLoggable->EndLog(this);
    WriteString(DateLine("%Log ended at ") + "\n");
    if (!mFile)
        return false;
    if (!mFile->Close())
    {
        RecordFailure(*mFile);
        StatusLine("Logger - Error while closing" + QuotedPath(mFile->GetPath()) + ": " + mFile->GetErrorText() +
                   ".");
    }
    mFile.reset();
    return !HasFailed();
}

void Logger::Update(Observable*, void*)
{
    if (mFile && mLoggable)
        mLoggable->Log(this);
}

void Logger::WriteString(const wxString& text)
{
    if (!mFile)
        return;
    // Unbuffered text has already gone out in Write, and Flush then finds an empty buffer. For a
    // buffered logger a failure shows here only when the buffer fills up.
    if (mFile->Write(text) && (mBuffered || mFile->Flush()))
        return;
    FailWrite(text);
}

void Logger::WriteText(const std::string& text)
{
    if (!mFile)
        return;
    if (mFile->Write(text) && (mBuffered || mFile->Flush()))
        return;
    FailWrite(wxString::FromUTF8(text.c_str()));
}

void Logger::SetBuffered()
{
    if (mFile)
        mFile->SetBuffered(BUFFER_BYTES);
    mBuffered = true;
}

bool Logger::Flush()
{
    if (!mFile)
        return !HasFailed();
    if (mFile->Flush())
        return true;
    // The lost records are not quoted, since the failure concerns the whole buffer.
    FailWrite(wxString());
    return false;
}

void Logger::FailWrite(const wxString& text)
{
    // Must come before the reset below, because the path and the reason are read from mFile.
    RecordFailure(*mFile);
    StatusLine("Logger - Error during write, closing log.");
    if (!text.empty())
        StatusLine("Logger - Tried to write \"" + text + "\"");
    mFile->Close();
    mFile.reset();
}

bool Logger::Ok() const
{
    return mFile != nullptr;
}

void Logger::RecordFailure(const AppendingFile& file)
{
    // Only the first failure is kept; HasFailed relies on this text being non-empty.
    if (mFailure.empty())
        mFailure = QuotedPath(file.GetPath()) + " (" + file.GetErrorText() + ")";
}
