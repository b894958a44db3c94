// How punctually the evaluation's pacer starts control cycles, and what the
// waiting costs: 200 paced cycles at 20 ms and at 100 ms. Lateness is
// measured from the earliest moment the pacing rule allows a cycle (one
// cycle time after the previous one). The CPU figure is the process's user
// and system time per second of wall time.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "ga/pacer.h"

namespace
{
double CpuSeconds()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

void Run(double cycleTime, int cycles)
{
    Pacer pacer(cycleTime, true);
    std::vector<double> lateness;
    lateness.reserve(cycles);
    const double cpuStart = CpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    pacer.Start();
    double previous = 0.0;
    for (int i = 0; i < cycles; ++i)
    {
        if (!pacer.WaitForStep(nullptr))
            break;
        const double step = pacer.GetLastStep();
        lateness.push_back(step - (previous + cycleTime));
        previous = step;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = CpuSeconds() - cpuStart;

    double sum = 0.0;
    for (double l : lateness)
        sum += l;
    std::vector<double> sorted = lateness;
    std::sort(sorted.begin(), sorted.end());
    const size_t p99 = std::min(sorted.size() - 1, (size_t)(0.99 * (double)sorted.size()));
    std::printf("cycle %5.0f ms, %d cycles: lateness mean %.3f ms, p99 %.3f ms, max %.3f ms; "
                "CPU %.4f s per s of wall time (%.2f s wall)\n",
                cycleTime, (int)lateness.size(), sum / (double)lateness.size(), sorted[p99], sorted.back(),
                cpu / wall, wall);
}
} // namespace

int main()
{
    Run(20.0, 200);
    Run(100.0, 200);
    return 0;
}
