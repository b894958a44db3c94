#ifndef MORAVEL_MANUALMODEL_H
#define MORAVEL_MANUALMODEL_H

#include <atomic>
#include <functional>
#include <memory>

#include <wx/gdicmn.h>

#include "app/ijoystick.h"
#include "app/paintgate.h"
#include "utils/irunnable.h"
#include "utils/observable.h"

class IThread;
class ModelSettings;
class Robot;
class wxDC;

// Manual control: the user drives the current robot with a joystick,
// outside any evolution run. A worker thread connects the robot, then loops:
// blink LED 0 (every LED_PERIOD loops), read the joystick, read the sensors,
// hand the joystick to the robot's ManualControl, notify the observers (the
// view repaints), check the batteries, pause for the loop delay. When it
// ends it reports the average loop time, disconnects the robot and posts
// ID_MANUAL_STOPPED to the settings' controller.
//
// The axes handed to the robot: 0 roll (device axis 0), 1 pitch (device axis
// 1, forward is negative), 2 yaw (device axis 3, the twist), 3 throttle
// (device axis 2 with its sign inverted).
//
// Without a joystick the robot still runs with every axis at 0, unless a
// stand-in (the keyboard) was given: then that one steers it.
//
// Threads: Start, Stop, Paint and PaintJobObjects on the GUI thread; the
// loop is the only user of the robot and its link while it runs. The view
// reads the robot's sensor arrays through PaintJobObjects, while the worker
// waits between two loops.
class ManualModel : public IRunnable, public Observable
{
public:
    using JoystickMaker = std::function<std::unique_ptr<IJoystick>()>;

    // LED 0 changes every this many loops.
    static const unsigned int LED_PERIOD = 10;
    static const long MAX_LOOP_DELAY_MS = 1000;

    // The settings (borrowed) give the robot, taken now, and the controller
    // that gets ID_MANUAL_STOPPED.
    explicit ManualModel(ModelSettings* modelSettings);
    // Stops a running loop.
    ~ManualModel() override;
    ManualModel(const ManualModel&) = delete;
    ManualModel& operator=(const ManualModel&) = delete;

    // Asks for the loop delay and starts the worker. 0 started; -1 when it
    // runs already or the user cancelled the delay dialog (nothing starts;
    // WasCancelled tells which); otherwise the thread library's error.
    signed char Start();
    // Removes all observers, asks the loop to end and waits for it; 0.
    signed char Stop();
    bool IsRunning() const;
    bool WasCancelled() const { return mCancelled; }

    Robot* GetRobot() const { return mRobot; }
    unsigned short GetLoopDelay() const { return mLoopDelay; }
    unsigned long GetLoopCount() const { return mLoopCount.load(); }
    bool GetLedState() const { return mLedState.load(); }
    float GetRollAxis() const { return mRollAxis.load(); }
    float GetPitchAxis() const { return mPitchAxis.load(); }
    float GetYawAxis() const { return mYawAxis.load(); }
    float GetThrottleAxis() const { return mThrottleAxis.load(); }

    // The joystick reader made when the loop starts (PLIB's joystick 0
    // unless set), and the stand-in (borrowed) used when it finds no device.
    void SetJoystickMaker(JoystickMaker maker) { mJoystickMaker = std::move(maker); }
    void SetFallbackJoystick(IJoystick* joystick) { mFallbackJoystick = joystick; }
    // Whether the loop steers with the stand-in (no joystick was found).
    bool UsesFallbackJoystick() const { return mUsingFallback.load(); }

    // Draws the joystick state at `position` (GUI thread).
    void Paint(wxDC& dc, wxPoint& position, wxSize& size);
    // Runs `draw`, which may read the robot, while the loop cannot use it;
    // false when the loop was not held within `timeoutMs`.
    bool PaintJobObjects(const std::function<void()>& draw, int timeoutMs);

private:
    void Run() override;
    // One pass of the loop.
    void Loop(IJoystick* joystick, unsigned int& ledCounter);
    void PostStopped();

    ModelSettings* mModelSettings;
    Robot* mRobot;
    std::unique_ptr<IThread> mThread;
    JoystickMaker mJoystickMaker;
    IJoystick* mFallbackJoystick;
    std::atomic<bool> mUsingFallback;
    std::atomic<bool> mLedState;
    std::atomic<float> mRollAxis;
    std::atomic<float> mPitchAxis;
    std::atomic<float> mYawAxis;
    std::atomic<float> mThrottleAxis;
    unsigned short mLoopDelay;
    bool mCancelled;
    std::atomic<unsigned long> mLoopCount;
    PaintGate mPaintGate;
};

#endif
