#ifndef MORAVEL_TESTS_SCRIPTEDHCI_H
#define MORAVEL_TESTS_SCRIPTEDHCI_H

#include <string>

#include "support/pty.h"
#include "support/scriptedboard.h"
#include "support/scriptedpeer.h"

// A Bluetooth module on a pseudo-terminal, for byte-exact tests of the
// Bluetooth link: a thread reads every HCI packet the host sends (01 command:
// opcode, opcode, length, parameters; 02 ACL data: handle, handle, 16-bit
// length, data), records it as upper-case hex ("01 03 0C 00") and answers
// from a script (ScriptedPeer):
//
//   ScriptedHci module;
//   module.On("01 03 0C 00", "04 0E 04 01 03 0C 00")   // request -> reply
//         .SilentOn("01 01 04 05 33 8B 9E 0A 01");     // no answer (a dead module)
//   module.Start();
//
// The program opens DevicePath() as the module's serial port.
class ScriptedHci : public ScriptedPeer<ScriptedHci>
{
public:
    ScriptedHci() { mPty.HoldSlave(); }
    ~ScriptedHci() override { Stop(); }

    const std::string& DevicePath() const { return mPty.SlavePath(); }

    // Sends bytes unasked (a late event, stray bytes) from the module's thread.
    void Send(const std::string& hex)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOutgoing += ScriptedBoard::Bytes(hex);
    }

    static std::string Hex(const std::string& bytes) { return ScriptedBoard::Hex(bytes); }

protected:
    void Serve() override
    {
        while (!mStop)
        {
            std::string outgoing;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                outgoing.swap(mOutgoing);
            }
            if (!outgoing.empty())
                mPty.Write(outgoing);
            std::string indicator;
            if (!mPty.ReadExactly(1, indicator, 10))
                continue;
            const unsigned char kind = (unsigned char)indicator[0];
            const size_t headerSize = kind == 0x01 ? 3 : kind == 0x02 ? 4 : 0;
            std::string header, body;
            if (headerSize > 0 && mPty.ReadExactly(headerSize, header, 1000))
            {
                const size_t length = kind == 0x01 ? (unsigned char)header[2]
                                                   : (unsigned char)header[2] | ((unsigned char)header[3] << 8);
                if (length > 0 && !mPty.ReadExactly(length, body, 1000))
                    body.clear();
            }
            Answer(Hex(indicator + header + body));
        }
    }

private:
    void Answer(const std::string& request)
    {
        Step step;
        if (!NextStep(request, step))
            return;
        if (step.action == ACTION_CLOSE)
            mPty.CloseMaster();
        else if (step.action == ACTION_REPLY && step.responder)
        {
            const std::string reply = step.responder(request);
            if (!reply.empty())
                mPty.Write(ScriptedBoard::Bytes(reply));
        }
    }

    PseudoTerminal mPty;
    std::string mOutgoing; // guarded by mMutex
};

#endif
