#ifndef MORAVEL_UTILS_STATUSLINE_H
#define MORAVEL_UTILS_STATUSLINE_H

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
};

// Installs the sink (borrowed, not owned) and returns the previous one.
// Null restores the fallback, which writes to standard error.
IStatusSink* SetStatusSink(IStatusSink* sink);

// The status log, usable from any thread.
void StatusLine(const wxString& text);
void StatusLineErr(const wxString& text, signed char error);

// The text a status log shows for an error line: the message directly
// followed by " Error code: " and the code, without line break.
wxString FormatStatusLineErr(const wxString& text, signed char error);

// "Leading text" + " \"path\"": the form every message naming a file uses.
wxString QuotedPath(const wxString& path);

#endif
