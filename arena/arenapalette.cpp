/*
 * Fixed colour choices for the arena's drawings, computed without any changing state, so the same
 * input gives the same colour in the window and in the epoch pictures.
 */
#include "arena/arenapalette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

Rgb RobotRgb(int robot)
{
    static const Rgb COLOURS[8] = {{31, 111, 208}, {232, 118, 0},  {46, 160, 67},  {142, 68, 173},
                                   {0, 150, 160},  {200, 50, 120}, {120, 100, 40}, {90, 90, 200}};
    // A negative index takes the first colour, since % would keep its sign and index before the
    // table; robot 9 gets entry 1.
    return COLOURS[(robot < 0 ? 0 : robot) % 8];
}

Rgb SurfaceRgb(SurfaceColour colour)
{
    return colour == SURFACE_DARK ? Rgb{55, 55, 60} : Rgb{250, 250, 250};
}

Rgb OutlineRgb(SurfaceColour colour)
{
    return colour == SURFACE_DARK ? Rgb{20, 20, 20} : Rgb{110, 110, 115};
}

Rgb FloorRgb(double grey)
{
    // NaN would pass through clamp, so a non-finite grey becomes 0.5 first, which yields 135.
    const double g = std::clamp(std::isfinite(grey) ? grey : 0.5, 0.0, 1.0);
    const unsigned char v = static_cast<unsigned char>(std::lround(40.0 + 190.0 * g));
    return Rgb{v, v, v};
}

Rgb ReadingRgb(int reading)
{
    const double t = std::clamp(reading / 1023.0, 0.0, 1.0);
    // green (40, 170, 60) -> yellow (240, 200, 0) -> red (220, 30, 30)
    auto mix = [](double a, double b, double f) { return static_cast<unsigned char>(std::lround(a + (b - a) * f)); };
    // Reading 256 gives t of about 0.25, halfway from green to yellow: (140, 185, 30).
    if (t < 0.5)
        return Rgb{mix(40, 240, t * 2), mix(170, 200, t * 2), mix(60, 0, t * 2)};
    return Rgb{mix(240, 220, t * 2 - 1), mix(200, 30, t * 2 - 1), mix(0, 30, t * 2 - 1)};
}

Rgb LightRgb()
{
    return Rgb{255, 200, 0};
}

Rgb BackgroundRgb()
{
    return Rgb{38, 42, 50};
}

std::string HexColour(const Rgb& colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
    return text;
}
