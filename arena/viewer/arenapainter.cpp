/*
 * Draws one frame in layers, each over what came before: background, floor, walls, cylinders,
 * lights, trails, rays, bodies. World points pass through the view transform just before drawing,
 * and lengths are multiplied by its scale, some with a lower limit in pixels so that they stay
 * visible when zoomed out. The helpers share the context's current pen and brush, so each step
 * sets what it needs before it draws. Nothing is kept between frames.
 */
#include "arena/viewer/arenapainter.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "arena/arenapalette.h"
#include "arena/arenasnapshot.h"
#include "arena/viewer/viewtransform.h"
#include "arena/world.h"

namespace
{
wxColour Colour(const Rgb& rgb, unsigned char alpha = wxALPHA_OPAQUE)
{
    return wxColour(rgb.r, rgb.g, rgb.b, alpha);
}

void UsePen(wxGraphicsContext& gc, const wxGraphicsPenInfo& pen)
{
    gc.SetPen(gc.CreatePen(pen));
}

void StrokeLine(wxGraphicsContext& gc, const ViewTransform& view, const Vec2& a, const Vec2& b)
{
    const Vec2 p = view.ToScreen(a), q = view.ToScreen(b);
    gc.StrokeLine(p.x, p.y, q.x, q.y);
}

// The radius is in pixels, not millimetres, so callers scale it themselves and can set a minimum,
// as the lamps do.
void Disc(wxGraphicsContext& gc, const ViewTransform& view, const Vec2& centre, double radiusPixels)
{
    const Vec2 c = view.ToScreen(centre);
    gc.DrawEllipse(c.x - radiusPixels, c.y - radiusPixels, 2 * radiusPixels, 2 * radiusPixels);
}

void PaintFloor(wxGraphicsContext& gc, const World& world, const ViewTransform& view)
{
    gc.SetPen(*wxTRANSPARENT_PEN);
    auto rect = [&](const Vec2& min, const Vec2& max) {
        // World y points up, so the top left corner takes max.y. At scale 0.5 with the origin at
        // pixel (20, 300), a floor of 1000 x 500 mm runs from (20, 50) to (520, 300).
        const Vec2 topLeft = view.ToScreen(Vec2(min.x, max.y));
        const Vec2 bottomRight = view.ToScreen(Vec2(max.x, min.y));
        gc.DrawRectangle(topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y);
    };
    gc.SetBrush(wxBrush(Colour(FloorRgb(world.GetFloorGrey()))));
    rect(Vec2(0, 0), Vec2(world.GetWidth(), world.GetHeight()));
    for (const FloorPatch& patch : world.GetPatches())
    {
        gc.SetBrush(wxBrush(Colour(FloorRgb(patch.grey))));
        rect(patch.min, patch.max);
    }
}

void PaintObstacles(wxGraphicsContext& gc, const World& world, const ViewTransform& view)
{
    // In pixels: 2 up to a scale of 2/3, then 3 mm to scale. At scale 2 a wall is 6 wide over an
    // edge of 8, which leaves 1 pixel on each side.
    const double wall = std::max(2.0, 3.0 * view.Scale());
    // A dark edge under the surface's colour, so that white walls show on a
    // light floor. Striped walls and cylinders get their bands drawn over
    // the surface here.
    for (const Wall& w : world.GetWalls())
    {
        UsePen(gc, wxGraphicsPenInfo(Colour(OutlineRgb(w.colour))).Width(wall + 2.0).Cap(wxCAP_ROUND));
        StrokeLine(gc, view, w.a, w.b);
    }
    // A second pass, so that no wall's edge is drawn across the surface of another where they
    // meet.
    for (const Wall& w : world.GetWalls())
    {
        UsePen(gc, wxGraphicsPenInfo(Colour(SurfaceRgb(w.colour))).Width(wall).Cap(wxCAP_ROUND));
        StrokeLine(gc, view, w.a, w.b);
    }
    for (const Cylinder& c : world.GetCylinders())
    {
        UsePen(gc, wxGraphicsPenInfo(Colour(OutlineRgb(c.colour))).Width(1.5));
        gc.SetBrush(wxBrush(Colour(SurfaceRgb(c.colour))));
        Disc(gc, view, c.centre, c.radius * view.Scale());
    }
    const double lamp = std::max(5.0, 10.0 * view.Scale());
    for (const Light& light : world.GetLights())
    {
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(wxBrush(Colour(LightRgb(), 70)));
        Disc(gc, view, light.position, lamp * 2.2);
        UsePen(gc, wxGraphicsPenInfo(wxColour(120, 90, 0)).Width(1.5));
        gc.SetBrush(wxBrush(Colour(LightRgb())));
        Disc(gc, view, light.position, lamp);
    }
}

void PaintTrail(wxGraphicsContext& gc, const ViewTransform& view, const RobotSnapshot& robot, int index)
{
    if (robot.trail.size() < 2)
        return;
    // One path for the whole trail: separate translucent segments would overlap at their joints
    // and show darker spots there.
    wxGraphicsPath path = gc.CreatePath();
    const Vec2 first = view.ToScreen(robot.trail[0]);
    path.MoveToPoint(first.x, first.y);
    for (size_t i = 1; i < robot.trail.size(); ++i)
    {
        const Vec2 p = view.ToScreen(robot.trail[i]);
        path.AddLineToPoint(p.x, p.y);
    }
    UsePen(gc, wxGraphicsPenInfo(Colour(RobotRgb(index), 150)).Width(std::max(1.5, 2.0 * view.Scale())).Join(wxJOIN_ROUND));
    gc.StrokePath(path);
}

void PaintRays(wxGraphicsContext& gc, const ViewTransform& view, const RobotSnapshot& robot)
{
    for (const ProximityRay& ray : robot.rays)
    {
        // A reading of 0 gives a width of 2, 341 is a third and gives 3, and 1023 or more gives 5.
        const double strength = std::clamp(ray.reading / 1023.0, 0.0, 1.0);
        UsePen(gc, wxGraphicsPenInfo(Colour(ReadingRgb(ray.reading))).Width(2.0 + 3.0 * strength));
        StrokeLine(gc, view, ray.from, ray.to);
    }
}

void PaintBody(wxGraphicsContext& gc, const ViewTransform& view, const RobotSnapshot& robot, int index)
{
    const double r = robot.radius * view.Scale();
    // A body stopped by an obstacle gets a red rim.
    UsePen(gc, wxGraphicsPenInfo(robot.blocked ? wxColour(230, 30, 30) : wxColour(255, 255, 255)).Width(1.5));
    gc.SetBrush(wxBrush(Colour(RobotRgb(index))));
    Disc(gc, view, robot.pose.position, r);
    // The heading: a white mark from near the centre to the front edge.
    const Vec2 dir = Vec2::FromAngle(robot.pose.heading);
    // With a body radius of 60 pixels the mark is 9 wide and runs from 24 to 54 pixels out, so its
    // round end stays inside the rim.
    UsePen(gc, wxGraphicsPenInfo(*wxWHITE).Width(std::max(2.0, 0.15 * r)).Cap(wxCAP_ROUND));
    StrokeLine(gc, view, robot.pose.position + dir * (robot.radius * 0.4), robot.pose.position + dir * (robot.radius * 0.9));
}
} // namespace

void PaintArena(wxGraphicsContext& gc, int width, int height, const World& world, const ArenaSnapshot& snapshot,
                const ViewTransform& view)
{
    gc.SetAntialiasMode(wxANTIALIAS_DEFAULT);
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(wxBrush(Colour(BackgroundRgb())));
    gc.DrawRectangle(0, 0, width, height);
    PaintFloor(gc, world, view);
    PaintObstacles(gc, world, view);
    // Separate loops over the robots, so that no trail or ray covers a body. The index gives a
    // robot's trail and body the same colour.
    for (size_t i = 0; i < snapshot.robots.size(); ++i)
        PaintTrail(gc, view, snapshot.robots[i], static_cast<int>(i));
    for (const RobotSnapshot& robot : snapshot.robots)
        PaintRays(gc, view, robot);
    for (size_t i = 0; i < snapshot.robots.size(); ++i)
        PaintBody(gc, view, snapshot.robots[i], static_cast<int>(i));
}
