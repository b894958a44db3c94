#ifndef MORAVEL_TESTS_SCRIPTEDFIRMWARE_H
#define MORAVEL_TESTS_SCRIPTEDFIRMWARE_H

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/pty.h"

// A robot's command interpreter on the far end of a pseudo-terminal, for
// tests of robots that speak a line protocol (Khepera, Koala). The program
// opens DevicePath() like a serial port; a thread reads every command line
// from the master side, records it byte for byte and answers it from a
// script:
//
//   ScriptedFirmware fw;
//   fw.On("A,3800,800,100\n", "a\r\n")      // expected line -> reply
//     .On("E\n", [](const std::string&) { return std::string("e,1,2\r\n"); })
//     .SilentOn("N\n")                      // expected line, no answer
//     .CloseOn("O\n")                       // expected line, then the device goes away
//     .Otherwise(handler);                  // every line after the script
//   fw.Start();
//
// A step whose command is empty accepts any line. A line that differs from
// its step's command is listed by Unexpected() and still answered by that
// step; lines after the script without an Otherwise handler are listed too
// and get no answer. A reply may hold several lines, or none.
class ScriptedFirmware
{
public:
    using Responder = std::function<std::string(const std::string& line)>;

    ScriptedFirmware() = default;
    ~ScriptedFirmware() { Stop(); }
    ScriptedFirmware(const ScriptedFirmware&) = delete;
    ScriptedFirmware& operator=(const ScriptedFirmware&) = delete;

    bool IsOk() const { return mPty.IsOk(); }
    const std::string& DevicePath() const { return mPty.SlavePath(); }

    // --- script (before or while running) ---
    ScriptedFirmware& On(const std::string& command, const std::string& reply)
    {
        return Push(command, [reply](const std::string&) { return reply; }, ACTION_REPLY);
    }
    ScriptedFirmware& On(const std::string& command, Responder responder)
    {
        return Push(command, std::move(responder), ACTION_REPLY);
    }
    ScriptedFirmware& SilentOn(const std::string& command) { return Push(command, nullptr, ACTION_SILENT); }
    ScriptedFirmware& CloseOn(const std::string& command) { return Push(command, nullptr, ACTION_CLOSE); }
    ScriptedFirmware& Otherwise(Responder responder)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOtherwise = std::move(responder);
        return *this;
    }

    // Starts answering. Stop() (also done by the destructor) ends the thread
    // within a few milliseconds.
    void Start()
    {
        if (mThread.joinable())
            return;
        mStop = false;
        mThread = std::thread([this] { Run(); });
    }
    void Stop()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }
    // The device goes away now, as if the cable were pulled.
    void CloseDevice() { mCloseRequested = true; }

    // --- what happened ---
    // Every line received, with its "\n", in order.
    std::vector<std::string> Received() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReceived;
    }
    std::vector<std::string> Unexpected() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mUnexpected;
    }
    // Steps of the script not reached yet.
    size_t PendingSteps() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mSteps.size();
    }
    bool Closed() const { return mClosed; }
    void ClearReceived()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mReceived.clear();
    }
    // Waits until `count` lines have been received in all; false on time-out.
    bool WaitForLines(size_t count, int timeoutMs) const
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;)
        {
            {
                std::lock_guard<std::mutex> lock(mMutex);
                if (mReceived.size() >= count)
                    return true;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    enum Action
    {
        ACTION_REPLY,
        ACTION_SILENT,
        ACTION_CLOSE
    };
    struct Step
    {
        std::string command;
        Responder responder;
        Action action;
    };

    ScriptedFirmware& Push(const std::string& command, Responder responder, Action action)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSteps.push_back(Step{command, std::move(responder), action});
        return *this;
    }

    void Run()
    {
        std::string partial;
        while (!mStop)
        {
            if (mCloseRequested && !mClosed)
                Close();
            if (mClosed)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            std::string line;
            if (!mPty.ReadLine(line, 10))
            {
                // A line may arrive in pieces: keep what came so far.
                partial += line;
                continue;
            }
            line = partial + line;
            partial.clear();
            Answer(line);
        }
    }

    void Answer(const std::string& line)
    {
        Step step{std::string(), nullptr, ACTION_REPLY};
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mReceived.push_back(line);
            if (!mSteps.empty())
            {
                step = mSteps.front();
                mSteps.pop_front();
                if (!step.command.empty() && step.command != line)
                    mUnexpected.push_back("expected " + Printable(step.command) + ", got " + Printable(line));
            }
            else if (mOtherwise)
                step.responder = mOtherwise;
            else
            {
                mUnexpected.push_back("unscripted " + Printable(line));
                return;
            }
        }
        switch (step.action)
        {
        case ACTION_REPLY:
        {
            std::string reply = step.responder ? step.responder(line) : std::string();
            if (!reply.empty())
                mPty.Write(reply);
            break;
        }
        case ACTION_SILENT:
            break;
        case ACTION_CLOSE:
            Close();
            break;
        }
    }

    void Close()
    {
        // Marked first: a robot that sees the line gone at once may ask
        // Closed() before this thread would get to set it afterwards.
        mClosed = true;
        mPty.CloseMaster();
    }

    static std::string Printable(const std::string& text)
    {
        std::string out = "\"";
        for (char c : text)
        {
            if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else
                out += c;
        }
        return out + "\"";
    }

    PseudoTerminal mPty;
    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mCloseRequested{false};
    std::atomic<bool> mClosed{false};
    mutable std::mutex mMutex;
    std::deque<Step> mSteps;
    Responder mOtherwise;
    std::vector<std::string> mReceived;
    std::vector<std::string> mUnexpected;
};

#endif
