#ifndef MORAVEL_TESTS_ARENAPROCESS_H
#define MORAVEL_TESTS_ARENAPROCESS_H

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// The moravel-arena program `exe` in a child process with `args`; its
// standard output is read by WaitFor. Ended with SIGTERM (SIGKILL after
// five seconds) when the object goes.
class ArenaProcess
{
public:
    ArenaProcess(const char* exe, const std::vector<std::string>& args)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        mPid = fork();
        if (mPid == 0)
        {
            dup2(out[1], 1);
            close(out[0]);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(exe));
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(exe, argv.data());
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

    // Reads the start lines until a whole line containing `text` has come
    // (ten seconds at most); false if it does not.
    bool WaitFor(const std::string& text)
    {
        while (mPrinted.find(text) == std::string::npos || mPrinted.back() != '\n')
        {
            pollfd p{mOut, POLLIN, 0};
            char c;
            if (mOut < 0 || poll(&p, 1, 10000) <= 0 || read(mOut, &c, 1) != 1)
                return false;
            mPrinted += c;
        }
        return true;
    }

    // The second start line tells that the --link path exists.
    bool WaitUntilLinked() { return WaitFor("linked as"); }

    // The port of "moravel-arena: Khepera board on 127.0.0.1:PORT", once
    // that line has come; 0 if it does not.
    unsigned short WaitForBoardPort()
    {
        const std::string marker = "board on 127.0.0.1:";
        if (!WaitFor(marker))
            return 0;
        return static_cast<unsigned short>(std::atoi(mPrinted.c_str() + mPrinted.find(marker) + marker.size()));
    }

    const std::string& Printed() const { return mPrinted; }

private:
    pid_t mPid = -1;
    int mOut = -1;
    std::string mPrinted;
};

#endif
