#ifndef MORAVEL_ARENA_LINEARCAMERA_H
#define MORAVEL_ARENA_LINEARCAMERA_H

#include <vector>

#include "arena/iarenadevice.h"
#include "arena/irproximitysensor.h"

// A one-dimensional camera: a row of pixels of 8-bit grey spread evenly over
// a horizontal field, pixel 0 at the left edge.
struct LinearCameraModel
{
    int pixels = 16;
    double fieldDegrees = 36.0;
};

// The K213 turret as the workbench reads it: 16 pixels (every fourth of 64) over 36 degrees.
const LinearCameraModel K213_CAMERA = {16, 36.0};
// The extension board's TSL3301 line sensor (102 pixels) behind its lens, over 60 degrees.
const LinearCameraModel TSL3301_CAMERA = {102, 60.0};
// The extension board's VLQX camera module as the board reads it: 32 pixels over 48 degrees.
const LinearCameraModel VLQX_CAMERA = {32, 48.0};

// Model: one ray per pixel through the pixel's centre; grey = what the ray
// meets (World::CameraGrey: white 200, dark 50, stripes their band's grey
// x 255) x (1 - 0.3 x min(d / 1000 mm, 1)), 0 when nothing lies within 3 m;
// noise N(0, 3), clamped to 0 ... 255. It reads (and draws noise) only while
// active: the firmware switches it on when the camera is set up or first read.
class LinearCamera : public IArenaDevice
{
public:
    explicit LinearCamera(const SensorMount& mount, const LinearCameraModel& model = K213_CAMERA);

    void SetActive(bool active) { mActive = active; }
    bool IsActive() const { return mActive; }
    int GetPixelCount() const { return static_cast<int>(mPixels.size()); }
    const std::vector<int>& GetPixels() const { return mPixels; }

    unsigned Phases() const override { return PHASE_SENSE; }
    void Reset(ArenaRobot& robot) override;
    void Sense(const ArenaRobot& robot, const SenseContext& context) override;

private:
    SensorMount mMount;
    double mField; // radians
    bool mActive = false;
    std::vector<int> mPixels;
};

#endif
