/*
 * Turns key presses into a held stick position: OnKey moves the atomic axes in steps and collects
 * button bits, and Read hands both out, emptying the buttons.
 */
#include "app/keyboardjoystick.h"

#include <wx/defs.h>

void KeyboardJoystick::Step(std::atomic<float>& axis, float delta)
{
    // Load and store are separate operations, so no step gets lost only while a single thread
    // changes the axes.
    float value = axis.load() + delta;
    if (value > 1.0f)
        value = 1.0f;
    if (value < -1.0f)
        value = -1.0f;
    axis.store(value);
}

bool KeyboardJoystick::OnKey(int keyCode)
{
    switch (keyCode)
    {
    case WXK_UP:
    case WXK_NUMPAD_UP:
        Step(mPitch, -STEP);
        return true;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        Step(mPitch, STEP);
        return true;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        Step(mYaw, -STEP);
        return true;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        Step(mYaw, STEP);
        return true;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        Step(mThrottle, STEP);
        return true;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        Step(mThrottle, -STEP);
        return true;
    case WXK_SPACE:
    case WXK_HOME:
        mPitch = 0.0f;
        mYaw = 0.0f;
        return true;
    default:
        break;
    }
    if (keyCode >= '1' && keyCode <= '8')
    {
        // Key '3' sets 1 << 2 = 4. The bits add up until the next reading, where a button pressed
        // twice counts once.
        mButtons.fetch_or(1 << (keyCode - '1'));
        return true;
    }
    return false;
}

void KeyboardJoystick::Reset()
{
    mPitch = 0.0f;
    mYaw = 0.0f;
    mThrottle = 0.0f;
    mButtons = 0;
}

void KeyboardJoystick::Read(int* buttons, float* axes)
{
    // A button press counts for one reading.
    *buttons = mButtons.exchange(0);
    axes[1] = mPitch.load();
    axes[2] = -mThrottle.load();
    axes[3] = mYaw.load();
}
