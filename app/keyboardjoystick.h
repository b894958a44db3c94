#ifndef MORAVEL_KEYBOARDJOYSTICK_H
#define MORAVEL_KEYBOARDJOYSTICK_H

#include <atomic>

#include "app/ijoystick.h"

// The keyboard in place of a joystick, for a user without one. Each key
// press moves the stick one step and the stick stays where it was put:
//   Up / Down        pitch one step forward / back (forward is negative)
//   Left / Right     yaw one step left / right
//   Page Up / Down   throttle one step up / down
//   Space (or Home)  pitch and yaw back to the middle: the robot stops
//                    (the throttle stays)
//   1 ... 8          presses button 1 ... 8 for one reading
// The axes come out in a joystick's own order (0 roll, 1 pitch, 2 throttle
// with its sign inverted, 3 yaw), as manual control remaps a device's.
//
// Threads: keys arrive on the GUI thread, readings are taken on the
// manual-control worker; the state is atomic.
class KeyboardJoystick : public IJoystick
{
public:
    static constexpr float STEP = 0.25f;

    KeyboardJoystick() = default;

    // Handles a key code of wxWidgets (WXK_UP, '1', ...); false for a key
    // that does not move the stick.
    bool OnKey(int keyCode);
    // Back to the middle, no button.
    void Reset();

    bool Works() const override { return true; }
    void Read(int* buttons, float* axes) override;

    // What the user has set, in the robot's terms.
    float GetPitch() const { return mPitch.load(); }
    float GetYaw() const { return mYaw.load(); }
    float GetThrottle() const { return mThrottle.load(); }

private:
    static void Step(std::atomic<float>& axis, float delta);

    std::atomic<float> mPitch{0.0f};
    std::atomic<float> mYaw{0.0f};
    std::atomic<float> mThrottle{0.0f};
    std::atomic<int> mButtons{0};
};

#endif
