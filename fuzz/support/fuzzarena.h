#ifndef MORAVEL_FUZZ_FUZZARENA_H
#define MORAVEL_FUZZ_FUZZARENA_H

#include <cstdlib>
#include <memory>
#include <string>

#include "arena/arena.h"
#include "arena/worldloader.h"

// The fixed world of an arena fuzz target, from its text. A world that does
// not load means the target itself is broken: it aborts.
inline World LoadFuzzWorld(const char* text)
{
    World world;
    std::string error;
    if (WorldLoader::Parse(text, "fuzz.world", world, error) != 0)
        std::abort();
    return world;
}

// An arena with one robot of `kind` (seed 1) in the fixed world `text`.
inline std::unique_ptr<Arena> MakeFuzzArena(const char* text, RobotKind kind)
{
    std::unique_ptr<Arena> arena;
    std::string error;
    if (Arena::Create(LoadFuzzWorld(text), "fuzz.world", kind, 1, arena, error) != 0)
        std::abort();
    return arena;
}

#endif
