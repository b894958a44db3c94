#ifndef MORAVEL_PLIBJOYSTICK_H
#define MORAVEL_PLIBJOYSTICK_H

#include <memory>

#include "app/ijoystick.h"

class jsJoystick;

// Joystick 0 of the machine, read through PLIB. Without a device it does
// not work and reads nothing.
class PlibJoystick : public IJoystick
{
public:
    PlibJoystick();
    ~PlibJoystick() override;
    PlibJoystick(const PlibJoystick&) = delete;
    PlibJoystick& operator=(const PlibJoystick&) = delete;

    bool Works() const override;
    void Read(int* buttons, float* axes) override;

private:
    std::unique_ptr<jsJoystick> mJoystick;
};

#endif
