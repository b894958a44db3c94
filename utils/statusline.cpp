#include "utils/statusline.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "utils/textappend.h"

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

void StatusLinef(const char* format, ...)
{
    std::lock_guard<std::mutex> lock(gSinkMutex);
    if (gSink && !gSink->ShowsPlainLines())
        return;
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0)
        return;
    if (gSink)
        gSink->PostStatusLineUtf8(buffer, std::min((size_t)length, sizeof buffer - 1));
    else
        std::fprintf(stderr, "%s\n", buffer);
}

void StatusLinePlain(const std::string& text)
{
    std::lock_guard<std::mutex> lock(gSinkMutex);
    if (!gSink)
        std::fprintf(stderr, "%s\n", text.c_str());
    else if (gSink->ShowsPlainLines())
        gSink->PostStatusLineUtf8(text.data(), text.size());
}

void StatusLinePlainNumber(const char* text, long long number, const char* tail)
{
    // One buffer per thread that keeps its memory: these lines come with
    // every individual and epoch.
    static thread_local std::string line;
    line.assign(text);
    AppendInteger(line, number);
    line += tail;
    StatusLinePlain(line);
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
