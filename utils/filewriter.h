#ifndef MORAVEL_UTILS_FILEWRITER_H
#define MORAVEL_UTILS_FILEWRITER_H

#include <cstddef>
#include <string>

#include <wx/string.h>

// The one way the program writes its files. Every write is checked, and so
// are the flush and the close: a full disk or a failing device shows in
// the result of the call that met it, and the first failure sticks (later
// writes do nothing and fail too). Callers check Write, Flush and the final
// Commit or Close alike, so that a buffer added here later may report a
// failure at any of them.
class FileWriter
{
public:
    virtual ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Writes all `size` bytes; false on failure. A buffered file keeps them
    // until Flush (or until the buffer is full).
    bool Write(const void* data, size_t size);
    bool Write(const std::string& text);
    bool Write(const char* text);
    // As UTF-8.
    bool Write(const wxString& text);
    // Hands what was written to the system; false when a write has failed.
    bool Flush();

    // From now on writes collect in a buffer of up to `bytes` bytes, which
    // goes to the system in one write when it is full, at Flush, Commit and
    // Close, and before any question is asked (FlushBufferedFiles), so that
    // a file written line by line costs one system call per buffer instead
    // of one per line. A write that fails then shows at that call.
    void SetBuffered(size_t bytes);
    // Flushes every buffered file the calling thread writes: a question may
    // be answered by ending the program, which must not lose those lines.
    // Files that fail keep their failure for their own Flush or Close.
    static void FlushBufferedFiles();
    // Open and no failure so far.
    bool Ok() const { return mFd >= 0 && mError == 0; }
    bool IsOpen() const { return mFd >= 0; }
    bool Failed() const { return mError != 0; }
    // The file's (final) name.
    const wxString& GetPath() const { return mPath; }
    // The system's words for the first failure ("No space left on device"),
    // empty when there was none.
    wxString GetErrorText() const;

    // Test seam that plays a disk filling up: `bytes` more bytes may be
    // written through any FileWriter of the process, then every write
    // fails as on a full disk. A negative number switches it off (the
    // default). Only tests call it; it is there for machines where a small
    // file system cannot be mounted.
    static void SimulateFullDiskAfter(long long bytes);

protected:
    FileWriter();
    // Records the first failure, with `text` in place of the system's
    // words when given; always false.
    bool Fail(int error, const wxString& text = wxString());
    // Refuses names the system would read differently (a NUL ends a C
    // string early) and converts to the file-name encoding.
    bool PrepareName(const wxString& path, std::string& name);
    // Closes the descriptor; false (recorded) when the close reports an error.
    bool CloseDescriptor();
    // Writes straight to the descriptor.
    bool WriteOut(const char* bytes, size_t size);
    void StopBuffering();

    int mFd;
    int mError;
    wxString mErrorText;
    wxString mPath;
    std::string mBuffer;
    size_t mBufferLimit;
};

// A file that appears under its name only when complete: it is written to
// a temporary file beside the final one, and Commit renames it over the
// final name, so that a crash or a full disk never leaves a truncated file
// there, and a failed save never destroys the file of an earlier run.
// Dropped without a Commit, the temporary file is removed.
class ReplacingFile : public FileWriter
{
public:
    // SYNC makes Commit force the data to the disk before the rename (and
    // the directory entry after it), so that the file survives a power
    // failure too; for files written once per generation or per save.
    // SYNC_DATA forces the data before the rename but leaves the directory
    // entry to the caller's SyncDirectoryOf, for files that are replaced
    // together in one directory (a generation's files): one directory sync
    // then makes all of them last.
    enum Durability
    {
        NO_SYNC,
        SYNC,
        SYNC_DATA
    };

    ReplacingFile() = default;
    ~ReplacingFile() override;

    // Creates the temporary file. False when it cannot be created, or when
    // `path` is something other than a regular file (a directory, a device).
    bool Open(const wxString& path, Durability durability);
    // Flushes, syncs when asked to, closes and renames over the final name.
    // False (the temporary file removed, the final name untouched) when
    // anything failed on the way.
    bool Commit();
    // Removes the temporary file; the final name stays as it was.
    void Discard();
    // Forces the entries of the directory that holds `path` to the disk
    // (after SYNC_DATA commits there). Some file systems cannot sync a
    // directory; the files themselves are complete either way.
    static void SyncDirectoryOf(const wxString& path);

private:
    std::string mTempName;
    std::string mFinalName;
    Durability mDurability = SYNC;
};

// A file that is appended to (the logs): every write goes straight to the
// system, so that a log shows the run as it goes.
class AppendingFile : public FileWriter
{
public:
    AppendingFile() = default;
    ~AppendingFile() override;

    // Opens `path` for appending, creating it when missing.
    bool Open(const wxString& path);
    // False when an earlier write failed or the close reports an error.
    bool Close();
};

#endif
