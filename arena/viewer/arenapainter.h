#ifndef MORAVEL_ARENA_VIEWER_ARENAPAINTER_H
#define MORAVEL_ARENA_VIEWER_ARENAPAINTER_H

class wxGraphicsContext;
class World;
class ViewTransform;
struct ArenaSnapshot;

// Draws the arena from above into `gc` of a window of `width` x `height`
// pixels: the floor with its patches, walls and cylinders (white or dark),
// lights, then for every robot its trail, its proximity rays coloured by
// their readings, and its body with a heading mark.
void PaintArena(wxGraphicsContext& gc, int width, int height, const World& world, const ArenaSnapshot& snapshot,
                const ViewTransform& view);

#endif
