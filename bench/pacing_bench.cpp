// How punctually the evaluation's pacer starts control cycles, and what the
// waiting costs. Lateness is measured from the earliest moment the pacing
// rule allows a cycle (one cycle time after the previous one). The CPU
// figure is the process's user and system time per second of wall time
// (the pacer is its only busy thread).
//
// The pacer as the evaluation uses it (one sleep to its spin margin before the
// due time, then a spin; 1 us timer slack) is measured at 20 ms and 100 ms
// cycles, next to the alternatives it was chosen from at 20 ms: no spin,
// other spin margins, the default timer slack of 50 us, sleep slices of 2 ms,
// and the previous wait (2 ms sleeps to 1 ms before the due time, then
// yielding until it). The machine's load average is printed first: on a
// loaded machine the lateness is mostly the scheduler's.
//
// Usage: pacing_bench [cycles per run] (default 200).
#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "ga/pacer.h"
#include "utils/ithread.h"

namespace
{
typedef std::chrono::steady_clock Clock;

double CpuSeconds()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Figures
{
    double mean = 0.0, p99 = 0.0, max = 0.0, cpu = 0.0;
};

// Runs `cycles` steps through `wait`, which returns the phase time of the
// step it admitted.
Figures Measure(double cycleTime, int cycles, const std::function<double()>& wait)
{
    std::vector<double> lateness;
    lateness.reserve(cycles);
    const double cpuStart = CpuSeconds();
    const Clock::time_point wallStart = Clock::now();
    double previous = 0.0;
    for (int i = 0; i < cycles; ++i)
    {
        const double step = wait();
        lateness.push_back(step - (previous + cycleTime));
        previous = step;
    }
    const double wall = Ms(Clock::now() - wallStart) / 1000.0;
    Figures f;
    f.cpu = (CpuSeconds() - cpuStart) / wall;
    for (double l : lateness)
        f.mean += l / (double)lateness.size();
    std::sort(lateness.begin(), lateness.end());
    f.p99 = lateness[std::min(lateness.size() - 1, (size_t)(0.99 * (double)lateness.size()))];
    f.max = lateness.back();
    return f;
}

Figures MeasurePacer(double cycleTime, int cycles, double spinMargin = Pacer::SPIN_MARGIN_MS,
                     double maxSleep = Pacer::MAX_SLEEP_MS)
{
    Pacer pacer(cycleTime, true);
    pacer.SetSpinMargin(spinMargin);
    pacer.SetMaxSleep(maxSleep);
    pacer.Start();
    return Measure(cycleTime, cycles, [&] {
        pacer.WaitForStep(nullptr);
        return pacer.GetLastStep();
    });
}

// The wait the pacer had before: sleep slices of at most 2 ms until 1 ms
// before the due time, then yield the processor between clock readings.
Figures MeasurePreviousWait(double cycleTime, int cycles)
{
    const Clock::time_point start = Clock::now();
    double last = 0.0;
    return Measure(cycleTime, cycles, [&] {
        for (;;)
        {
            const double now = Ms(Clock::now() - start);
            if (now - last > cycleTime)
            {
                last = now;
                return now;
            }
            const double remaining = last + cycleTime - now;
            if (remaining > 1.0)
                std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(std::min(remaining - 1.0, 2.0)));
            else
                std::this_thread::yield();
        }
    });
}

void Print(const char* what, double cycleTime, const Figures& f)
{
    std::printf("  %-56s %4.0f ms  mean %.3f ms  p99 %.3f ms  max %.3f ms  CPU %5.2f %% of a core\n", what,
                cycleTime, f.mean, f.p99, f.max, f.cpu * 100.0);
}
} // namespace

int main(int argc, char** argv)
{
    const int cycles = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    double load[3] = {0, 0, 0};
    if (FILE* f = std::fopen("/proc/loadavg", "r"))
    {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = load[1] = load[2] = -1.0;
        std::fclose(f);
    }
    std::printf("Paced cycle starts, %d cycles per run; load average %.2f %.2f %.2f, %u cores\n", cycles, load[0],
                load[1], load[2], std::thread::hardware_concurrency());
    Print("pacer as used", 20.0, MeasurePacer(20.0, cycles));
    Print("the same, one sleep to the due time without a spin", 20.0, MeasurePacer(20.0, cycles, 0.0));
    for (double margin : {0.1, 0.2, 0.3})
    {
        char what[80];
        std::snprintf(what, sizeof what, "the same, sleeping to %.2f ms before and spinning", margin);
        Print(what, 20.0, MeasurePacer(20.0, cycles, margin));
    }
    Print("the same, with sleep slices of 2 ms", 20.0, MeasurePacer(20.0, cycles, Pacer::SPIN_MARGIN_MS, 2.0));
    // The first sleep sets the thread's timer slack; it is put back to the
    // default before the pacer runs.
    Figures defaultSlack;
    std::thread([&] {
        iSleepUntil(Clock::now());
        prctl(PR_SET_TIMERSLACK, 0UL, 0, 0, 0);
        defaultSlack = MeasurePacer(20.0, cycles);
    }).join();
    Print("the same, with the default timer slack (50 us)", 20.0, defaultSlack);
    Print("previous wait (2 ms sleeps to 1 ms before, then yields)", 20.0, MeasurePreviousWait(20.0, cycles));
    Print("pacer as used", 100.0, MeasurePacer(100.0, cycles));
    return 0;
}
