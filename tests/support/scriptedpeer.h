#ifndef MORAVEL_TESTS_SCRIPTEDPEER_H
#define MORAVEL_TESTS_SCRIPTEDPEER_H

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The script of a stand-in on the far end of a link (a robot's command
// interpreter, a board): the requests it expects in order, what it does
// with each, and a record of what it received. `Derived` reads the requests
// from its device on a thread of its own (Serve) and asks NextStep what to
// do with each; the script can be extended while it runs. Derived's
// destructor calls Stop() before its device goes.
//
// A step whose request is empty accepts any request. A request that differs
// from its step's is listed by Unexpected() and still handled by that step;
// requests after the script without an Otherwise handler are listed too and
// get no answer.
template <class Derived>
class ScriptedPeer
{
public:
    using Responder = std::function<std::string(const std::string& request)>;

    virtual ~ScriptedPeer() = default;

    // Starts answering. Stop() ends the thread within a few milliseconds.
    void Start()
    {
        if (mThread.joinable())
            return;
        mStop = false;
        mThread = std::thread([this] { Serve(); });
    }
    void Stop()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }

    // Expected request -> reply (several replies, or none, may be in it).
    Derived& On(const std::string& request, const std::string& reply)
    {
        return Push(request, [reply](const std::string&) { return reply; }, ACTION_REPLY);
    }
    Derived& On(const std::string& request, Responder responder)
    {
        return Push(request, std::move(responder), ACTION_REPLY);
    }
    // Expected request, no answer.
    Derived& SilentOn(const std::string& request) { return Push(request, nullptr, ACTION_SILENT); }
    // Expected request, then the device goes away.
    Derived& CloseOn(const std::string& request) { return Push(request, nullptr, ACTION_CLOSE); }
    // Answers every request after the script.
    Derived& Otherwise(Responder responder)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOtherwise = std::move(responder);
        return static_cast<Derived&>(*this);
    }

    // Every request received, in order.
    std::vector<std::string> Received() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReceived;
    }
    std::vector<std::string> Unexpected() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mUnexpected;
    }
    // Steps of the script not reached yet.
    size_t PendingSteps() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mSteps.size();
    }
    void ClearReceived()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mReceived.clear();
    }
    // Waits until `count` requests have been received in all; false on time-out.
    bool WaitForRequests(size_t count, int timeoutMs) const
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;)
        {
            {
                std::lock_guard<std::mutex> lock(mMutex);
                if (mReceived.size() >= count)
                    return true;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

protected:
    enum Action
    {
        ACTION_REPLY,
        ACTION_SILENT,
        ACTION_CLOSE
    };
    struct Step
    {
        std::string request;
        Responder responder;
        Action action = ACTION_REPLY;
    };

    // Records `request` and gives the step that handles it; false when none does.
    bool NextStep(const std::string& request, Step& step)
    {
        const std::string shown = Show(request);
        std::lock_guard<std::mutex> lock(mMutex);
        mReceived.push_back(request);
        if (!mSteps.empty())
        {
            step = mSteps.front();
            mSteps.pop_front();
            if (!step.request.empty() && step.request != request)
                mUnexpected.push_back("expected " + Show(step.request) + ", got " + shown);
            return true;
        }
        if (mOtherwise)
        {
            step = Step{std::string(), mOtherwise, ACTION_REPLY};
            return true;
        }
        mUnexpected.push_back("unscripted " + shown);
        return false;
    }

    // Reads and answers requests until mStop is set.
    virtual void Serve() = 0;
    // How a request is shown in the list of unexpected ones; as it is by default.
    virtual std::string Show(const std::string& request) const { return request; }

    mutable std::mutex mMutex;
    std::atomic<bool> mStop{false};

private:
    Derived& Push(const std::string& request, Responder responder, Action action)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSteps.push_back(Step{request, std::move(responder), action});
        return static_cast<Derived&>(*this);
    }

    std::thread mThread;
    std::deque<Step> mSteps;
    Responder mOtherwise;
    std::vector<std::string> mReceived;
    std::vector<std::string> mUnexpected;
};

#endif
