// The Koala's reply lines: its commands in turn, each answered by the next
// line of the input.
#include "robot/koala.h"
#include "support/fuzzlink.h"
#include "support/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Init();
    FuzzLink link(data, size);
    Koala koala;
    koala.SetCommLink(&link);
    // The link is set first, so anything Initialize receives already comes from the input, and the
    // loop starts with what is left.
    koala.Initialize();
    koala.SetSensorMask(SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_AMBIENT);
    // One positive, one negative and one zero speed, the same in each round; only the replies vary
    // with the input.
    float speeds[3] = {0.5f, -0.5f, 0.0f};
    // At most 1000 steps, which is 142 full rounds of seven and six steps more, even if no command
    // uses up input.
    for (int step = 0; !link.Exhausted() && step < 1000; ++step)
    {
        switch (step % 7)
        {
        case 0:
            koala.ReadSensors();
            break;
        case 1:
            koala.ReadEncoders();
            break;
        case 2:
            koala.ReadDistanceSensors();
            break;
        case 3:
            koala.ReadAmbientLightSensors();
            break;
        case 4:
            koala.SetMotors(speeds);
            break;
        case 5:
            koala.SetLED(0, true);
            break;
        default:
            koala.Connect();
        }
    }
    return 0;
}
