#ifndef MORAVEL_ARENA_KHEPERAMODEL_H
#define MORAVEL_ARENA_KHEPERAMODEL_H

#include <memory>

#include "arena/arenarobot.h"

// The simulated Khepera I: 55 mm round body, wheels 53 mm apart, speed unit
// 8 mm/s (+-127), position pulse 0.08 mm; eight IR sensors numbered clockwise
// from the left (0 left, 2 and 3 front, 5 right, 6 and 7 rear) that also read
// ambient light; a K213 linear camera and a floor sensor on analog input 3;
// the extension board's TSL3301 line sensor and VLQX camera module.
std::unique_ptr<ArenaRobot> BuildKhepera();

#endif
