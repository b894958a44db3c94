#ifndef MORAVEL_CONSOLESTATUSSINK_H
#define MORAVEL_CONSOLESTATUSSINK_H

#include <atomic>
#include <deque>
#include <mutex>

#include "utils/statusline.h"

class ConsoleWriter;

// The status log of the headless runner: every line goes to the console as
// the window's log would show it (error lines with " Error code: " and the
// code). Plain lines are queued in the writer (ConsoleWriter), error and
// fatal lines are written at once with everything queued before them. It
// also counts the lines that announce a fatal error, by which the runner
// tells a failed run from a finished one. Safe from any thread.
class ConsoleStatusSink : public IStatusSink
{
public:
    // `writer` is borrowed.
    explicit ConsoleStatusSink(ConsoleWriter* writer);

    void PostStatusLine(const wxString& text) override;
    void PostStatusLineErr(const wxString& text, signed char error) override;
    bool ShowsPlainLines() const override { return !mQuiet.load(); }
    void PostStatusLineUtf8(const char* text, size_t length) override;

    // Quiet: plain status lines are left out, except those of fatal errors;
    // error lines are always written, a fatal one after the last
    // CONTEXT_LINES plain lines since the previous error line, which often
    // say why (the data file that could not be opened before "couldn't
    // initialize robot").
    void SetQuiet(bool quiet) { mQuiet.store(quiet); }

    static const size_t CONTEXT_LINES = 5;

    // The number of "Fatal error..." lines so far.
    unsigned int GetFatalCount() const { return mFatalCount.load(); }

    // Whether `text` announces a fatal error of a job.
    static bool IsFatal(const wxString& text);

private:
    // Quiet: keeps `text` as context for the next error line.
    void HoldContext(const wxString& text);
    // Writes the context held so far and forgets it.
    void WriteContext();
    // Forgets it: it is older than the error line just written.
    void DropContext();

    ConsoleWriter* mWriter;
    std::mutex mContextMutex;
    std::deque<wxString> mContext;
    std::atomic<unsigned int> mFatalCount;
    std::atomic<bool> mQuiet;
};

#endif
