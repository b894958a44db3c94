/*
 * Runs small jobs on IThread and checks the order its users keep: Create, Run, then Wait or
 * Delete, and after that the C++ delete of the thread object. The jobs report through atomics
 * because the main thread reads them while the worker may still run. Sleeping and yielding are
 * checked on the main thread and on a plain std::thread.
 */
#include <atomic>
#include <thread>

#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include "utils/ithread.h"

namespace
{
// A job that loops until its thread is asked to end.
class LoopingJob : public IRunnable
{
public:
    void Run() override
    {
        running = true;
        while (thread->Proceed())
        {
            ++loops;
            iSleep(1);
        }
        finished = true;
    }
    // Must be set before the thread runs, since Run dereferences it at once.
    IThread* thread = nullptr;
    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};
    std::atomic<int> loops{0};
};

class OneShotJob : public IRunnable
{
public:
    void Run() override { ran = !wxThread::IsMain(); }
    std::atomic<bool> ran{false};
};
} // namespace

TEST(IThreadTest, RunsTheJobInAWorkerThreadAndJoins)
{
    OneShotJob job;
    IThread* thread = new IThread(&job);
    ASSERT_EQ(wxTHREAD_NO_ERROR, thread->Create());
    ASSERT_EQ(wxTHREAD_NO_ERROR, thread->Run());
    thread->Wait();
    delete thread;
    EXPECT_TRUE(job.ran.load());
}

TEST(IThreadTest, DeleteEndsAPollingJobAndWaitsForIt)
{
    LoopingJob job;
    IThread* thread = new IThread(&job);
    job.thread = thread;
    ASSERT_EQ(wxTHREAD_NO_ERROR, thread->Create());
    ASSERT_EQ(wxTHREAD_NO_ERROR, thread->Run());
    // Three loops prove that Delete meets a job in mid-loop.
    while (job.loops < 3)
        wxMilliSleep(1);
    EXPECT_FALSE(job.finished.load());
    thread->Delete(); // sets the end request and waits for Entry to return
    EXPECT_TRUE(job.finished.load());
    delete thread;
}

TEST(IThreadTest, SleepAndYieldWorkOnBothThreadKinds)
{
    wxStopWatch watch;
    iSleep(20);
    // One millisecond less than the sleep allows for rounding.
    EXPECT_GE(watch.Time(), 19);
    iYield(); // no event loop here: must simply return
    std::atomic<long> workerElapsed{0};
    std::thread t([&] {
        wxStopWatch w;
        iSleep(20);
        iYield();
        workerElapsed = w.Time();
    });
    t.join();
    EXPECT_GE(workerElapsed.load(), 19);
}
