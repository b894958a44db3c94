// The extension board's replies as the Khepera reads them: every exchange
// in turn, each answered by the next bytes of the input. The first byte
// chooses the camera, so that each vision reply size is read.
#include "robot/khepera/tervixkhep.h"
#include "robot/robot.h"
#include "support/fuzzlink.h"
#include "support/fuzzsupport.h"
#include "support/kheperareadings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Init();
    if (size < 1)
        return 0;
    FuzzLink link(data + 1, size - 1);
    unsigned int mask = SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_AMBIENT | SENSOR_VISION | SENSOR_FLOOR |
                        SENSOR_DELTA_POSITION | SENSOR_ANALOG;
    TervixKhep khepera(&mask);
    khepera.SetVisionMode(static_cast<KTervixVision>(data[0] % 5));
    khepera.SetCommLink(&link);
    // Room for any count a reply may announce.
    unsigned char values[TervixKhep::BUFFER_SIZE] = {};
    unsigned char genome[41] = {};
    signed char left = 0, right = 0;
    for (int step = 0; !link.Exhausted() && step < 1000; ++step)
    {
        const int which = step % 12;
        if (which < KHEPERA_READINGS)
        {
            AskForReading(khepera, which, values, left, right);
            continue;
        }
        switch (which)
        {
        case 6:
            khepera.ReadAnalogSensors(values);
            if (khepera.GetNumAnalog() > sizeof values)
                fuzzsupport::Fail("announced analog count beyond the buffer");
            break;
        case 7:
            khepera.SetMotors(left, right);
            break;
        case 8:
            khepera.SetFlag(0, step & 1);
            break;
        case 9:
            khepera.SetEmbeddedGenome(genome, sizeof genome);
            break;
        case 10:
            // One cycle of one millisecond: the wait before the report stays short.
            khepera.StartEmbeddedEpoch(1, 1);
            break;
        default:
            khepera.Connect();
        }
    }
    return 0;
}
