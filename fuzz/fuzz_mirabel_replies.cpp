// The hovering robot's reply bytes: its exchanges in turn, each answered
// by the next bytes of the input.
#include "robot/mirabel.h"
#include "support/fuzzlink.h"
#include "support/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Init();
    FuzzLink link(data, size);
    Mirabel mirabel;
    mirabel.SetCommLink(&link);
    mirabel.Initialize();
    float speeds[3] = {0.25f, -1.5f, 2.0f};
    for (int step = 0; !link.Exhausted() && step < 1000; ++step)
    {
        switch (step % 3)
        {
        case 0:
            mirabel.ReadSensors();
            break;
        case 1:
            mirabel.SetMotors(speeds);
            break;
        default:
            mirabel.ExecCommand(Mirabel::CMD_HOVER_ON);
        }
    }
    return 0;
}
