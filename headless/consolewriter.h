#ifndef MORAVEL_CONSOLEWRITER_H
#define MORAVEL_CONSOLEWRITER_H

#include <cstdio>
#include <mutex>

#include <wx/string.h>

// Writes whole lines to a stream (standard output for the headless runner)
// from any thread; lines never interleave and each is flushed at once, so
// that a log piped to a file shows the run as it goes.
class ConsoleWriter
{
public:
    // `stream` is borrowed.
    explicit ConsoleWriter(std::FILE* stream) : mStream(stream) {}
    ConsoleWriter(const ConsoleWriter&) = delete;
    ConsoleWriter& operator=(const ConsoleWriter&) = delete;

    // Writes `line` (UTF-8) and a line break.
    void WriteLine(const wxString& line);

private:
    std::FILE* mStream;
    std::mutex mMutex;
};

#endif
