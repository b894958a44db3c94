#include "exp/kheperadrive.h"

#include <cmath>

#include "robot/khepera.h"

signed char KheperaWheelCommand(float value)
{
    if (std::isnan(value))
        return 0;
    if (value > 127.0f)
        return 127;
    if (value < -127.0f)
        return -127;
    return (signed char)(int)value;
}

void KheperaReflexStep(Khepera* khepera)
{
    if (!khepera || khepera->ReadDistanceSensors() != 0)
        return;
    float motorSpeeds[3] = {0.0f, 0.0f, 1.0f};
    khepera->CalcBraitenberg(motorSpeeds);
    khepera->SetMotors(motorSpeeds);
}
