#ifndef MORAVEL_ARENA_ARENAFILE_H
#define MORAVEL_ARENA_ARENAFILE_H

#include <string>

// A file the arena writes (traces, epoch pictures), with every write
// checked: the first failure is kept with the system's reason, and every
// write after it does nothing, so a full disk shows as one clear error
// instead of a silently short file. Output goes through a buffer of fixed
// size (BUFFER bytes), so memory stays bounded however much is written.
//
// A file opened BESIDE is written as "<path>.part" and renamed to its name
// only when Close succeeds, so a failed or interrupted write never leaves a
// truncated file under the final name; one opened IN_PLACE is written under
// its name from the start (a trace that can be watched while it grows).
//
// Codes of Open and Close: 0 done, 1 failed (`error` says what and why).
class ArenaFile
{
public:
    enum Placement
    {
        IN_PLACE = 0,
        BESIDE = 1
    };
    static const size_t BUFFER = 1 << 16;

    ArenaFile() = default;
    // Closes without renaming: an unfinished BESIDE file is removed.
    ~ArenaFile();
    ArenaFile(const ArenaFile&) = delete;
    ArenaFile& operator=(const ArenaFile&) = delete;

    // Creates (or empties) the file; `what` names it in messages ("the trace").
    signed char Open(const std::string& path, Placement placement, const std::string& what, std::string& error);
    bool IsOpen() const { return mFd >= 0; }
    const std::string& GetPath() const { return mPath; }

    // False once anything failed.
    bool Write(const char* data, size_t length);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Hands the buffer to the system.
    bool Flush();
    // Flushes, closes and (BESIDE) renames the file to its name.
    signed char Close(std::string& error);

    bool HasFailed() const { return !mError.empty(); }
    // "moravel-arena - Couldn't write the trace "PATH": REASON."
    const std::string& GetError() const { return mError; }

private:
    void Fail(const char* action);
    void Discard();

    int mFd = -1;
    std::string mPath;
    std::string mWritePath; // mPath, or mPath + ".part"
    std::string mWhat;
    std::string mBuffer;
    std::string mError;
};

// Appends `value` with `decimals` digits after the point to `out`, always
// with a point whatever the locale (the window's toolkit sets one), so that
// numpy, Octave and SVG readers understand it; NaN and infinities as "nan", "inf".
void AppendFixed(std::string& out, double value, int decimals);

#endif
