/*
 * Connects the recorders that the options ask for to a running arena and gathers their failures at
 * the end. Open creates a recorder and then registers it as an observer; Finish closes the
 * recordings but leaves them registered until destruction. The arena must therefore outlive this
 * object.
 */
#include "arena/arenarecorders.h"

#include "arena/arena.h"
#include "arena/arenaoptions.h"

ArenaRecorders::~ArenaRecorders()
{
    if (!mArena)
        return;
    // The recorders are freed right after this body, so they have to leave the arena's observers
    // first.
    mArena->RemoveObserver(mTrace.get());
    mArena->RemoveObserver(mPictures.get());
}

signed char ArenaRecorders::Open(Arena& arena, const ArenaOptions& options, const std::string& worldPath,
                                 std::atomic<bool>& stop, std::string& error)
{
    // Stored before anything can fail, so the destructor still unregisters the trace when opening
    // the pictures fails.
    mArena = &arena;
    const std::string timing = options.timing == TIMING_LOCKSTEP
                                   ? "lockstep steps of " + std::to_string(options.stepMs) + " ms"
                                   : "real time in ticks of 10 ms";
    const std::string description =
        "world \"" + worldPath + "\", seed " + std::to_string(options.seed) + ", " + timing;
    if (!options.tracePath.empty())
    {
        if (TraceWriter::Open(arena, options.tracePath, description, &stop, mTrace, error) != 0)
            return 1;
        arena.AddObserver(mTrace.get());
    }
    if (!options.traceSvgDir.empty())
    {
        if (EpochSvgWriter::Open(arena, options.traceSvgDir, description, &stop, mPictures, error) != 0)
            return 1;
        arena.AddObserver(mPictures.get());
    }
    return 0;
}

signed char ArenaRecorders::Finish(std::string& error)
{
    error.clear();
    std::string failure;
    if (mTrace && mTrace->Finish(failure) != 0)
        error += failure;
    // Runs even when the trace failed, so both failures are reported.
    if (mPictures && mPictures->Finish(*mArena, failure) != 0)
        error += (error.empty() ? "" : "\n") + failure;
    return error.empty() ? 0 : 1;
}
