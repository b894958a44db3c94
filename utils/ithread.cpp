#include "utils/ithread.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

IThread::IThread(IRunnable* runnable) : wxThread(wxTHREAD_JOINABLE), mIRunnable(runnable) {}

IThread::~IThread() = default;

bool IThread::Proceed()
{
    // Delete() calls OnDelete before anything else, so the flag alone
    // tells; wxThread::TestDestroy would take the thread's lock, and a
    // simulated evaluation asks once per cycle.
    return !mEndRequested.load();
}

void IThread::OnDelete()
{
    mEndRequested = true;
    iWakeSleepers();
}

wxThread::ExitCode IThread::Entry()
{
    if (mIRunnable)
        mIRunnable->Run();
    return 0;
}

bool iStopRequested()
{
    IThread* thread = dynamic_cast<IThread*>(wxThread::This());
    return thread && !thread->Proceed();
}

bool iSleepUnlessStopped(unsigned long ms, unsigned long sliceMs)
{
    if (sliceMs == 0)
        sliceMs = 1;
    while (ms > 0)
    {
        if (iStopRequested())
            return false;
        const unsigned long slice = ms < sliceMs ? ms : sliceMs;
        iSleep(slice);
        ms -= slice;
    }
    return !iStopRequested();
}

void iSleep(unsigned long ms)
{
    if (wxThread::IsMain())
        wxMilliSleep(ms);
    else
        wxThread::Sleep(ms);
}

void iYield()
{
    if (wxThread::IsMain())
    {
        // Only an application with a running event loop has events to handle.
        wxAppConsole* app = wxAppConsole::GetInstance();
        if (app && wxEventLoopBase::GetActive())
            app->Yield(true);
    }
    else
    {
        std::this_thread::yield();
    }
}

namespace
{
// The sleepers of iSleepUntil wait on one condition; a wake-up counts up
// the generation, so a sleeper knows it was woken rather than timed out.
std::mutex gSleepMutex;
std::condition_variable gSleepCondition;
unsigned long gSleepGeneration = 0;

// Linux lets a timed wait end up to the thread's timer slack late (50 us by
// default) to group wake-ups; a paced thread wants its wake-up on time.
void WakeUpOnTime()
{
#ifdef __linux__
    thread_local bool done = false;
    if (!done)
    {
        prctl(PR_SET_TIMERSLACK, SLEEP_TIMER_SLACK_NS, 0, 0, 0);
        done = true;
    }
#endif
}
} // namespace

bool iSleepUntil(std::chrono::steady_clock::time_point wakeUp)
{
    WakeUpOnTime();
    std::unique_lock<std::mutex> lock(gSleepMutex);
    const unsigned long generation = gSleepGeneration;
    // The wait ends on the monotonic clock's absolute time (libstdc++ waits
    // with pthread_cond_clockwait on CLOCK_MONOTONIC).
    return !gSleepCondition.wait_until(lock, wakeUp, [&] { return gSleepGeneration != generation; });
}

void iWakeSleepers()
{
    {
        std::lock_guard<std::mutex> lock(gSleepMutex);
        ++gSleepGeneration;
    }
    gSleepCondition.notify_all();
}
