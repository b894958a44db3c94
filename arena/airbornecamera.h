#ifndef MORAVEL_ARENA_AIRBORNECAMERA_H
#define MORAVEL_ARENA_AIRBORNECAMERA_H

#include <cstdint>
#include <vector>

#include "arena/vec2.h"

class ArenaNoise;
class World;

// The camera of a robot that flies above the arena's floor (the airship, the
// flyer): a row of `count` pixels over a horizontal field of `fieldDegrees`
// centred on the pose's heading, pixel 0 at the left edge. Each pixel is one
// ray, with the arena cameras' model: what the ray meets (World::CameraGrey)
// x (1 - 0.3 x min(d / 1000 mm, 1)), times `gain`, 0 when nothing lies within
// 10 m, noise N(0, 3), rounded and limited to 0 ... 255.
std::vector<uint8_t> AirborneCameraRow(const World& world, const Pose& pose, int count, double fieldDegrees,
                                       double gain, ArenaNoise& noise);

#endif
