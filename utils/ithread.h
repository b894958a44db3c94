#ifndef MORAVEL_UTILS_ITHREAD_H
#define MORAVEL_UTILS_ITHREAD_H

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

private:
    IRunnable* mIRunnable;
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

#endif
