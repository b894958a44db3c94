#ifndef MORAVEL_ARENA_LOCKSTEPGATE_H
#define MORAVEL_ARENA_LOCKSTEPGATE_H

#include <vector>

class Arena;

// Lockstep timing for a world with several robots: the world advances one
// step once every robot whose line is connected has sent its motor command
// D, and only then do they get their replies. So every controller sees the
// others move in the same steps as itself, and a run repeats for a seed
// whatever the order in which the commands arrive. A robot without a peer
// stands and does not hold the others up, and neither does a peer that stays
// silent: after MAX_WAIT_MS the world steps without it (its wheels keep their
// last speeds).
class LockstepGate
{
public:
    LockstepGate(Arena& arena, double stepSeconds);

    void SetConnected(int robot, bool connected);
    // Robot `robot` sent D and waits for the step.
    void Arrive(int robot);
    bool HasArrived(int robot) const;
    // Steps the world when somebody waits and every connected robot does,
    // or somebody has waited `waitedMs` >= MAX_WAIT_MS; true then, and the
    // waits are over.
    bool TryStep(long waitedMs = 0);
    bool AnyoneWaiting() const;

    static constexpr long MAX_WAIT_MS = 1000;

private:
    Arena& mArena;
    double mStep;
    std::vector<bool> mConnected;
    std::vector<bool> mArrived;
};

#endif
