#ifndef MORAVEL_ROBOT_MOTORVALUE_H
#define MORAVEL_ROBOT_MOTORVALUE_H

#include <cmath>

// Motor commands come from network outputs that are normally in [-1, 1] but
// can be anything, including NaN. Converting an out-of-range float to an
// 8-bit integer is undefined, so every conversion limits the value first.

// `value` limited to [-1, 1]; NaN becomes 0.
inline float ClampUnit(float value)
{
    if (std::isnan(value))
        return 0.0f;
    if (value < -1.0f)
        return -1.0f;
    if (value > 1.0f)
        return 1.0f;
    return value;
}

// `value` limited to [-1, 1], times `scale` (at most 127), truncated toward
// zero: the signed byte of a propeller or servo command.
inline signed char UnitToSignedByte(float value, int scale = 127)
{
    return (signed char)(int)(ClampUnit(value) * (float)scale);
}

#endif
