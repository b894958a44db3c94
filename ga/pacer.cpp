/*
 * Turns a lifetime and a cycle time into cycle counts, and holds back the steps of a phase until
 * they are due. Start sets the zero point of the readings; WaitForStep then loops between reading
 * the clock, asking the stop condition and sleeping.
 */
#include "ga/pacer.h"

#include <algorithm>
#include <limits>

#include "utils/ithread.h"

EpochTiming EpochTiming::From(unsigned int lifetimeSeconds, unsigned int cycleTimeMs)
{
    EpochTiming timing;
    timing.lifetimeMs = (unsigned long long)lifetimeSeconds * 1000ull;
    timing.cycleTimeMs = cycleTimeMs;
    if (cycleTimeMs == 0)
        return timing;
    const unsigned long long cycles = timing.lifetimeMs / cycleTimeMs;
    // Rounds up where cycles rounds down: 1000 ms at 300 ms gives 3 cycles but storage for 4.
    // Being the larger count, it is the one checked against 16 bits.
    const unsigned long long storage = (timing.lifetimeMs + cycleTimeMs - 1) / cycleTimeMs;
    if (storage > 65535ull)
        return timing;
    timing.numCycles = (unsigned short)cycles;
    timing.storageCycles = (unsigned short)storage;
    timing.valid = true;
    return timing;
}

Pacer::Pacer(double cycleTimeMs, bool paced)
    : mCycleTime(cycleTimeMs), mPaced(paced), mSpinMargin(SPIN_MARGIN_MS), mMaxSleep(MAX_SLEEP_MS),
      mStart(Clock::now()), mLastStep(0.0), mLastReading(0.0)
{
}

void Pacer::Start()
{
    mStart = Clock::now();
    mLastStep = 0.0;
    mLastReading = 0.0;
}

double Pacer::Elapsed() const
{
    return std::chrono::duration<double, std::milli>(Clock::now() - mStart).count();
}

bool Pacer::WaitForStep(const std::function<bool(double)>& stop, double deadline)
{
    // Unpaced steps follow each other at once; the clock is read only when
    // the deadline needs it.
    if (!mPaced)
    {
        const double now = deadline < std::numeric_limits<double>::infinity() ? Elapsed() : mLastReading;
        mLastReading = now;
        if (stop && stop(now))
            return false;
        mLastStep = now;
        return true;
    }
    for (;;)
    {
        const double now = Elapsed();
        mLastReading = now;
        if (stop && stop(now))
            return false;
        if (!mPaced || now - mLastStep > mCycleTime)
        {
            // Takes the actual reading: at 20 ms cycles, a step admitted at 25 puts the next one
            // after 45, not 40.
            mLastStep = now;
            return true;
        }
        // Sleep until whatever comes first: the step (less the spin margin),
        // the deadline, or the end of the longest sleep.
        const double wake = std::min(mLastStep + mCycleTime, deadline);
        // With the last step at 0 and 20 ms cycles, a reading of 5 sleeps until 19.85; from there
        // on the loop spins.
        const double until = std::min(wake - mSpinMargin, now + mMaxSleep);
        if (until > now)
            iSleepUntil(mStart + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double, std::milli>(until)));
    }
}
