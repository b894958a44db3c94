#ifndef MORAVEL_CONSOLESTATUSSINK_H
#define MORAVEL_CONSOLESTATUSSINK_H

#include <atomic>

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
    // error lines are always written.
    void SetQuiet(bool quiet) { mQuiet.store(quiet); }

    // The number of "Fatal error..." lines so far.
    unsigned int GetFatalCount() const { return mFatalCount.load(); }

    // Whether `text` announces a fatal error of a job.
    static bool IsFatal(const wxString& text);

private:
    ConsoleWriter* mWriter;
    std::atomic<unsigned int> mFatalCount;
    std::atomic<bool> mQuiet;
};

#endif
