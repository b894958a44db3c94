/*
 * Writes output through a buffer to a POSIX file descriptor and keeps the first error for the
 * caller. Write fills the buffer, Flush empties it to the system, and Close flushes, closes and,
 * for a file written beside its target, renames it. The stored error text doubles as the failure
 * flag, so after a failure further writes are refused until Open clears it.
 */
#include "arena/arenafile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

ArenaFile::~ArenaFile()
{
    Discard();
}

void ArenaFile::Discard()
{
    if (mFd < 0)
        return;
    close(mFd);
    mFd = -1;
    if (mWritePath != mPath)
        unlink(mWritePath.c_str());
}

void ArenaFile::Fail(const char* action)
{
    // Reads errno, so call it straight after the failing call, before anything else can change it.
    if (mError.empty())
        mError = std::string("moravel-arena - Couldn't ") + action + " " + mWhat + " \"" + mPath +
                 "\": " + std::strerror(errno) + ".";
}

signed char ArenaFile::Open(const std::string& path, Placement placement, const std::string& what,
                            std::string& error)
{
    Discard();
    mPath = path;
    mWhat = what;
    mWritePath = placement == BESIDE ? path + ".part" : path;
    mError.clear();
    mBuffer.clear();
    mBuffer.reserve(BUFFER);
    mFd = open(mWritePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (mFd < 0)
    {
        Fail("create");
        error = mError;
        return 1;
    }
    return 0;
}

bool ArenaFile::Write(const char* data, size_t length)
{
    if (mFd < 0 || HasFailed())
        return false;
    // Flushes first when the new data would not fit: 65000 bytes held plus 1000 makes 66000, over
    // 65536.
    if (mBuffer.size() + length > BUFFER && !Flush())
        return false;
    if (length > BUFFER)
    {
        // Larger than the buffer: straight through.
        mBuffer.assign(data, length);
        return Flush();
    }
    mBuffer.append(data, length);
    return true;
}

bool ArenaFile::Flush()
{
    if (mFd < 0 || HasFailed())
        return false;
    size_t done = 0;
    while (done < mBuffer.size())
    {
        // The system may take only part of the data, so the loop resumes at done; an interrupted
        // call is simply repeated.
        const ssize_t n = write(mFd, mBuffer.data() + done, mBuffer.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A return of 0 sets no errno, so one is supplied for the message.
            if (n == 0)
                errno = ENOSPC;
            Fail("write");
            return false;
        }
        done += static_cast<size_t>(n);
    }
    mBuffer.clear();
    return true;
}

signed char ArenaFile::Close(std::string& error)
{
    if (mFd < 0)
    {
        error = mError;
        return HasFailed() ? 1 : 0;
    }
    // The result can be ignored because a failure stays in mError, which blocks the rename below.
    Flush();
    if (close(mFd) != 0)
        Fail("write");
    mFd = -1;
    if (!HasFailed() && mWritePath != mPath && rename(mWritePath.c_str(), mPath.c_str()) != 0)
        Fail("finish");
    if (HasFailed())
    {
        if (mWritePath != mPath)
            unlink(mWritePath.c_str());
        error = mError;
        return 1;
    }
    return 0;
}

void AppendFixed(std::string& out, double value, int decimals)
{
    if (std::isnan(value))
    {
        out += "nan";
        return;
    }
    if (std::isinf(value))
    {
        out += value > 0 ? "inf" : "-inf";
        return;
    }
    // With 3 decimals the limit is 0.0005, so -0.0004 becomes plain 0.
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0.0; // no "-0.000"
    char text[64];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (r.ec == std::errc())
        out.append(text, r.ptr);
    else
        out += "nan"; // beyond 64 characters: no coordinate of a world comes near
}
