#ifndef MORAVEL_UTILS_STATUSLINE_H
#define MORAVEL_UTILS_STATUSLINE_H

#include <string>

#include <wx/string.h>

// Where status lines go. The main window installs a sink that posts them as
// events to itself; the headless runner prints them; tests capture them.
// A sink must accept calls from any thread.
class IStatusSink
{
public:
    virtual ~IStatusSink() = default;
    virtual void PostStatusLine(const wxString& text) = 0;
    virtual void PostStatusLineErr(const wxString& text, signed char error) = 0;
    // False when plain lines are not shown at all (a quiet console), so that
    // StatusLinef need not even format them.
    virtual bool ShowsPlainLines() const { return true; }
    // A plain line that is UTF-8 already (StatusLinef's); a sink that keeps
    // bytes can take it without a conversion.
    virtual void PostStatusLineUtf8(const char* text, size_t length)
    {
        PostStatusLine(wxString::FromUTF8(text, length));
    }
};

// Installs the sink (borrowed, not owned) and returns the previous one.
// Null restores the fallback, which writes to standard error.
IStatusSink* SetStatusSink(IStatusSink* sink);

// The status log, usable from any thread.
void StatusLine(const wxString& text);
void StatusLineErr(const wxString& text, signed char error);
// A plain line formatted like printf (ASCII text and numbers), for the many
// lines of an evaluation: cheaper than formatting a wxString, and not formatted
// at all when the sink shows no plain lines.
void StatusLinef(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Cheaper still, for the lines of every individual and epoch: a plain line
// the caller has built (UTF-8; utils/textappend.h has the numbers).
void StatusLinePlain(const std::string& text);
// The same for `text`, then `number` ("%d") and `tail` ("Individual 7").
void StatusLinePlainNumber(const char* text, long long number, const char* tail = "");

// The text a status log shows for an error line: the message directly
// followed by " Error code: " and the code, without line break.
wxString FormatStatusLineErr(const wxString& text, signed char error);

// "Leading text" + " \"path\"": the form every message naming a file uses.
wxString QuotedPath(const wxString& path);

#endif
