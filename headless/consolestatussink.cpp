#include "headless/consolestatussink.h"

#include "headless/consolewriter.h"

ConsoleStatusSink::ConsoleStatusSink(ConsoleWriter* writer) : mWriter(writer), mFatalCount(0), mQuiet(false) {}

bool ConsoleStatusSink::IsFatal(const wxString& text)
{
    // The evolution driver's messages for the errors that end a run or a
    // test all begin this way (most are error lines, the failed
    // reproduction is a plain line).
    return text.StartsWith("Fatal error");
}

void ConsoleStatusSink::PostStatusLine(const wxString& text)
{
    const bool fatal = IsFatal(text);
    if (fatal)
        ++mFatalCount;
    if (fatal || !mQuiet.load())
        mWriter->WriteLine(text);
}

void ConsoleStatusSink::PostStatusLineErr(const wxString& text, signed char error)
{
    if (IsFatal(text))
        ++mFatalCount;
    mWriter->WriteLine(FormatStatusLineErr(text, error));
}
