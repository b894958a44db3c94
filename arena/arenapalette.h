#ifndef MORAVEL_ARENA_ARENAPALETTE_H
#define MORAVEL_ARENA_ARENAPALETTE_H

#include <string>

#include "arena/world.h"

// The colours of the arena's pictures, shared by the window (--view) and
// the epoch pictures (--trace-svg) so that both look alike.
struct Rgb
{
    unsigned char r, g, b;
};

// Robot 0 blue, then orange, green, purple ... (repeating after eight).
Rgb RobotRgb(int robot);
// Walls and cylinders: white or dark.
Rgb SurfaceRgb(SurfaceColour colour);
// The outline that sets a surface off against the floor.
Rgb OutlineRgb(SurfaceColour colour);
// The floor's brightness (0 black ... 1 white) as a grey.
Rgb FloorRgb(double grey);
// A proximity ray's colour for its reading: green when far, through yellow, red when touching.
Rgb ReadingRgb(int reading);
// Lamps.
Rgb LightRgb();
// Around the world.
Rgb BackgroundRgb();
// "#rrggbb".
std::string HexColour(const Rgb& colour);

#endif
