#ifndef MORAVEL_ARENA_ARENARECORDERS_H
#define MORAVEL_ARENA_ARENARECORDERS_H

#include <atomic>
#include <memory>
#include <string>

#include "arena/epochsvgwriter.h"
#include "arena/tracewriter.h"

class Arena;
struct ArenaOptions;

// What moravel-arena records of a run, as its options ask: the trace
// (--trace) and the epoch pictures (--trace-svg), watching the arena from
// Open to Finish. A recorder that cannot write sets `stop`.
class ArenaRecorders
{
public:
    ArenaRecorders() = default;
    ~ArenaRecorders();
    ArenaRecorders(const ArenaRecorders&) = delete;
    ArenaRecorders& operator=(const ArenaRecorders&) = delete;

    // Codes: 0 recording (or nothing asked), 1 a file or directory cannot be written (`error`).
    signed char Open(Arena& arena, const ArenaOptions& options, const std::string& worldPath,
                     std::atomic<bool>& stop, std::string& error);
    // Ends the recordings. Codes: 0 complete, 1 something could not be
    // written (`error`: every failure, one per line).
    signed char Finish(std::string& error);

private:
    Arena* mArena = nullptr;
    std::unique_ptr<TraceWriter> mTrace;
    std::unique_ptr<EpochSvgWriter> mPictures;
};

#endif
