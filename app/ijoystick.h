#ifndef MORAVEL_IJOYSTICK_H
#define MORAVEL_IJOYSTICK_H

// A joystick as manual control reads it: joystick 0 of the machine (PLIB),
// the keyboard standing in for one, or a script in tests.
class IJoystick
{
public:
    // Room for every axis a device may report (PLIB writes up to 16).
    static const int MAX_AXES = 16;

    virtual ~IJoystick() = default;
    // False when no device was found: the reader then gives no input.
    virtual bool Works() const = 0;
    // The bit mask of pressed buttons (bit 0 = first button) and the axes of
    // the device in its own order, each in [-1, 1]. `axes` has MAX_AXES
    // entries; the caller zeroes them first, so axes a device lacks read 0.
    virtual void Read(int* buttons, float* axes) = 0;
};

#endif
