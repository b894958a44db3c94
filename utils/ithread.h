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

// Sleeps on any thread (the GUI thread included).
void iSleep(unsigned long ms);
// On the GUI thread: handles pending GUI events once. Elsewhere: gives up the time slice.
void iYield();

#endif
