#include "utils/ithread.h"

#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

IThread::IThread(IRunnable* runnable) : wxThread(wxTHREAD_JOINABLE), mIRunnable(runnable) {}

IThread::~IThread() = default;

bool IThread::Proceed()
{
    return !TestDestroy();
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
