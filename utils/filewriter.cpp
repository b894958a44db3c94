/*
 * Write either collects bytes in mBuffer or hands them to WriteOut, which repeats the system call
 * until all are taken; Flush sends the collected bytes the same way. Fail keeps the first error in
 * mError, and Ok then refuses further output until Open clears it. ReplacingFile writes under a
 * temporary name, and its Commit must flush, sync, close and rename in that order; AppendingFile
 * opens its target directly. Buffered files are also listed in a process-wide map under a mutex,
 * where FlushBufferedFiles finds those of the calling thread.
 */
#include "utils/filewriter.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Bytes the simulated disk still takes; negative while the seam is off.
std::atomic<long long> gFullDiskBudget{-1};

// How many of `size` bytes the simulated disk takes now.
size_t TakeFromBudget(size_t size)
{
    long long budget = gFullDiskBudget.load();
    while (budget >= 0)
    {
        // With a budget of 10, a request for 25 is granted 10 and leaves 0; the next request is
        // granted 0, which WriteOut reports as ENOSPC.
        const long long granted = budget < (long long)size ? budget : (long long)size;
        // A failed exchange reloads `budget`, so the share is worked out again and two threads
        // never take the same bytes.
        if (gFullDiskBudget.compare_exchange_weak(budget, budget - granted))
            return (size_t)granted;
    }
    return size;
}

// Temporary names differ between processes and between files of one process.
std::atomic<unsigned int> gTempCounter{0};
const int TEMP_NAME_TRIES = 16;

// The buffered files of the process, each with the thread that writes it.
std::mutex gBufferedMutex;
// Callers hold gBufferedMutex for as long as they use the returned reference.
std::map<FileWriter*, std::thread::id>& BufferedFiles()
{
    static std::map<FileWriter*, std::thread::id> files;
    return files;
}

// "a/b.txt" gives "a", "/b.txt" gives "/" and a bare "b.txt" gives ".".
std::string DirectoryOf(const std::string& name)
{
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

// Some file systems cannot sync a directory; the files in it are complete
// either way.
void SyncDirectoryNamed(const std::string& directory)
{
    const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
}
} // namespace

// --- FileWriter ---

FileWriter::FileWriter() : mFd(-1), mError(0), mBufferLimit(0) {}

FileWriter::~FileWriter()
{
    // The map holds plain pointers, so the entry must go before the object does; otherwise
    // FlushBufferedFiles would call into a destroyed file.
    StopBuffering();
    if (mFd >= 0)
        ::close(mFd);
}

void FileWriter::SetBuffered(size_t bytes)
{
    std::lock_guard<std::mutex> lock(gBufferedMutex);
    mBufferLimit = bytes;
    if (bytes > 0)
    {
        mBuffer.reserve(bytes);
        // The calling thread is taken as the writer. mBuffer has no lock of its own, so the file
        // should be written by this thread from here on.
        BufferedFiles()[this] = std::this_thread::get_id();
    }
    else
    {
        BufferedFiles().erase(this);
    }
}

void FileWriter::StopBuffering()
{
    if (mBufferLimit == 0)
        return;
    std::lock_guard<std::mutex> lock(gBufferedMutex);
    BufferedFiles().erase(this);
    mBufferLimit = 0;
}

void FileWriter::FlushBufferedFiles()
{
    const std::thread::id self = std::this_thread::get_id();
    // The mutex is not recursive and stays held during each Flush, so nothing that Flush reaches
    // may call SetBuffered or StopBuffering.
    std::lock_guard<std::mutex> lock(gBufferedMutex);
    for (const auto& file : BufferedFiles())
        if (file.second == self)
            file.first->Flush();
}

void FileWriter::SimulateFullDiskAfter(long long bytes)
{
    gFullDiskBudget.store(bytes < 0 ? -1 : bytes);
}

bool FileWriter::Fail(int error, const wxString& text)
{
    if (mError == 0)
    {
        // Zero in mError means no failure, so an error without a code is stored as EIO.
        mError = error != 0 ? error : EIO;
        mErrorText = text;
    }
    return false;
}

wxString FileWriter::GetErrorText() const
{
    if (mError == 0)
        return wxString();
    if (!mErrorText.empty())
        return mErrorText;
    return wxString::FromUTF8(std::strerror(mError));
}

bool FileWriter::PrepareName(const wxString& path, std::string& name)
{
    // Set before the checks, so that GetPath can name the file in a message even when Open fails.
    mPath = path;
    if (path.empty())
        return Fail(ENOENT, "no file name");
    if (path.find(wxUniChar(0)) != wxString::npos)
        return Fail(EINVAL, "the name holds a NUL character");
    const wxCharBuffer converted = path.fn_str();
    if (!converted.data() || converted.length() == 0)
        return Fail(EILSEQ, "the name cannot be written in the file-name encoding");
    name.assign(converted.data(), converted.length());
    return true;
}

bool FileWriter::Write(const void* data, size_t size)
{
    if (!Ok())
        return false;
    const char* bytes = static_cast<const char*>(data);
    if (mBufferLimit > 0)
    {
        // The limit is a threshold, not a cap: with a limit of 100, a buffer holding 95 bytes
        // grows to 105 when 10 are added, and all 105 are then flushed.
        mBuffer.append(bytes, size);
        return mBuffer.size() < mBufferLimit || Flush();
    }
    return WriteOut(bytes, size);
}

bool FileWriter::WriteOut(const char* bytes, size_t size)
{
    while (size > 0)
    {
        const size_t allowed = TakeFromBudget(size);
        if (allowed == 0)
            return Fail(ENOSPC);
        const ssize_t written = ::write(mFd, bytes, allowed);
        if (written < 0)
        {
            // A signal interrupted the call before any byte was written, so the same bytes are
            // offered again.
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        // The system may take only part: if 60 of 100 bytes are written, the next turn offers the
        // remaining 40.
        bytes += written;
        size -= (size_t)written;
    }
    return true;
}

bool FileWriter::Write(const std::string& text)
{
    return Write(text.data(), text.size());
}

bool FileWriter::Write(const char* text)
{
    return Write(text, std::strlen(text));
}

bool FileWriter::Write(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return Write(bytes.data(), bytes.length());
}

bool FileWriter::Flush()
{
    if (!Ok())
        return false;
    if (mBuffer.empty())
        return true;
    const bool written = WriteOut(mBuffer.data(), mBuffer.size());
    // Cleared after a failure too: part of the bytes may already be in the file, and mError
    // refuses any later flush anyway.
    mBuffer.clear();
    return written;
}

bool FileWriter::CloseDescriptor()
{
    StopBuffering();
    // Drops collected bytes without writing them, which is why Commit and Close call Flush first.
    mBuffer.clear();
    if (mFd < 0)
        return false;
    const int fd = mFd;
    // Forgotten before the close, so that the descriptor is not closed a second time, whatever the
    // close reports.
    mFd = -1;
    // A close that reports an error (EIO on a network file system) may
    // have lost data; EINTR leaves the descriptor closed on Linux.
    if (::close(fd) != 0 && errno != EINTR)
        return Fail(errno);
    // An earlier failed write also makes the result false, even when the close itself went well.
    return mError == 0;
}

// --- ReplacingFile ---

ReplacingFile::~ReplacingFile()
{
    Discard();
}

bool ReplacingFile::Open(const wxString& path, Durability durability)
{
    // Abandons an uncommitted file from an earlier Open, so one object can be used for several
    // files in turn.
    Discard();
    mError = 0;
    mErrorText.clear();
    mDurability = durability;
    if (!PrepareName(path, mFinalName))
        return false;
    // Renaming over a directory or a device would not save the data there
    // (and would take the device's name away).
    struct stat existing;
    if (::stat(mFinalName.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return Fail(EEXIST, "a file of that name exists that is not a regular file");

    for (int attempt = 0; attempt < TEMP_NAME_TRIES; ++attempt)
    {
        // Staying in the same directory keeps the rename within one file system. For "out.txt",
        // process 1234 and counter 0 the name is "out.txt.part-1234-0".
        const std::string temp = mFinalName + ".part-" + std::to_string((long)::getpid()) + "-" +
                                 std::to_string(gTempCounter.fetch_add(1));
        // O_EXCL: never writes through a name someone else has put there.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            mFd = fd;
            mTempName = temp;
            return true;
        }
        // Only a name already taken is worth another try; other errors end the attempt at once.
        if (errno != EEXIST)
            return Fail(errno);
    }
    return Fail(EEXIST, "no free name for the temporary file beside it");
}

bool ReplacingFile::Commit()
{
    if (mFd < 0)
        return Fail(EBADF);
    bool ok = Flush();
    // The data must reach the disk before the rename, or a power failure could leave the final
    // name pointing at incomplete contents.
    if (ok && mDurability != NO_SYNC && ::fsync(mFd) != 0)
        ok = Fail(errno);
    // CloseDescriptor stands first so that it runs even when the flush or sync has failed.
    ok = CloseDescriptor() && ok;
    if (ok && ::rename(mTempName.c_str(), mFinalName.c_str()) != 0)
        ok = Fail(errno);
    if (!ok)
    {
        // Discard leaves mError alone, so GetErrorText still gives the reason afterwards.
        Discard();
        return false;
    }
    // The empty name tells Discard that no temporary file is left to remove.
    mTempName.clear();
    // The new directory entry, so that the rename survives a power failure
    // as well.
    if (mDurability == SYNC)
        SyncDirectoryNamed(DirectoryOf(mFinalName));
    return true;
}

void ReplacingFile::SyncDirectoryOf(const wxString& path)
{
    const wxCharBuffer name = path.fn_str();
    if (name.data() && name.length() > 0)
        SyncDirectoryNamed(DirectoryOf(std::string(name.data(), name.length())));
}

// Open, a failed Commit and the destructor all come through here. Repeating it does nothing,
// because mFd and mTempName are reset once dealt with.
void ReplacingFile::Discard()
{
    StopBuffering();
    mBuffer.clear();
    if (mFd >= 0)
    {
        ::close(mFd);
        mFd = -1;
    }
    if (!mTempName.empty())
    {
        ::unlink(mTempName.c_str());
        mTempName.clear();
    }
}

// --- AppendingFile ---

AppendingFile::~AppendingFile()
{
    if (mFd >= 0)
        CloseDescriptor();
}

bool AppendingFile::Open(const wxString& path)
{
    if (mFd >= 0)
        CloseDescriptor();
    mError = 0;
    mErrorText.clear();
    std::string name;
    if (!PrepareName(path, name))
        return false;
    // O_APPEND places each write at the current end of the file, so existing contents are kept.
    const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return Fail(errno);
    mFd = fd;
    return true;
}

bool AppendingFile::Close()
{
    if (mFd < 0)
        return false;
    // The flush result is kept apart so that the descriptor is closed even after a failed flush.
    const bool flushed = Flush();
    return CloseDescriptor() && flushed;
}
