// The airship's and the flyer's reply packets: every exchange in turn, each
// answered by the next bytes of the input. The first byte chooses the robot
// (bit 0: the flyer) and the airship's sensor count (bit 1: 8, else 50).
#include "robot/glidra.h"
#include "robot/skyla2.h"
#include "support/fuzzlink.h"
#include "support/fuzzsupport.h"

namespace
{
void Airship(FuzzLink& link, bool eight)
{
    Skyla2 airship;
    airship.SetSimulation(1); // every command awaits its acknowledge
    airship.SetMaintainAlt(1);
    airship.SetNumVision(eight ? 8 : 50);
    airship.Initialize();
    airship.SetCommLink(&link);
    unsigned char genome[18] = {};
    for (int step = 0; !link.Exhausted() && step < 1000; ++step)
    {
        // (Connect waits 100 ms for the board: it sends nothing it reads.)
        switch (step % 4)
        {
        case 0:
            airship.ReadSensors();
            break;
        case 1:
            airship.SetMotors((signed char)100, (signed char)-100, (signed char)0);
            break;
        case 2:
            airship.SetEmbeddedGenome(genome, sizeof genome);
            break;
        default:
            airship.StartEmbeddedEpoch(1, 1);
        }
    }
}

void Flyer(FuzzLink& link)
{
    Glidra flyer;
    flyer.Initialize();
    flyer.SetCommLink(&link);
    for (int step = 0; !link.Exhausted() && step < 1000; ++step)
        flyer.SetMotors((signed char)10, (signed char)-10, (unsigned char)128);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzzsupport::Init();
    FuzzLink link(data + 1, size - 1);
    if (data[0] & 1)
        Flyer(link);
    else
        Airship(link, data[0] & 2);
    return 0;
}
