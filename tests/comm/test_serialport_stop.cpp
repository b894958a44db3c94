// A stop request reaches a worker that waits on a silent robot: the serial
// port's receives give up after the current empty read with the code of a
// time-out, instead of waiting out their seconds.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "comm/serialport.h"
#include "support/capturestatus.h"
#include "support/pty.h"
#include "utils/ithread.h"

namespace
{
typedef std::chrono::steady_clock Clock;

enum ReceiveKind
{
    RECEIVE_STRING,
    RECEIVE_BUFFER
};

struct StopCase
{
    const char* name;
    ReceiveKind kind;
    std::string sentBefore; // what the robot sends before it falls silent
    signed char code;       // the time-out code the receive returns
    const char* statusLine; // the status line of that time-out, or null
};

// One receive on the port, run by a worker thread.
class ReceiveJob : public IRunnable
{
public:
    ReceiveJob(SerialPort& port, ReceiveKind kind) : mPort(port), mKind(kind) {}
    void Run() override
    {
        signed char code;
        if (mKind == RECEIVE_STRING)
        {
            wxString line;
            code = mPort.ReceiveString(line);
        }
        else
        {
            unsigned char block[10];
            code = mPort.ReceiveBuffer(block, sizeof block);
        }
        result = code;
        done = true;
    }
    std::atomic<int> result{-100};
    std::atomic<bool> done{false};

private:
    SerialPort& mPort;
    ReceiveKind mKind;
};

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

class SerialPortStop : public ::testing::TestWithParam<StopCase>
{
};

TEST_P(SerialPortStop, AWaitingWorkerEndsWithinAFractionOfASecondOfItsStopRequest)
{
    const StopCase& c = GetParam();
    CaptureStatus status;
    PseudoTerminal pty;
    ASSERT_TRUE(pty.IsOk());
    SerialPort port;
    port.SetCommPort(pty.SlavePath());
    ASSERT_EQ(0, port.Connect());
    ASSERT_TRUE(c.sentBefore.empty() || pty.Write(c.sentBefore));

    ReceiveJob job(port, c.kind);
    std::unique_ptr<IThread> worker(new IThread(&job));
    ASSERT_EQ(wxTHREAD_NO_ERROR, worker->Create());
    ASSERT_EQ(wxTHREAD_NO_ERROR, worker->Run());
    // Long enough to have taken what was sent and to be waiting for more;
    // far shorter than any of the waits (5 s and more) on its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_FALSE(job.done) << "the receive was expected to be still waiting";

    const Clock::time_point asked = Clock::now();
    worker->Delete();
    const double waited = std::chrono::duration<double>(Clock::now() - asked).count();
    ASSERT_TRUE(job.done);
    EXPECT_LT(waited, 0.3) << "one empty read is about 100 ms";
    EXPECT_EQ(c.code, job.result);
    if (c.statusLine)
    {
        EXPECT_TRUE(status.Has(c.statusLine)) << status.Dump();
    }
    else
    {
        EXPECT_TRUE(status.Lines().empty()) << status.Dump();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SerialPortStop,
    ::testing::Values(
        StopCase{"SilentRobotBeforeALine", RECEIVE_STRING, "", 2, nullptr},
        StopCase{"LineWithoutEnd", RECEIVE_STRING, "e,12", 3,
                 "SerialPort - ReceiveString - Couldn't receive string (no end of line)."},
        StopCase{"BlockCutShort", RECEIVE_BUFFER, "\x01\x02\x03\x04\x05\x06", 2,
                 "SerialPort - ReceiveBuffer - Read 6 bytes, expected 10."}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// Data that is there is still delivered to a worker that is asked to end:
// only the waiting is cut short.
TEST(SerialPortStopTest, ALineThatHasArrivedIsStillReceivedAfterTheStopRequest)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.IsOk());
    SerialPort port;
    port.SetCommPort(pty.SlavePath());
    ASSERT_EQ(0, port.Connect());

    struct Job : IRunnable
    {
        SerialPort* port;
        signed char code = -100;
        wxString line;
        void Run() override
        {
            // Wait for the stop request, then find the reply in the port.
            IThread* self = static_cast<IThread*>(wxThread::This());
            while (self->Proceed())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            code = port->ReceiveString(line);
        }
    } job;
    job.port = &port;
    ASSERT_TRUE(pty.Write("d\r\n"));
    std::unique_ptr<IThread> worker(new IThread(&job));
    ASSERT_EQ(wxTHREAD_NO_ERROR, worker->Create());
    ASSERT_EQ(wxTHREAD_NO_ERROR, worker->Run());
    worker->Delete();
    EXPECT_EQ(0, job.code);
    EXPECT_EQ("d\r\n", job.line);
}
} // namespace
