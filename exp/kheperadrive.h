#ifndef MORAVEL_EXP_KHEPERADRIVE_H
#define MORAVEL_EXP_KHEPERADRIVE_H

class Khepera;

// What the Khepera experiments share in driving the robot.

// `value` truncated toward zero as a wheel command of the Khepera's range
// -127 ... 127. Network outputs are not guaranteed to lie in [0, 1] (nor to
// be numbers), so the value is limited first; NaN becomes 0.
signed char KheperaWheelCommand(float value);

// One step of the robot's built-in obstacle-avoidance reflex: read the
// distances, send the Braitenberg command at full speed factor. Without a
// fresh reading the wheels keep their last command rather than one computed
// from stale distances (and a robot that stopped answering costs one wait,
// not two).
void KheperaReflexStep(Khepera* khepera);

#endif
