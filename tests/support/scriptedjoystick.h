#ifndef MORAVEL_TESTS_SCRIPTEDJOYSTICK_H
#define MORAVEL_TESTS_SCRIPTEDJOYSTICK_H

#include <atomic>
#include <mutex>
#include <vector>

#include "app/ijoystick.h"

// A joystick for tests: each reading gives the next scripted state (the last
// one is held), in the device's own axis order. It writes every one of the
// MAX_AXES entries it was scripted with, as a device with many axes would.
class ScriptedJoystick : public IJoystick
{
public:
    struct State
    {
        int buttons;
        std::vector<float> axes;
    };

    explicit ScriptedJoystick(std::vector<State> states, bool works = true)
        : mStates(std::move(states)), mWorks(works)
    {
    }

    bool Works() const override { return mWorks; }
    void Read(int* buttons, float* axes) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ++mReads;
        if (mStates.empty())
            return;
        const State& state = mStates[mNext < mStates.size() ? mNext : mStates.size() - 1];
        ++mNext;
        *buttons = state.buttons;
        for (size_t i = 0; i < state.axes.size() && i < (size_t)MAX_AXES; ++i)
            axes[i] = state.axes[i];
    }
    int Reads() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReads;
    }

private:
    mutable std::mutex mMutex;
    std::vector<State> mStates;
    size_t mNext = 0;
    int mReads = 0;
    bool mWorks;
};

#endif
