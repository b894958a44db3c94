#ifndef MORAVEL_TESTS_SCRIPTEDFIRMWARE_H
#define MORAVEL_TESTS_SCRIPTEDFIRMWARE_H

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "support/pty.h"
#include "support/scriptedpeer.h"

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
// The script works as ScriptedPeer says; a reply may hold several lines,
// or none.
class ScriptedFirmware : public ScriptedPeer<ScriptedFirmware>
{
public:
    ScriptedFirmware() = default;
    ~ScriptedFirmware() override { Stop(); }
    ScriptedFirmware(const ScriptedFirmware&) = delete;
    ScriptedFirmware& operator=(const ScriptedFirmware&) = delete;

    bool IsOk() const { return mPty.IsOk(); }
    const std::string& DevicePath() const { return mPty.SlavePath(); }

    // The device goes away now, as if the cable were pulled.
    void CloseDevice() { mCloseRequested = true; }
    bool Closed() const { return mClosed; }

protected:
    std::string Show(const std::string& text) const override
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

private:
    void Serve() override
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
        Step step;
        if (!NextStep(line, step))
            return;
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
        // Marked first: the program sees the device go the moment the master
        // closes, and may ask Closed() before this thread runs on.
        mClosed = true;
        mPty.CloseMaster();
    }

    PseudoTerminal mPty;
    std::atomic<bool> mCloseRequested{false};
    std::atomic<bool> mClosed{false};
};

#endif
