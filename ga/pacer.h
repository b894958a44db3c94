#ifndef MORAVEL_GA_PACER_H
#define MORAVEL_GA_PACER_H

#include <chrono>
#include <functional>
#include <limits>

// The cycle arithmetic of one epoch: lifetime T = lifetime s x 1000 ms,
// cycle time C ms, N = T / C cycles (integer division) and activity storage
// for ceil(T / C) cycles. Cycle counters and the networks' activity storage
// are 16 bits wide, so an epoch is valid only with C >= 1 and at most 65535
// cycles.
struct EpochTiming
{
    unsigned long long lifetimeMs = 0;
    unsigned long long cycleTimeMs = 0;
    unsigned short numCycles = 0;
    unsigned short storageCycles = 0;
    bool valid = false;

    static EpochTiming From(unsigned int lifetimeSeconds, unsigned int cycleTimeMs);
};

// Paces the steps of one phase of an epoch (preparation or live phase) to
// the cycle time: a step runs only once strictly more than one cycle time has
// passed since the previous step (since the start of the phase for the first
// one). A late step delays the next one; steps are never skipped or caught up.
//
// Time is read from the monotonic clock with sub-millisecond resolution. The
// wait is one sleep to an absolute time on that clock (iSleepUntil): the time
// the step is due, less a spin margin that is then spun out with the clock
// alone. A sleeping thread wakes about 0.13 ms late on the machines measured;
// a 0.15 ms spin takes that lateness away (p99 about 0.02 ms instead of
// 0.2 ms) for under half a percent of a core at 20 ms cycles, see
// bench/pacing_bench.cpp. A stop request of the
// worker thread and an interrupt of the population wake the sleep at once
// (IThread::OnDelete, Population::SetInterrupt call iWakeSleepers); every
// other stop condition is looked at again after at most MAX_SLEEP_MS.
//
// An unpaced pacer (simulation) admits every step at once.
class Pacer
{
public:
    // The last stretch before a step is due that is spun instead of slept.
    static constexpr double SPIN_MARGIN_MS = 0.15;
    // Longest single sleep: how late a condition that wakes nobody is seen
    // at most. The view's request to paint the objects of the evaluation is
    // one: it waits for the worker's next stop check (at most 50 ms). At
    // 20 ms cycles one sleep still covers a whole wait.
    static constexpr double MAX_SLEEP_MS = 20.0;

    Pacer(double cycleTimeMs, bool paced);

    // Starts the phase: the stopwatch reads 0 and no step has run yet.
    void Start();
    // Milliseconds since Start.
    double Elapsed() const;

    // Waits until the next step is due and returns true; that reading
    // becomes the time of the last step. Before every check the current
    // reading is passed to `stop`: when it returns true the wait ends at
    // once with false. A `deadline` (in phase time) ends the sleeping early
    // so that a stop condition bound to that time is seen when it is reached.
    // Unpaced, a step is due at once, and the clock is read only for a finite
    // deadline (without one `stop` sees the previous reading).
    bool WaitForStep(const std::function<bool(double elapsedMs)>& stop,
                     double deadline = std::numeric_limits<double>::infinity());

    // Other margins and sleep slices than the defaults, for measuring them.
    void SetSpinMargin(double ms) { mSpinMargin = ms; }
    void SetMaxSleep(double ms) { mMaxSleep = ms; }

    // The phase time of the last admitted step (0 before the first).
    double GetLastStep() const { return mLastStep; }
    // The last reading taken by WaitForStep (0 before the first).
    double GetLastReading() const { return mLastReading; }
    double GetCycleTime() const { return mCycleTime; }
    bool IsPaced() const { return mPaced; }

private:
    typedef std::chrono::steady_clock Clock;

    double mCycleTime;
    bool mPaced;
    double mSpinMargin;
    double mMaxSleep;
    Clock::time_point mStart;
    double mLastStep;
    double mLastReading;
};

#endif
