// Cost of the remote-control relay: a Khepera (basic protocol) reading its
// sensors and setting its wheels, cycle after cycle, measured in one run
//  - through the TCP/IP link and a remote-control server on loopback whose
//    own link is the in-process "Simulated arena";
//  - on the "Simulated arena" link directly (the same world and seed).
// Both run on worker threads as an evolution does. Reported: cycles per
// second, line exchanges per cycle and the relay's time per exchange.
//
// Usage: remote_bench [seconds per link, default 3]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <wx/init.h>
#include <wx/socket.h>

#include "bench/errorcountingsink.h"
#include "comm/simulatedarena.h"
#include "comm/tcpip/commlinkserver.h"
#include "comm/tcpip/tcpip.h"
#include "robot/khepera.h"
#include "utils/ithread.h"
#include "utils/statusline.h"

namespace
{
using Clock = std::chrono::steady_clock;

// A link that counts the lines a robot sends through it.
class CountingLink : public CommLink
{
public:
    explicit CountingLink(CommLink* inner) : mInner(inner) {}
    wxString GetXMLName() override { return mInner->GetXMLName(); }
    signed char Connect() override
    {
        const signed char code = mInner->Connect();
        mConnected = code == 0;
        return code;
    }
    signed char Disconnect() override
    {
        mConnected = false;
        return mInner->Disconnect();
    }
    signed char SendBuffer(const unsigned char* b, unsigned short n) override { return mInner->SendBuffer(b, n); }
    signed char ReceiveBuffer(unsigned char* b, unsigned short n) override { return mInner->ReceiveBuffer(b, n); }
    signed char SendString(const wxString& s) override
    {
        ++sent;
        return mInner->SendString(s);
    }
    signed char ReceiveString(wxString& s) override { return mInner->ReceiveString(s); }
    long sent = 0;

private:
    CommLink* mInner;
};

struct Result
{
    long cycles = 0;
    long lines = 0;
    double seconds = 0;
};

// Drives the Khepera on `link` for `seconds` on a worker thread.
Result Drive(CommLink* link, double seconds)
{
    struct Job : IRunnable
    {
        CommLink* link;
        double seconds;
        Result result;
        void Run() override
        {
            CountingLink counting(link);
            Khepera khepera;
            khepera.SetCommLink(&counting);
            khepera.Initialize();
            if (khepera.Connect() != 0)
            {
                std::fprintf(stderr, "remote_bench: the Khepera did not connect\n");
                return;
            }
            counting.sent = 0;
            float speeds[3] = {0.4f, 0.3f, 0.0f};
            const Clock::time_point start = Clock::now();
            while (std::chrono::duration<double>(Clock::now() - start).count() < seconds)
            {
                khepera.ReadSensors();
                khepera.SetMotors(speeds);
                ++result.cycles;
            }
            result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            result.lines = counting.sent;
            khepera.Disconnect();
        }
    } job;
    job.link = link;
    job.seconds = seconds;
    IThread thread(&job);
    if (thread.Create() != wxTHREAD_NO_ERROR || thread.Run() != wxTHREAD_NO_ERROR)
        return job.result;
    thread.Wait();
    return job.result;
}
} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    if (!initializer.IsOk())
        return 1;
    wxSocketBase::Initialize();
    ErrorCountingSink sink;
    SetStatusSink(&sink);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;

    SimulatedArena served;
    served.SetSeed(1);
    CommLinkServer server(&served);
    if (!server.Start(0, false))
    {
        std::fprintf(stderr, "remote_bench: the server cannot listen\n");
        return 1;
    }
    TcpIp remote;
    remote.SetPort(server.GetPort());
    const Result relayed = Drive(&remote, seconds);
    server.Stop();

    SimulatedArena direct;
    direct.SetSeed(1);
    const Result local = Drive(&direct, seconds);

    if (relayed.cycles == 0 || local.cycles == 0)
        return 1;
    const double relayedRate = relayed.cycles / relayed.seconds;
    const double localRate = local.cycles / local.seconds;
    const double linesPerCycle = (double)relayed.lines / relayed.cycles;
    std::printf("TCP/IP through the server: %.0f cycles/s (%.1f line exchanges per cycle)\n", relayedRate,
                linesPerCycle);
    std::printf("Simulated arena directly:  %.0f cycles/s\n", localRate);
    std::printf("relay cost per exchange:   %.1f us\n",
                (1e6 / relayedRate - 1e6 / localRate) / linesPerCycle);
    std::printf("error lines: %ld\n", sink.errors.load());
    SetStatusSink(nullptr);
    return sink.errors.load() == 0 ? 0 : 1;
}
