// The basic Khepera's reply lines: every command of the protocol in turn,
// each answered by the next line of the input.
#include "robot/khepera/basickhep.h"
#include "robot/robot.h"
#include "support/fuzzlink.h"
#include "support/fuzzsupport.h"
#include "support/kheperareadings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Init();
    FuzzLink link(data, size);
    unsigned int mask = SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_AMBIENT | SENSOR_VISION | SENSOR_FLOOR |
                        SENSOR_DELTA_POSITION;
    // The robot is given the address of the mask and then of the link, so both are declared before
    // it and are destroyed after it.
    BasicKhep khepera(&mask);
    khepera.SetCommLink(&link);
    unsigned char values[256] = {};
    signed char left = 0, right = 0;
    // The step limit ends the loop even if the commands take nothing from the link. Input may also
    // run out within a command, which then meets the link's timeout.
    for (int step = 0; !link.Exhausted() && step < 1000; ++step)
    {
        const int which = step % 9;
        if (which < KHEPERA_READINGS)
        {
            AskForReading(khepera, which, values, left, right);
            continue;
        }
        // Steps whose remainder is no reading land here: step 15 gives 15 % 9 = 6 and sets the
        // motors.
        switch (which)
        {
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
