// The basic Khepera's reply lines: every command of the protocol in turn,
// each answered by the next line of the input.
#include "robot/khepera/basickhep.h"
#include "robot/robot.h"
#include "support/fuzzlink.h"
#include "support/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Init();
    FuzzLink link(data, size);
    unsigned int mask = SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_AMBIENT | SENSOR_VISION | SENSOR_FLOOR |
                        SENSOR_DELTA_POSITION;
    BasicKhep khepera(&mask);
    khepera.SetCommLink(&link);
    unsigned char values[256] = {};
    signed char left = 0, right = 0;
    for (int step = 0; !link.Exhausted() && step < 1000; ++step)
    {
        switch (step % 9)
        {
        case 0:
            khepera.ReadEncoders(left, right);
            break;
        case 1:
            khepera.ReadDeltaPosition(left, right);
            break;
        case 2:
            khepera.ReadDistanceSensors(values);
            break;
        case 3:
            khepera.ReadFloorSensor(values);
            break;
        case 4:
            khepera.ReadAmbientLightSensors(values);
            break;
        case 5:
            khepera.ReadVisionSensors(values);
            break;
        case 6:
            khepera.SetMotors(left, right);
            break;
        case 7:
            khepera.SetLED(1, true);
            break;
        default:
            khepera.Connect();
        }
    }
    return 0;
}
