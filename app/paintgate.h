#ifndef MORAVEL_PAINTGATE_H
#define MORAVEL_PAINTGATE_H

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class IRunnable;
class IThread;

// Lets the GUI thread paint objects that a worker thread changes, replaces
// or deletes while it runs a job (the robot, the experiment and the network
// of the individual under evaluation), without reading them half-changed or
// after they were deleted.
//
// The worker calls Checkpoint() at points where those objects are complete
// and it is inside none of their operations. The GUI thread hands its
// drawing to Run(): while no job is active the drawing runs at once;
// otherwise Run asks the worker to stop at its next checkpoint, draws while
// the worker waits there, and lets it go on. A worker that reaches no
// checkpoint within the given time (busy in a long robot command, waiting
// for a question to be answered) is not waited for: Run then draws nothing
// and returns false, so neither thread can block the other for long.
//
// Threads: SetWorkerActive(true) on the thread that starts the worker,
// before it starts; SetWorkerActive(false) and Checkpoint on the worker;
// Run on the GUI thread. The drawing passed to Run must not call Run.
class PaintGate
{
public:
    PaintGate() = default;
    PaintGate(const PaintGate&) = delete;
    PaintGate& operator=(const PaintGate&) = delete;

    // Whether a worker may be using the objects.
    void SetWorkerActive(bool active);
    // Worker: waits here while the GUI thread draws.
    void Checkpoint();
    // GUI thread: runs `draw` while the worker cannot use the objects;
    // false (without running it) when the worker reached no checkpoint
    // within `timeoutMs` milliseconds.
    bool Run(const std::function<void()>& draw, int timeoutMs);

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    // Read by the worker without the lock on its fast path.
    std::atomic<bool> mRequested{false};
    bool mActive = false;
    // The worker waits inside Checkpoint.
    bool mHeld = false;
};

// Starts `job` on a new worker thread, kept in `thread`, with `gate` marking
// the worker active before it can touch anything (the worker ends that).
// When the thread cannot be started it is gone again and the gate inactive.
// Returns the wxThreadError code (0 when the worker runs).
signed char StartGatedWorker(std::unique_ptr<IThread>& thread, IRunnable* job, PaintGate& gate);

#endif
