#ifndef MORAVEL_CONSOLEWRITER_H
#define MORAVEL_CONSOLEWRITER_H

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include <wx/string.h>

// Writes whole lines to a stream (standard output for the headless runner)
// from any thread; lines never interleave. Lines that matter at once
// (questions, errors, progress, summaries: WriteLine) go out at once, with
// every queued line before them. The many lines of an evaluation
// (QueueLine) collect in memory and go out with the next WriteLine, when
// they fill the buffer, or when the oldest has waited FlushIfOlderThan's
// time, so that a fast simulated run costs one write per generation and a
// slow run on a robot still shows its lines within a fraction of a second.
class ConsoleWriter
{
public:
    // `stream` is borrowed.
    explicit ConsoleWriter(std::FILE* stream) : mStream(stream) {}
    // Writes what is still queued.
    ~ConsoleWriter();
    ConsoleWriter(const ConsoleWriter&) = delete;
    ConsoleWriter& operator=(const ConsoleWriter&) = delete;

    // Writes the queued lines, then `line` (UTF-8) and a line break, and
    // flushes the stream.
    void WriteLine(const wxString& line);
    // Queues `line` to be written later.
    void QueueLine(const wxString& line);
    // The same for a line that is UTF-8 already.
    void QueueUtf8(const char* line, size_t length);
    // Writes the queued lines and flushes the stream.
    void Flush();
    // Flushes when the oldest queued line has waited at least `ms`.
    void FlushIfOlderThan(long ms);

    // The queue is written when it grows beyond this.
    static constexpr size_t QUEUE_BYTES = 64 * 1024;

private:
    void FlushLocked();

    std::FILE* mStream;
    std::mutex mMutex;
    std::string mQueue;
    std::chrono::steady_clock::time_point mQueuedSince;
};

#endif
