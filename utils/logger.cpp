#include "utils/logger.h"

#include <wx/datetime.h>
#include <wx/log.h>

#include "utils/statusline.h"

namespace
{
wxString DateLine(const char* what)
{
    return wxString(what) + wxDateTime::Now().Format("%c") + "\n";
}
}

Logger::Logger(const wxString& filename, ILoggable* loggable)
    : mLoggable(loggable)
{
    // Failures are reported on the status line, not through wx's own log
    // (which would pop up a dialog in the window).
    wxLogNull noLog;
    std::unique_ptr<wxFFile> file(new wxFFile());
    if (!file->Open(filename, "a"))
    {
        StatusLine("Logger - Couldn't open file" + QuotedPath(filename) + " for writing.");
        return;
    }
    mFile = std::move(file);
    WriteString(DateLine("%Log started at "));
    if (mFile && mLoggable)
        mLoggable->StartLog(this);
}

Logger::~Logger()
{
    if (!mFile)
        return;
    if (mLoggable)
        mLoggable->EndLog(this);
    WriteString(DateLine("%Log ended at ") + "\n");
    if (mFile)
    {
        wxLogNull noLog;
        mFile->Close();
    }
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
    wxLogNull noLog;
    const wxScopedCharBuffer bytes = text.utf8_str();
    bool ok = mFile->Write(bytes.data(), bytes.length()) == bytes.length();
    ok = mFile->Flush() && ok;
    if (ok)
        return;
    StatusLine("Logger - Error during write, closing log.");
    StatusLine("Logger - Tried to write \"" + text + "\"");
    mFile->Close();
    mFile.reset();
}

bool Logger::Ok() const
{
    return mFile != nullptr;
}
