/*
 * Collects console lines in one string under a mutex and writes them in a single block. WriteLine
 * and QueueUtf8 both append to that string, which keeps lines in order, and FlushLocked empties
 * it.
 */
#include "headless/consolewriter.h"

ConsoleWriter::~ConsoleWriter()
{
    Flush();
}

void ConsoleWriter::WriteLine(const wxString& line)
{
    const wxScopedCharBuffer text = line.utf8_str();
    std::lock_guard<std::mutex> lock(mMutex);
    mQueue.append(text.data(), text.length());
    mQueue += '\n';
    FlushLocked();
}

void ConsoleWriter::QueueLine(const wxString& line)
{
    const wxScopedCharBuffer text = line.utf8_str();
    QueueUtf8(text.data(), text.length());
}

void ConsoleWriter::QueueUtf8(const char* line, size_t length)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Only the first line of an empty queue sets the time, so the age is that of the oldest line.
    if (mQueue.empty())
        mQueuedSince = std::chrono::steady_clock::now();
    mQueue.append(line, length);
    mQueue += '\n';
    if (mQueue.size() >= QUEUE_BYTES)
        FlushLocked();
}

void ConsoleWriter::Flush()
{
    std::lock_guard<std::mutex> lock(mMutex);
    FlushLocked();
}

void ConsoleWriter::FlushIfOlderThan(long ms)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mQueue.empty() && std::chrono::steady_clock::now() - mQueuedSince >= std::chrono::milliseconds(ms))
        FlushLocked();
}

// The caller holds mMutex, which is not recursive.
void ConsoleWriter::FlushLocked()
{
    if (!mQueue.empty())
        std::fwrite(mQueue.data(), 1, mQueue.size(), mStream);
    mQueue.clear();
    std::fflush(mStream);
}
