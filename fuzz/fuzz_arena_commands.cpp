// The simulated robot's command reader: the input is what arrives on the
// line. The first byte chooses the robot (Khepera or Koala), the second the
// timing mode.
#include <cstdlib>
#include <memory>
#include <string>

#include "arena/firmwaresession.h"
#include "support/fuzzarena.h"

namespace
{
const char* const WORLD = "size 500 500\n"
                          "box 0 0 500 500 white\n"
                          "cylinder 100 100 20 dark\n"
                          "floor 0.8\n"
                          "start 250 250 0\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const std::unique_ptr<Arena> arena = MakeFuzzArena(WORLD, data[0] & 1 ? ROBOT_KOALA : ROBOT_KHEPERA);
    FirmwareSession session(*arena, data[1] & 1 ? TIMING_REALTIME : TIMING_LOCKSTEP, 0.1);
    std::string out;
    session.Feed((const char*)data + 2, size - 2, out);
    session.AdvanceTo(0.5);
    return 0;
}
