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
// Time is read from a monotonic clock with sub-millisecond resolution. The
// wait sleeps until shortly before the step is due and then spins, yielding
// the processor between readings, so that a step starts within a fraction of
// a millisecond of its due time without keeping a core busy. The sleeps are
// short, so a stop condition is noticed within a few milliseconds.
//
// An unpaced pacer (simulation) admits every step at once.
class Pacer
{
public:
    // Sleep slices end this long before the wake-up time; the rest is spun.
    static constexpr double SPIN_MARGIN_MS = 1.0;
    // Longest single sleep, which bounds how late a stop is noticed.
    static constexpr double MAX_SLEEP_MS = 2.0;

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
    bool WaitForStep(const std::function<bool(double elapsedMs)>& stop,
                     double deadline = std::numeric_limits<double>::infinity());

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
    Clock::time_point mStart;
    double mLastStep;
    double mLastReading;
};

#endif
