// Speed of a full control cycle through the workbench's serial link against
// the moravel-arena program in lockstep mode: a Khepera with its basic
// protocol on a SerialPort, the "Infrared Braitenberg" experiment and a
// random perceptron, running the cycles an evaluation runs (ProcessNNOutput,
// ReadSensors, SetNNInput, Compute, ComputeFitness), with the ten reflex
// cycles at the start of every 400-cycle epoch. Printed: control cycles per
// second (goal at least 2,000) and the time one 400-cycle epoch takes.
//
// Usage: link_bench [seconds, default 3] [world, default the shipped default]
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/init.h>

#include "comm/serialport.h"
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

// Counts the error lines, so that a run with failing exchanges is not taken
// for a fast one.
class CountingSink : public IStatusSink
{
public:
    void PostStatusLine(const wxString&) override {}
    void PostStatusLineErr(const wxString& text, signed char error) override
    {
        if (errors++ < 5)
            std::fprintf(stderr, "%s\n", FormatStatusLineErr(text, error).utf8_str().data());
    }
    long errors = 0;
};

// moravel-arena in lockstep mode in a child process, linked at `link`.
class ArenaProcess
{
public:
    bool Start(const std::string& link, const std::string& world)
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
            std::vector<std::string> args = {MORAVEL_ARENA_EXE, "--mode", "lockstep", "--seed", "1", "--link", link};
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
} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    const std::string world = argc > 2 ? argv[2] : "";
    wxInitializer wx;
    CountingSink sink;
    SetStatusSink(&sink);

    char dirTemplate[] = "/tmp/link_bench.XXXXXX";
    if (!mkdtemp(dirTemplate))
        return 1;
    const std::string dir = dirTemplate;
    const std::string link = dir + "/khepera";
    int status = 0;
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
            Khepera robot;
            robot.SetCommLink(&port);
            robot.Initialize();
            KheperaExperiment experiment;
            experiment.SetRobot(&robot);
            if (robot.Connect() != 0 || experiment.InitRobot() != 0)
            {
                std::fprintf(stderr, "link_bench: couldn't connect to the arena\n");
                status = 1;
            }
            else
            {
                RandomTools::Init(1);
                BenchContext context;
                PerceptronFactory factory(&context);
                Genome genome(factory.GetGenomeLength(), 0, 0);
                std::unique_ptr<NeuralNetwork> network(factory.Create(&genome));
                experiment.SetNeuralNetwork(network.get());
                network->AllocActivityStorage(EPOCH_CYCLES);

                long cycles = 0;
                double fitness = 0.0;
                const Clock::time_point start = Clock::now();
                while (Since(start) < seconds)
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
                        fitness += experiment.ComputeFitness();
                        ++cycles;
                    }
                }
                const double elapsed = Since(start);
                experiment.SetNeuralNetwork(nullptr);
                robot.Disconnect();
                const double rate = cycles / elapsed;
                std::printf("link: %ld control cycles (with %d reflex cycles per %d) in %.2f s\n", cycles,
                            REFLEX_CYCLES, EPOCH_CYCLES, elapsed);
                std::printf("link: %.0f control cycles per second (goal 2000), a %d-cycle epoch in %.3f s, "
                            "%.0f times real time at 100 ms per cycle\n",
                            rate, EPOCH_CYCLES, (EPOCH_CYCLES + REFLEX_CYCLES) / rate, rate * 0.1);
                std::printf("link: mean fitness per cycle %.3f, %ld error lines\n", fitness / cycles, sink.errors);
                if (sink.errors > 0)
                    status = 1;
            }
        }
    }
    unlink(link.c_str());
    rmdir(dir.c_str());
    SetStatusSink(nullptr);
    return status;
}
