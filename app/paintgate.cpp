#include "app/paintgate.h"

#include <chrono>

#include "utils/ithread.h"

void PaintGate::SetWorkerActive(bool active)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mActive = active;
    mCondition.notify_all();
}

void PaintGate::Checkpoint()
{
    if (!mRequested.load())
        return;
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mRequested.load())
        return;
    mHeld = true;
    mCondition.notify_all();
    // The GUI thread clears the request when it has drawn, or gives up.
    mCondition.wait(lock, [this] { return !mRequested.load(); });
    mHeld = false;
}

bool PaintGate::Run(const std::function<void()>& draw, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mActive)
    {
        draw();
        return true;
    }
    mRequested = true;
    // A worker sleeping until its next control cycle would reach the
    // checkpoint only when it wakes: wake it now, it checks in and sleeps on.
    iWakeSleepers();
    // The lock stays held while drawing: a worker that reached the
    // checkpoint cannot leave it before the request is cleared, and a
    // worker that ends its job meanwhile does so after the drawing.
    const bool free = mCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                          [this] { return mHeld || !mActive; });
    if (free)
        draw();
    mRequested = false;
    lock.unlock();
    mCondition.notify_all();
    return free;
}

signed char StartGatedWorker(std::unique_ptr<IThread>& thread, IRunnable* job, PaintGate& gate)
{
    gate.SetWorkerActive(true);
    thread.reset(new IThread(job));
    wxThreadError error = thread->Create();
    if (error == wxTHREAD_NO_ERROR)
        error = thread->Run();
    if (error != wxTHREAD_NO_ERROR)
    {
        // A created thread waits for Run; Delete lets it end.
        thread->Delete();
        thread->Wait();
        thread.reset();
        gate.SetWorkerActive(false);
    }
    return (signed char)error;
}
