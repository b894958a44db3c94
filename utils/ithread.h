#ifndef MORAVEL_UTILS_ITHREAD_H
#define MORAVEL_UTILS_ITHREAD_H

#include <atomic>
#include <chrono>

#include <wx/thread.h>

#include "utils/irunnable.h"

// A joinable worker thread running one IRunnable (borrowed).
// Owner protocol: new IThread(job); Create(); Run(); ... Delete() asks the
// thread to end and waits until Entry() has returned; then delete the object.
class IThread : public wxThread
{
public:
    explicit IThread(IRunnable* runnable);
    ~IThread() override;

    // True while nobody has asked this thread to end. Call it from the thread itself.
    bool Proceed();

protected:
    ExitCode Entry() override;
    // Delete() calls this (on the deleting thread) before it waits: the
    // request is recorded and a sleep in iSleepUntil is cut short, so the
    // job sees the request at once however long it meant to sleep.
    void OnDelete() override;

private:
    IRunnable* mIRunnable;
    std::atomic<bool> mEndRequested{false};
};

// True when the calling thread is a worker (IThread) that has been asked to
// end. Waits on a robot, a board or a socket check it between short slices,
// so that a silent peer never holds up a stop request.
bool iStopRequested();
// Sleeps on any thread (the GUI thread included).
void iSleep(unsigned long ms);
// Sleeps `ms` milliseconds in slices of at most `sliceMs`, and returns early
// (false) when the calling worker is asked to end; true after the full time.
bool iSleepUnlessStopped(unsigned long ms, unsigned long sliceMs = 20);
// On the GUI thread: handles pending GUI events once. Elsewhere: gives up the time slice.
void iYield();
// How late the timed waits of a thread that has slept in iSleepUntil may
// end at most, beyond the scheduler's own delay.
const unsigned long SLEEP_TIMER_SLACK_NS = 1000;
// Sleeps until `wakeUp` on the monotonic clock (an absolute time, so a late
// start does not make the sleep end late). Returns true when the time has
// come, false when iWakeSleepers cut the sleep short: the caller then
// checks whatever it waits for and sleeps again if need be. On Linux the
// first call sets the calling thread's timer slack to
// SLEEP_TIMER_SLACK_NS, so that its timed waits end on time.
bool iSleepUntil(std::chrono::steady_clock::time_point wakeUp);
// Wakes every thread sleeping in iSleepUntil: for a request that a sleeping
// job must see now (a thread asked to end, an interrupted evaluation).
void iWakeSleepers();

#endif
