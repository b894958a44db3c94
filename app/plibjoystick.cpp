#include "app/plibjoystick.h"

#include <plib/js.h>

namespace
{
// PLIB's joystick module is set up once per program (the first reader may
// be made on any thread).
void InitPlibOnce()
{
    static const bool initialised = (jsInit(), true);
    (void)initialised;
}
} // namespace

PlibJoystick::PlibJoystick()
{
    InitPlibOnce();
    mJoystick.reset(new jsJoystick(0));
}

PlibJoystick::~PlibJoystick() = default;

bool PlibJoystick::Works() const
{
    return mJoystick && !mJoystick->notWorking();
}

void PlibJoystick::Read(int* buttons, float* axes)
{
    *buttons = 0;
    if (!Works())
        return;
    // PLIB writes as many axes as the device has, up to its own limit of 16;
    // the caller's array has room for all of them.
    static_assert(IJoystick::MAX_AXES >= _JS_MAX_AXES, "room for every axis PLIB writes");
    mJoystick->read(buttons, axes);
}
