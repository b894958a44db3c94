#ifndef MORAVEL_TESTS_ARENAPROCESS_H
#define MORAVEL_TESTS_ARENAPROCESS_H

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// moravel-arena in a child process, linked at a path; ended with SIGTERM.
class ArenaProcess
{
public:
    ArenaProcess(const char* exe, const std::string& link, unsigned seed)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        const std::string seedText = std::to_string(seed);
        mPid = fork();
        if (mPid == 0)
        {
            dup2(out[1], 1);
            close(out[0]);
            const char* argv[] = {exe, "--mode", "lockstep", "--seed", seedText.c_str(),
                                  "--link", link.c_str(), nullptr};
            execv(exe, const_cast<char* const*>(argv));
            _exit(127);
        }
        close(out[1]);
        mOut = out[0];
    }
    ~ArenaProcess()
    {
        if (mPid > 0)
        {
            kill(mPid, SIGTERM);
            int status;
            for (int i = 0; i < 500 && waitpid(mPid, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            kill(mPid, SIGKILL);
            waitpid(mPid, &status, 0);
        }
        if (mOut >= 0)
            close(mOut);
    }
    ArenaProcess(const ArenaProcess&) = delete;
    ArenaProcess& operator=(const ArenaProcess&) = delete;

    // Waits for the start lines; the second one tells that the link exists.
    bool WaitUntilLinked()
    {
        std::string printed;
        while (printed.find("linked as") == std::string::npos || printed.back() != '\n')
        {
            pollfd p{mOut, POLLIN, 0};
            char c;
            if (mOut < 0 || poll(&p, 1, 10000) <= 0 || read(mOut, &c, 1) != 1)
                return false;
            printed += c;
        }
        return true;
    }

private:
    pid_t mPid = -1;
    int mOut = -1;
};

#endif
