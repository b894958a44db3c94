#ifndef MORAVEL_TESTS_PTY_H
#define MORAVEL_TESTS_PTY_H

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal pair for tests: the program opens the slave by its path,
// like a serial device, and the test plays the other end of the cable on the
// master (a scripted robot firmware, for example).
//
// - The slave is put in raw mode at construction (and the settings persist
//   while the master is open), so bytes pass unchanged in both directions
//   even before the program configures the line.
// - While nobody has the slave open, the master cannot be read (the kernel
//   reports a hang-up); bytes the master writes meanwhile wait in the slave's
//   input. The read helpers wait through that, as a robot waits for its host.
//   HoldSlave() keeps a descriptor of the slave open so that this never
//   happens; PeerOpen() tells whether the slave is open at the moment.
// - Reads keep what arrives after a requested line or byte count for the next
//   read. One thread at a time uses an object.
class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        mMaster = posix_openpt(O_RDWR | O_NOCTTY);
        if (mMaster < 0)
            return;
        char name[128];
        if (grantpt(mMaster) != 0 || unlockpt(mMaster) != 0 || ptsname_r(mMaster, name, sizeof name) != 0)
        {
            CloseMaster();
            return;
        }
        mSlavePath = name;
        int flags = fcntl(mMaster, F_GETFL);
        fcntl(mMaster, F_SETFL, flags | O_NONBLOCK);
        int slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t;
        if (slave < 0 || tcgetattr(slave, &t) != 0)
        {
            if (slave >= 0)
                close(slave);
            CloseMaster();
            return;
        }
        cfmakeraw(&t);
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        tcsetattr(slave, TCSANOW, &t);
        close(slave);
    }
    ~PseudoTerminal()
    {
        ReleaseSlave();
        CloseMaster();
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool IsOk() const { return mMaster >= 0 && !mSlavePath.empty(); }
    int MasterFd() const { return mMaster; }
    const std::string& SlavePath() const { return mSlavePath; }

    // Keeps (or stops keeping) a descriptor of the slave open.
    bool HoldSlave()
    {
        if (mHeld < 0 && !mSlavePath.empty())
            mHeld = open(mSlavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return mHeld >= 0;
    }
    void ReleaseSlave()
    {
        if (mHeld >= 0)
            close(mHeld);
        mHeld = -1;
    }

    // True while some descriptor of the slave is open.
    bool PeerOpen() const
    {
        if (mMaster < 0)
            return false;
        pollfd p{mMaster, POLLIN, 0};
        return poll(&p, 1, 0) >= 0 && (p.revents & POLLHUP) == 0;
    }
    // Waits until the slave is open (true) or the time is over (false).
    bool WaitForPeer(int timeoutMs)
    {
        auto deadline = Now() + std::chrono::milliseconds(timeoutMs);
        while (!PeerOpen())
        {
            if (Now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Writes all of `data`; false when that did not happen within the time.
    bool Write(const std::string& data, int timeoutMs = 1000)
    {
        if (mMaster < 0)
            return false;
        auto deadline = Now() + std::chrono::milliseconds(timeoutMs);
        size_t done = 0;
        while (done < data.size())
        {
            ssize_t n = write(mMaster, data.data() + done, data.size() - done);
            if (n > 0)
            {
                done += (size_t)n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO)
                return false;
            if (Now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Waits up to `timeoutMs` for the first byte, then collects bytes until
    // `quietMs` pass without one (or the time is over). Gives what is kept
    // from earlier reads at once.
    std::string ReadAvailable(int timeoutMs, int quietMs = 20)
    {
        auto deadline = Now() + std::chrono::milliseconds(timeoutMs);
        while (mPending.empty() && Fill(deadline))
        {
        }
        while (!mPending.empty())
        {
            auto quiet = std::min(deadline, Now() + std::chrono::milliseconds(quietMs));
            if (!Fill(quiet))
                break;
        }
        std::string out;
        out.swap(mPending);
        return out;
    }

    // Exactly `count` bytes into `out`; false (with what came in `out`) when
    // they did not arrive in time.
    bool ReadExactly(size_t count, std::string& out, int timeoutMs)
    {
        auto deadline = Now() + std::chrono::milliseconds(timeoutMs);
        while (mPending.size() < count && Fill(deadline))
        {
        }
        size_t n = std::min(count, mPending.size());
        out = mPending.substr(0, n);
        mPending.erase(0, n);
        return n == count;
    }

    // One line, through its "\n", into `line`; false (with the partial line,
    // which is consumed) when no "\n" came in time.
    bool ReadLine(std::string& line, int timeoutMs)
    {
        auto deadline = Now() + std::chrono::milliseconds(timeoutMs);
        size_t end;
        while ((end = mPending.find('\n')) == std::string::npos && Fill(deadline))
        {
        }
        if (end == std::string::npos)
        {
            line.swap(mPending);
            mPending.clear();
            return false;
        }
        line = mPending.substr(0, end + 1);
        mPending.erase(0, end + 1);
        return true;
    }

    // Drops what was read but not yet taken and everything still queued.
    void Flush()
    {
        mPending.clear();
        if (mMaster >= 0)
            tcflush(mMaster, TCIOFLUSH);
    }

    // The other end of the cable goes away: the slave side sees a hang-up.
    void CloseMaster()
    {
        if (mMaster >= 0)
            close(mMaster);
        mMaster = -1;
    }

private:
    static std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }

    // Appends what arrives before `deadline` to mPending; false when nothing
    // came by then.
    bool Fill(std::chrono::steady_clock::time_point deadline)
    {
        for (;;)
        {
            if (mMaster < 0)
                return false;
            char buf[4096];
            ssize_t n = read(mMaster, buf, sizeof buf);
            if (n > 0)
            {
                mPending.append(buf, (size_t)n);
                return true;
            }
            auto now = Now();
            if (now >= deadline)
                return false;
            int waitMs = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
            if (n < 0 && errno == EIO)
            {
                // Nobody holds the slave: wait a little for the program to open it.
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min(waitMs, 2)));
                continue;
            }
            pollfd p{mMaster, POLLIN, 0};
            if (poll(&p, 1, waitMs) > 0 && (p.revents & POLLIN) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1)); // hang-up without data
        }
    }

    int mMaster = -1;
    int mHeld = -1;
    std::string mSlavePath;
    std::string mPending;
};

#endif
