#ifndef MORAVEL_ARENA_ARENASNAPSHOT_H
#define MORAVEL_ARENA_ARENASNAPSHOT_H

#include <string>
#include <vector>

#include "arena/vec2.h"
#include "arena/world.h"

class Arena;

// One proximity sensor as drawn from above: from the sensor along its axis
// to the farthest distance it reads anything at, with its last reading
// (0 far ... 1023 touching).
struct ProximityRay
{
    Vec2 from;
    Vec2 to;
    int reading = 0;
};

// What a viewer shows of one robot at one moment.
struct RobotSnapshot
{
    RobotKind kind = ROBOT_KHEPERA;
    std::string name; // "Khepera", "Koala"
    double radius = 0.0;
    Pose pose;
    int commandLeft = 0; // the wheel speeds last commanded, speed units
    int commandRight = 0;
    bool blocked = false; // stopped by an obstacle in the last step
    std::vector<ProximityRay> rays;
    std::vector<Vec2> trail; // where the body went, oldest first, ending at its position
};

// The moving part of the arena at one moment; the world itself does not
// change while the arena runs and is not copied.
struct ArenaSnapshot
{
    long steps = 0;    // world steps since the arena started or restarted
    double time = 0.0; // simulated seconds since then
    std::vector<RobotSnapshot> robots;
};

// Fills `out` from the arena (the trails are left empty), reusing its storage.
void TakeSnapshot(const Arena& arena, ArenaSnapshot& out);

#endif
