#include "ga/pacer.h"

#include <algorithm>
#include <thread>

EpochTiming EpochTiming::From(unsigned int lifetimeSeconds, unsigned int cycleTimeMs)
{
    EpochTiming timing;
    timing.lifetimeMs = (unsigned long long)lifetimeSeconds * 1000ull;
    timing.cycleTimeMs = cycleTimeMs;
    if (cycleTimeMs == 0)
        return timing;
    const unsigned long long cycles = timing.lifetimeMs / cycleTimeMs;
    const unsigned long long storage = (timing.lifetimeMs + cycleTimeMs - 1) / cycleTimeMs;
    if (storage > 65535ull)
        return timing;
    timing.numCycles = (unsigned short)cycles;
    timing.storageCycles = (unsigned short)storage;
    timing.valid = true;
    return timing;
}

Pacer::Pacer(double cycleTimeMs, bool paced)
    : mCycleTime(cycleTimeMs), mPaced(paced), mStart(Clock::now()), mLastStep(0.0), mLastReading(0.0)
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
    for (;;)
    {
        const double now = Elapsed();
        mLastReading = now;
        if (stop && stop(now))
            return false;
        if (!mPaced || now - mLastStep > mCycleTime)
        {
            mLastStep = now;
            return true;
        }
        // Wake up for whatever comes first: the step or the deadline.
        const double wake = std::min(mLastStep + mCycleTime, deadline);
        const double remaining = wake - now;
        if (remaining > SPIN_MARGIN_MS)
        {
            const double slice = std::min(remaining - SPIN_MARGIN_MS, MAX_SLEEP_MS);
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(slice));
        }
        else
        {
            std::this_thread::yield();
        }
    }
}
