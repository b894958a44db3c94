// The arena's stand-ins for the airship's and the flyer's boards: the input
// is what arrives on the line. The first byte chooses the board (airship
// real or simulated, flyer) and the timing mode.
#include <cstdlib>
#include <string>

#include "arena/airshipsession.h"
#include "arena/flyersession.h"
#include "support/fuzzarena.h"

namespace
{
const char* const WORLD = "size 2000 2000\n"
                          "box 0 0 2000 2000 white stripes 100 0.2 0.8\n"
                          "cylinder 500 500 50 dark\n"
                          "start 1000 1000 0\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    World world = LoadFuzzWorld(WORLD);
    world.BuildIndex();
    const ArenaTiming timing = data[0] & 4 ? TIMING_REALTIME : TIMING_LOCKSTEP;
    std::string out;
    if ((data[0] & 3) == 3)
    {
        FlyerSession flyer(world, 1, timing, 0.1);
        flyer.Feed((const char*)data + 1, size - 1, out);
        flyer.AdvanceTo(0.5);
        return 0;
    }
    AirshipSession airship(world, 1, data[0] & 1, timing, 0.1, data[0] & 2 ? 3 : 0);
    airship.Feed((const char*)data + 1, size - 1, out);
    airship.AdvanceTo(0.5);
    airship.Poll(0.5, out);
    return 0;
}
