#ifndef MORAVEL_TESTS_WORKERSTOP_H
#define MORAVEL_TESTS_WORKERSTOP_H

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "utils/ithread.h"

// What a worker did when it was asked to end while it waited.
struct StopOutcome
{
    int result;           // what the body returned
    double secondsToStop; // from the stop request until the worker had ended
};

// Runs `body` on a worker thread (IThread, as the program's jobs run),
// asks the worker to end `afterMs` after the body started, and waits for it.
inline StopOutcome RunAndStop(const std::function<int()>& body, int afterMs)
{
    struct Job : IRunnable
    {
        const std::function<int()>* body = nullptr;
        std::atomic<int> result{-1000};
        std::atomic<bool> started{false};
        void Run() override
        {
            started = true;
            result = (*body)();
        }
    } job;
    job.body = &body;
    std::unique_ptr<IThread> worker(new IThread(&job));
    EXPECT_EQ(wxTHREAD_NO_ERROR, worker->Create());
    EXPECT_EQ(wxTHREAD_NO_ERROR, worker->Run());
    while (!job.started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
    const auto asked = std::chrono::steady_clock::now();
    worker->Delete();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    return StopOutcome{job.result, seconds};
}

#endif
