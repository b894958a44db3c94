// The arena's world files; a world that loads must give an arena or a
// clear refusal, and the arena must take a step.
#include <memory>
#include <string>

#include "arena/arena.h"
#include "arena/worldloader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text((const char*)data, size);
    World world;
    std::string error;
    if (WorldLoader::Parse(text, "fuzz.world", world, error) != 0)
        return 0;
    std::unique_ptr<Arena> arena;
    if (Arena::Create(world, "fuzz.world", ROBOT_KHEPERA, 1, arena, error) != 0)
        return 0;
    arena->Step(0.1);
    return 0;
}
