#ifndef MORAVEL_TESTS_ARENA_ARENAPROCESS_H
#define MORAVEL_TESTS_ARENA_ARENAPROCESS_H

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef MORAVEL_ARENA_EXE
#error "MORAVEL_ARENA_EXE must name the moravel-arena program"
#endif

// The program running in a child process with its standard output and error piped.
class ArenaProcess
{
public:
    // `withoutDisplay`: the program starts with no display to open.
    explicit ArenaProcess(const std::vector<std::string>& args, bool withoutDisplay = false)
    {
        // Everything the child needs is made before the fork: a process with
        // threads may allocate nothing between fork and exec.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(MORAVEL_ARENA_EXE));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> env;
        for (char** e = environ; *e; ++e)
        {
            const std::string entry = *e;
            if (withoutDisplay && (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0))
                continue;
            env.push_back(*e);
        }
        env.push_back(nullptr);
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0)
            return;
        mPid = fork();
        if (mPid == 0)
        {
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]);
            close(err[0]);
            execve(MORAVEL_ARENA_EXE, argv.data(), env.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        mOut = out[0];
        mErr = err[0];
    }
    ~ArenaProcess()
    {
        if (mPid > 0 && !mReaped)
        {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        if (mOut >= 0)
            close(mOut);
        if (mErr >= 0)
            close(mErr);
    }

    // Standard output up to the next "\n" (bounded wait).
    std::string OutLine(int timeoutMs = 5000) { return ReadLine(mOut, timeoutMs); }
    // Everything on a stream until the program closes it (bounded wait).
    std::string ReadAll(bool fromErr, int timeoutMs = 5000)
    {
        std::string all;
        for (;;)
        {
            const std::string part = ReadLine(fromErr ? mErr : mOut, timeoutMs);
            if (part.empty())
                return all;
            all += part;
        }
    }
    void Signal(int sig) { kill(mPid, sig); }
    // Exit status, or -1 when the program did not end within the wait.
    int Wait(int timeoutMs = 5000)
    {
        // A deadline on the clock: on a loaded machine a sleep of 10 ms takes far longer.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true)
        {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid)
            {
                mReaped = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() >= end)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    static std::string ReadLine(int fd, int timeoutMs)
    {
        std::string line;
        while (line.empty() || line.back() != '\n')
        {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0)
                break;
            char c;
            if (read(fd, &c, 1) != 1)
                break;
            line += c;
        }
        return line;
    }

    pid_t mPid = -1;
    int mOut = -1;
    int mErr = -1;
    bool mReaped = false;
};

#endif
