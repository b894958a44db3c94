// The hand-over that lets the view paint what the worker changes: the worker
// is held at a checkpoint while the GUI thread draws, and neither waits for
// the other for long.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/paintgate.h"

namespace
{

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(PaintGate, WithoutAJobTheDrawingRunsAtOnce)
{
    PaintGate gate;
    int drawn = 0;
    EXPECT_TRUE(gate.Run([&] { ++drawn; }, 1000));
    EXPECT_EQ(drawn, 1);
    // A checkpoint without a request does not wait.
    gate.Checkpoint();
}

TEST(PaintGate, TheDrawingSeesTheWorkersObjectsOnlyWhenComplete)
{
    // The worker rebuilds an object again and again (here a vector whose
    // every element holds its size, reallocated each time) and passes a
    // checkpoint between two rebuilds, as the evaluation does between cycles.
    PaintGate gate;
    gate.SetWorkerActive(true);
    std::vector<int>* object = new std::vector<int>(1, 1);
    std::atomic<bool> stop(false);
    std::atomic<int> checkpoints(0);
    std::thread worker([&] {
        int n = 1;
        while (!stop)
        {
            std::vector<int>* next = new std::vector<int>(n, n);
            std::vector<int>* old = object;
            object = next;
            delete old;
            n = n % 200 + 1;
            gate.Checkpoint();
            ++checkpoints;
        }
        gate.SetWorkerActive(false);
    });
    int drawn = 0;
    for (int i = 0; i < 500; ++i)
    {
        const bool ran = gate.Run(
            [&] {
                ++drawn;
                for (int value : *object)
                    ASSERT_EQ(value, (int)object->size());
            },
            1000);
        EXPECT_TRUE(ran);
    }
    stop = true;
    worker.join();
    delete object;
    EXPECT_EQ(drawn, 500);
    EXPECT_GT(checkpoints.load(), 0);
}

TEST(PaintGate, AWorkerBusyElsewhereIsNotWaitedForLong)
{
    PaintGate gate;
    gate.SetWorkerActive(true);
    std::atomic<bool> leave(false);
    std::atomic<long long> checkpointMs(-1);
    std::thread worker([&] {
        // A long robot command: no checkpoint meanwhile.
        while (!leave)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The request was withdrawn: the next checkpoint passes at once.
        const Clock::time_point start = Clock::now();
        gate.Checkpoint();
        checkpointMs = MillisecondsSince(start);
        gate.SetWorkerActive(false);
    });
    const Clock::time_point start = Clock::now();
    bool drawn = false;
    EXPECT_FALSE(gate.Run([&] { drawn = true; }, 30));
    EXPECT_FALSE(drawn);
    EXPECT_LT(MillisecondsSince(start), 1000);
    leave = true;
    worker.join();
    EXPECT_GE(checkpointMs.load(), 0);
    EXPECT_LT(checkpointMs.load(), 100);
}

TEST(PaintGate, AJobEndingWhileTheDrawingWaitsLetsItRun)
{
    PaintGate gate;
    gate.SetWorkerActive(true);
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.SetWorkerActive(false);
    });
    const Clock::time_point start = Clock::now();
    bool drawn = false;
    EXPECT_TRUE(gate.Run([&] { drawn = true; }, 5000));
    EXPECT_TRUE(drawn);
    EXPECT_LT(MillisecondsSince(start), 2000);
    worker.join();
}

} // namespace
