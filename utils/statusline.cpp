#include "utils/statusline.h"

#include <cstdio>
#include <mutex>

namespace
{
std::mutex gSinkMutex;
IStatusSink* gSink = nullptr;
}

IStatusSink* SetStatusSink(IStatusSink* sink)
{
    std::lock_guard<std::mutex> lock(gSinkMutex);
    IStatusSink* previous = gSink;
    gSink = sink;
    return previous;
}

// The sink is called under the lock so that a sink being uninstalled is never
// used afterwards; sinks only queue the line, so the lock is held briefly.
void StatusLine(const wxString& text)
{
    std::lock_guard<std::mutex> lock(gSinkMutex);
    if (gSink)
        gSink->PostStatusLine(text);
    else
        std::fprintf(stderr, "%s\n", (const char*)text.utf8_str());
}

void StatusLineErr(const wxString& text, signed char error)
{
    std::lock_guard<std::mutex> lock(gSinkMutex);
    if (gSink)
        gSink->PostStatusLineErr(text, error);
    else
        std::fprintf(stderr, "%s\n", (const char*)FormatStatusLineErr(text, error).utf8_str());
}

wxString FormatStatusLineErr(const wxString& text, signed char error)
{
    return text + wxString::Format(" Error code: %d", (int)error);
}

wxString QuotedPath(const wxString& path)
{
    return " \"" + path + "\"";
}
