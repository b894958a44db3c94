#include "headless/consolestatussink.h"

#include <cstring>

#include "headless/consolewriter.h"

ConsoleStatusSink::ConsoleStatusSink(ConsoleWriter* writer) : mWriter(writer), mFatalCount(0), mQuiet(false) {}

bool ConsoleStatusSink::IsFatal(const wxString& text)
{
    // The evolution driver's messages for the errors that end a run or a
    // test all begin this way (most are error lines, the failed
    // reproduction is a plain line).
    static const wxString fatal = wxS("Fatal error");
    return text.StartsWith(fatal);
}

void ConsoleStatusSink::PostStatusLine(const wxString& text)
{
    const bool fatal = IsFatal(text);
    if (fatal)
        ++mFatalCount;
    // The lines of an evaluation wait in the writer's queue; a fatal error
    // goes out at once, with everything before it.
    if (fatal)
    {
        WriteContext();
        mWriter->WriteLine(text);
    }
    else if (!mQuiet.load())
        mWriter->QueueLine(text);
    else
        HoldContext(text);
}

void ConsoleStatusSink::HoldContext(const wxString& text)
{
    std::lock_guard<std::mutex> lock(mContextMutex);
    mContext.push_back(text);
    if (mContext.size() > CONTEXT_LINES)
        mContext.pop_front();
}

void ConsoleStatusSink::DropContext()
{
    std::lock_guard<std::mutex> lock(mContextMutex);
    mContext.clear();
}

void ConsoleStatusSink::WriteContext()
{
    std::lock_guard<std::mutex> lock(mContextMutex);
    for (const wxString& line : mContext)
        mWriter->QueueLine(line);
    mContext.clear();
}

void ConsoleStatusSink::PostStatusLineUtf8(const char* text, size_t length)
{
    static const char fatal[] = "Fatal error";
    if (length >= sizeof fatal - 1 && std::memcmp(text, fatal, sizeof fatal - 1) == 0)
    {
        PostStatusLine(wxString::FromUTF8(text, length));
        return;
    }
    if (!mQuiet.load())
        mWriter->QueueUtf8(text, length);
}

void ConsoleStatusSink::PostStatusLineErr(const wxString& text, signed char error)
{
    // Errors show at once; a fatal one after the plain lines that led to it.
    if (IsFatal(text))
    {
        ++mFatalCount;
        WriteContext();
    }
    else
        DropContext();
    mWriter->WriteLine(FormatStatusLineErr(text, error));
}
