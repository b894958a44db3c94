#ifndef MORAVEL_ARENA_FLOORSENSOR_H
#define MORAVEL_ARENA_FLOORSENSOR_H

#include "arena/iarenadevice.h"
#include "arena/vec2.h"

// Floor sensor on an analog input, 10-bit, rising with brightness. Model:
// 100 + 800 x the floor grey (0 black ... 1 white) under a point of the body
// (a small patch of floor, read at one point); noise N(0, 5), clamped to 0 ... 1023.
class FloorSensor : public IArenaDevice
{
public:
    explicit FloorSensor(const Vec2& position);

    int GetReading() const { return mReading; }

    unsigned Phases() const override { return PHASE_SENSE; }
    void Reset(ArenaRobot& robot) override;
    void Sense(const ArenaRobot& robot, const SenseContext& context) override;

private:
    Vec2 mPosition;
    int mReading = 0;
};

#endif
