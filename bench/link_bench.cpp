// Speed of a full control cycle through the workbench's links to the
// simulated arena: a Khepera with its basic protocol, the "Infrared
// Braitenberg" experiment and a random perceptron, running the cycles an
// evaluation runs (ProcessNNOutput, ReadSensors, SetNNInput, Compute,
// ComputeFitness), with the ten reflex cycles at the start of every 400-cycle
// epoch. Measured in one run, side by side:
//  - the Serial Port link against the moravel-arena program in lockstep mode
//    over its pseudo-terminal (cycles per second, the bytes of a cycle, the
//    context switches of both processes per cycle);
//  - a real Khepera's limit at 115,200 bit/s for those bytes (8N2: 11 bits
//    a byte), the reference the pseudo-terminal is compared with;
//  - the Bluetooth link to moravel-arena's simulated Bluetooth module (--hci)
//    in front of the same Khepera: HCI data packets, each confirmed;
//  - the "Simulated arena" link with the same world and seed, in-process.
// bench/link_bench.sh adds the system calls per cycle (counted by strace).
//
// Usage: link_bench [--cycles N] [--pty-only] [seconds, default 3] [world]
//   --cycles N  run exactly N cycles (whole epochs) instead of for a time
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/init.h>

#include "bench/errorcountingsink.h"
#include "comm/bluetooth.h"
#include "comm/serialport.h"
#include "comm/simulatedarena.h"
#include "exp/kheperaexperiment.h"
#include "ga/genome.h"
#include "nn/inncontext.h"
#include "nn/neuralnetwork.h"
#include "nn/perceptron/perceptronfactory.h"
#include "robot/khepera.h"
#include "utils/randomtools.h"
#include "utils/statusline.h"

#ifndef MORAVEL_ARENA_EXE
#define MORAVEL_ARENA_EXE "moravel-arena"
#endif

namespace
{
using Clock = std::chrono::steady_clock;

const int EPOCH_CYCLES = 400;
const int REFLEX_CYCLES = 10;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The experiment's sizes for the perceptron factory.
class BenchContext : public INNContext
{
public:
    unsigned char GetNumSensorNeurons() override { return KheperaExperiment::NUM_INPUTS; }
    unsigned char GetNumOutputNeurons() override { return KheperaExperiment::NUM_OUTPUTS; }
    wxString GetOutputDirectory() override { return "/tmp"; }
};

// moravel-arena in lockstep mode in a child process, linked at `link`
// (`lineOption` --hci: behind its simulated Bluetooth module).
class ArenaProcess
{
public:
    bool Start(const std::string& link, const std::string& world, const char* lineOption = "--link")
    {
        int out[2];
        if (pipe(out) != 0)
            return false;
        mPid = fork();
        if (mPid < 0)
            return false;
        if (mPid == 0)
        {
            dup2(out[1], 1);
            close(out[0]);
            std::vector<std::string> args = {MORAVEL_ARENA_EXE, "--mode", "lockstep", "--seed", "1", lineOption, link};
            if (!world.empty())
            {
                args.push_back("--world");
                args.push_back(world);
            }
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(&a[0]);
            argv.push_back(nullptr);
            execv(MORAVEL_ARENA_EXE, argv.data());
            _exit(127);
        }
        close(out[1]);
        mOut = out[0];
        // The program prints its link once it exists.
        std::string printed;
        while (printed.find("linked as") == std::string::npos || printed.back() != '\n')
        {
            pollfd p{mOut, POLLIN, 0};
            char c;
            if (poll(&p, 1, 5000) <= 0 || read(mOut, &c, 1) != 1)
                return false;
            printed += c;
        }
        return true;
    }
    pid_t Pid() const { return mPid; }
    ~ArenaProcess()
    {
        if (mPid > 0)
        {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
        if (mOut >= 0)
            close(mOut);
    }

private:
    pid_t mPid = -1;
    int mOut = -1;
};
// A link that counts the bytes that cross it, around the real one.
class CountingLink : public CommLink
{
public:
    explicit CountingLink(CommLink& inner) : mInner(inner) {}
    wxString GetXMLName() override { return mInner.GetXMLName(); }
    signed char Connect() override
    {
        const signed char r = mInner.Connect();
        mConnected = mInner.GetConnected();
        return r;
    }
    signed char Disconnect() override
    {
        const signed char r = mInner.Disconnect();
        mConnected = mInner.GetConnected();
        return r;
    }
    signed char SendBuffer(const unsigned char* buffer, unsigned short length) override
    {
        bytes += length;
        return mInner.SendBuffer(buffer, length);
    }
    signed char SendString(const wxString& string) override
    {
        bytes += string.length();
        return mInner.SendString(string);
    }
    signed char ReceiveBuffer(unsigned char* buffer, unsigned short length) override
    {
        const signed char r = mInner.ReceiveBuffer(buffer, length);
        bytes += r == 0 ? length : 0;
        return r;
    }
    signed char ReceiveString(wxString& string) override
    {
        const signed char r = mInner.ReceiveString(string);
        bytes += r == 0 ? string.length() : 0;
        return r;
    }
    signed char Synchronize() override { return mInner.Synchronize(); }
    long long bytes = 0;

private:
    CommLink& mInner;
};

// Voluntary and involuntary context switches of a process so far.
long ContextSwitches(pid_t pid)
{
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f)
        return 0;
    long total = 0, value = 0;
    char line[256];
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &value) == 1 ||
            std::sscanf(line, "nonvoluntary_ctxt_switches: %ld", &value) == 1)
            total += value;
    std::fclose(f);
    return total;
}

long OwnContextSwitches()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

struct RunResult
{
    bool ok = false;
    long cycles = 0;
    double seconds = 0;
    double fitness = 0;
    long long bytes = 0;
};

// The evaluation's cycles through `link` for `seconds`, or exactly `fixedCycles`.
RunResult RunCycles(CommLink& link, double seconds, long fixedCycles)
{
    RunResult result;
    CountingLink counting(link);
    Khepera robot;
    robot.SetCommLink(&counting);
    robot.Initialize();
    KheperaExperiment experiment;
    experiment.SetRobot(&robot);
    if (robot.Connect() != 0 || experiment.InitRobot() != 0)
        return result;
    RandomTools::Init(1);
    BenchContext context;
    PerceptronFactory factory(&context);
    Genome genome(factory.GetGenomeLength(), 0, 0);
    std::unique_ptr<NeuralNetwork> network(factory.Create(&genome));
    experiment.SetNeuralNetwork(network.get());
    network->AllocActivityStorage(EPOCH_CYCLES);
    counting.bytes = 0;
    const Clock::time_point start = Clock::now();
    while (fixedCycles > 0 ? result.cycles < fixedCycles : Since(start) < seconds)
    {
        for (unsigned short step = 0; step < REFLEX_CYCLES; ++step)
            experiment.InitEpoch(step);
        experiment.InitNeuralNetwork(network.get());
        for (int j = 0; j < EPOCH_CYCLES; ++j)
        {
            network->SetCurrentCycle((unsigned short)j);
            experiment.ProcessNNOutput();
            experiment.ReadSensors();
            experiment.SetNNInput();
            network->Compute();
            result.fitness += experiment.ComputeFitness();
            ++result.cycles;
        }
    }
    result.seconds = Since(start);
    result.bytes = counting.bytes;
    experiment.SetNeuralNetwork(nullptr);
    robot.Disconnect();
    result.ok = true;
    return result;
}
// The rate of `run` beside the pseudo-terminal's; false when the run could
// not connect.
bool ReportBeside(const char* label, const RunResult& run, const RunResult& pty)
{
    if (!run.ok)
    {
        std::fprintf(stderr, "link_bench: %s couldn't connect to the arena\n", label);
        return false;
    }
    const double rate = run.cycles / run.seconds;
    std::printf("%s %8.0f cycles/s, %.2f x the pseudo-terminal (mean fitness per cycle %.3f)\n", label, rate,
                rate / (pty.cycles / pty.seconds), run.fitness / run.cycles);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    long fixedCycles = 0;
    bool ptyOnly = false;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--cycles" && i + 1 < argc)
            fixedCycles = std::atol(argv[++i]);
        else if (arg == "--pty-only")
            ptyOnly = true;
        else
            rest.push_back(arg);
    }
    const double seconds = rest.size() > 0 ? std::atof(rest[0].c_str()) : 3.0;
    const std::string world = rest.size() > 1 ? rest[1] : "";
    wxInitializer wx;
    ErrorCountingSink sink;
    SetStatusSink(&sink);

    char dirTemplate[] = "/tmp/link_bench.XXXXXX";
    if (!mkdtemp(dirTemplate))
        return 1;
    const std::string dir = dirTemplate;
    const std::string link = dir + "/khepera";
    int status = 0;
    RunResult pty;
    {
        ArenaProcess arena;
        if (!arena.Start(link, world))
        {
            std::fprintf(stderr, "link_bench: couldn't start %s\n", MORAVEL_ARENA_EXE);
            status = 1;
        }
        else
        {
            SerialPort port;
            port.SetCommPort(wxString::FromUTF8(link.c_str()));
            const long switchesBefore = OwnContextSwitches() + ContextSwitches(arena.Pid());
            pty = RunCycles(port, seconds, fixedCycles);
            const long switches = OwnContextSwitches() + ContextSwitches(arena.Pid()) - switchesBefore;
            if (!pty.ok)
            {
                std::fprintf(stderr, "link_bench: couldn't connect to the arena\n");
                status = 1;
            }
            else
            {
                const double rate = pty.cycles / pty.seconds;
                const double bytesPerCycle = double(pty.bytes) / pty.cycles;
                const double baudLimit = 115200.0 / 11.0 / bytesPerCycle;
                std::printf("link: %ld control cycles (with %d reflex cycles per %d) in %.2f s\n", pty.cycles,
                            REFLEX_CYCLES, EPOCH_CYCLES, pty.seconds);
                std::printf("pseudo-terminal:  %8.0f cycles/s, a %d-cycle epoch in %.3f s, %.1f context switches "
                            "per cycle (both processes)\n",
                            rate, EPOCH_CYCLES, (EPOCH_CYCLES + REFLEX_CYCLES) / rate, double(switches) / pty.cycles);
                std::printf("real Khepera:     %8.0f cycles/s at 115200 bit/s for the %.1f bytes of a cycle; the "
                            "pseudo-terminal is %.1f x that\n",
                            baudLimit, bytesPerCycle, rate / baudLimit);
                std::printf("link: mean fitness per cycle %.3f, %ld error lines\n", pty.fitness / pty.cycles,
                            sink.errors.load());
            }
        }
    }
    unlink(link.c_str());
    if (status == 0 && !ptyOnly)
    {
        const std::string btLink = dir + "/khepera-bt";
        ArenaProcess arena;
        if (!arena.Start(btLink, world, "--hci"))
        {
            std::fprintf(stderr, "link_bench: couldn't start %s --hci\n", MORAVEL_ARENA_EXE);
            status = 1;
        }
        else
        {
            Bluetooth bluetooth;
            bluetooth.SetCommPort(wxString::FromUTF8(btLink.c_str()));
            // The robot's module address that moravel-arena's inquiry reports.
            bluetooth.SetRobotAddress("00:2B:00:00:00:01");
            if (!ReportBeside("Bluetooth link:  ", RunCycles(bluetooth, seconds, fixedCycles), pty))
                status = 1;
        }
        unlink(btLink.c_str());
    }
    rmdir(dir.c_str());
    if (status == 0 && !ptyOnly)
    {
        SimulatedArena simulated;
        if (!world.empty())
            simulated.SetWorld(wxString::FromUTF8(world.c_str()));
        if (!ReportBeside("in-process arena:", RunCycles(simulated, seconds, fixedCycles), pty))
            status = 1;
    }
    if (sink.errors > 0)
        status = 1;
    SetStatusSink(nullptr);
    return status;
}
