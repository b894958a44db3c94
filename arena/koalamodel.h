#ifndef MORAVEL_ARENA_KOALAMODEL_H
#define MORAVEL_ARENA_KOALAMODEL_H

#include <memory>

#include "arena/arenarobot.h"

// The simulated Koala: its 320 x 280 mm body is taken as a disc of radius
// 150 mm, wheels 290 mm apart, speed unit 4.5 mm/s (+-127), position pulse
// 0.045 mm; sixteen IR sensors that also read ambient light, numbered
// clockwise from the left side's front: 0 left (90), 1 left diagonal (46),
// 2-4 front left (17, 12, 6), 5-7 front right (-6, -12, -17), 8 right
// diagonal (-46), 9 and 10 right (-90, front then rear), 11 right rear
// diagonal (-137), 12 and 13 rear (180, right then left), 14 left rear
// diagonal (137), 15 left rear side (90).
std::unique_ptr<ArenaRobot> BuildKoala();

#endif
