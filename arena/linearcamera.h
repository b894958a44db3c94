#ifndef MORAVEL_ARENA_LINEARCAMERA_H
#define MORAVEL_ARENA_LINEARCAMERA_H

#include <array>

#include "arena/iarenadevice.h"
#include "arena/irproximitysensor.h"

// K213 linear vision turret as the workbench reads it: 16 pixels (every fourth
// of 64) of 8-bit grey over a 36 degree field, pixel 0 at the left edge.
// Model: one ray per pixel; grey = surface grey (white 200, dark 50) x
// (1 - 0.3 x min(d / 1000 mm, 1)), 0 when nothing lies within 3 m; noise
// N(0, 3), clamped to 0 ... 255. It reads only while active (turret set up).
class LinearCamera : public IArenaDevice
{
public:
    static const int PIXELS = 16;

    explicit LinearCamera(const SensorMount& mount);

    void SetActive(bool active) { mActive = active; }
    bool IsActive() const { return mActive; }
    const std::array<int, PIXELS>& GetPixels() const { return mPixels; }

    unsigned Phases() const override { return PHASE_SENSE; }
    void Reset(ArenaRobot& robot) override;
    void Sense(const ArenaRobot& robot, const SenseContext& context) override;

private:
    SensorMount mMount;
    bool mActive = false;
    std::array<int, PIXELS> mPixels{};
};

#endif
