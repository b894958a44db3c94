#ifndef MORAVEL_ARENA_WORLD_H
#define MORAVEL_ARENA_WORLD_H

#include <vector>

#include "arena/obstaclegrid.h"
#include "arena/vec2.h"

enum RobotKind
{
    ROBOT_KHEPERA = 0,
    ROBOT_KOALA = 1
};

// Surface colours of walls and obstacles: white reflects infrared fully,
// dark about half as much.
enum SurfaceColour
{
    SURFACE_WHITE = 0,
    SURFACE_DARK = 1
};

enum SurfaceKind
{
    SURFACE_WALL = 0,
    SURFACE_CYLINDER = 1
};

// Vertical grey bands on a surface, as the cameras see them (the infrared
// sensors go by the surface colour alone): bands `width` mm wide whose
// greys (0 black ... 1 white) repeat in order. On a wall they are counted
// from its first end (a box's from its first corner, on round its
// perimeter), on a cylinder along its arc from its east point
// counter-clockwise.
struct StripePattern
{
    double width = 10.0;
    std::vector<double> greys;

    // The grey at `along` mm from where the bands start.
    double GreyAt(double along) const;
};

struct Wall
{
    Vec2 a;
    Vec2 b;
    SurfaceColour colour = SURFACE_WHITE;
    int pattern = -1;           // index of the world's StripePattern, -1 for none
    double patternOffset = 0.0; // mm of bands before the first end (the walls of a box before this one)
};

struct Cylinder
{
    Vec2 centre;
    double radius = 0.0;
    SurfaceColour colour = SURFACE_WHITE;
    int pattern = -1; // index of the world's StripePattern, -1 for none
};

// A point light; power 1 is a 50 W lamp.
struct Light
{
    Vec2 position;
    double power = 1.0;
};

// An axis-aligned rectangle of floor with its own brightness (0 black ... 1
// white); with a checker size, squares of that size counted from `min`
// alternate between `grey` (the one at `min`) and `checkerGrey`.
struct FloorPatch
{
    Vec2 min;
    Vec2 max;
    double grey = 0.5;
    double checkerSize = 0.0; // mm; 0 for a plain patch
    double checkerGrey = 0.5;

    double GreyAt(const Vec2& p) const;
};

// A further robot of the world ("robot" line): where it starts, what it is,
// how its body looks to the others, and whether it drives itself (an
// obstacle robot with no line of its own) instead of waiting for a peer.
struct RobotPlacement
{
    Pose start;
    RobotKind kind = ROBOT_KHEPERA;
    bool autonomous = false;
    SurfaceColour colour = SURFACE_WHITE;
    int pattern = -1; // index of the world's StripePattern, -1 for none
};

// What a ray met first.
struct RayHit
{
    double distance = 0.0;
    SurfaceKind kind = SURFACE_WALL;
    SurfaceColour colour = SURFACE_WHITE;
    double radius = 0.0; // cylinder radius, 0 for walls
    int wall = -1;       // index of the wall hit, else -1
    int cylinder = -1;   // index of the world's cylinder hit, else -1 (also for a robot's body)
};

// Indices of the walls and cylinders near a point, so that a robot's sensors
// and motion only test what they can reach, and the bodies of the other
// robots there (discs that sensors see and bodies hit like cylinders).
struct NearSet
{
    std::vector<int> walls;
    std::vector<int> cylinders;
    std::vector<Cylinder> bodies;
};

// The static 2D world: walls, cylindrical obstacles, point lights, the floor,
// the first robot's start pose and further robots. Lengths are millimetres,
// x to the right, y up. BuildIndex puts the walls and cylinders into a grid;
// from then on the queries near a point and along a line cost the same
// however many objects the world holds (adding an object drops the index,
// and the queries then test every object).
class World
{
public:
    World() = default;

    void SetSize(double width, double height);
    void AddWall(const Wall& wall)
    {
        mWalls.push_back(wall);
        mIndexed = false;
    }
    void AddCylinder(const Cylinder& cylinder)
    {
        mCylinders.push_back(cylinder);
        mIndexed = false;
    }
    void AddRobot(const RobotPlacement& robot) { mRobots.push_back(robot); }
    // Indexes the walls and cylinders in cells of `cellSize` mm.
    void BuildIndex(double cellSize = DEFAULT_CELL);
    bool IsIndexed() const { return mIndexed; }
    static constexpr double DEFAULT_CELL = 100.0;
    // Keeps a stripe pattern for walls and cylinders; returns its index.
    int AddPattern(const StripePattern& pattern)
    {
        mPatterns.push_back(pattern);
        return static_cast<int>(mPatterns.size()) - 1;
    }
    const std::vector<StripePattern>& GetPatterns() const { return mPatterns; }
    void AddLight(const Light& light) { mLights.push_back(light); }
    void AddFloorPatch(const FloorPatch& patch) { mPatches.push_back(patch); }
    void SetFloorGrey(double grey) { mFloorGrey = grey; }
    void SetStart(const Pose& start) { mStart = start; }

    double GetWidth() const { return mWidth; }
    double GetHeight() const { return mHeight; }
    const std::vector<Wall>& GetWalls() const { return mWalls; }
    const std::vector<Cylinder>& GetCylinders() const { return mCylinders; }
    const std::vector<Light>& GetLights() const { return mLights; }
    const std::vector<FloorPatch>& GetPatches() const { return mPatches; }
    double GetFloorGrey() const { return mFloorGrey; }
    const Pose& GetStart() const { return mStart; }
    // The robots after the first, in the order of the file.
    const std::vector<RobotPlacement>& GetRobots() const { return mRobots; }

    // Walls and cylinders whose surface lies within `reach` of `centre`.
    void CollectNear(const Vec2& centre, double reach, NearSet& out) const;

    // Nearest surface along the ray within `maxRange`, among `near` only, or
    // among all objects and `bodies`.
    bool CastRay(const Vec2& origin, const Vec2& dir, double maxRange, const NearSet& near, RayHit& hit) const;
    bool CastRay(const Vec2& origin, const Vec2& dir, double maxRange, const std::vector<Cylinder>& bodies,
                 RayHit& hit) const;
    // CastRay among `near` for a fan of `count` (at most 8) rays from one
    // origin, all within 90 degrees of the middle ray: objects beyond
    // maxRange of the origin or wholly behind it are dropped once for all
    // rays. found[k] tells whether ray k met anything, hits[k] what.
    void CastFan(const Vec2& origin, const Vec2* dirs, int count, double maxRange, const NearSet& near, RayHit* hits,
                 bool* found) const;

    // True when a wall or cylinder cuts the straight line from a to b.
    bool IsBlocked(const Vec2& a, const Vec2& b) const;

    // Fraction of `delta` a disc can travel from `start` before touching one of `near` (bodies included).
    double Sweep(const Vec2& start, const Vec2& delta, double radius, const NearSet& near) const;

    // True when a disc at `centre` overlaps a wall or cylinder.
    bool Overlaps(const Vec2& centre, double radius) const;

    // Distance from `centre` to the nearest wall or cylinder surface.
    double Clearance(const Vec2& centre) const;

    // Floor brightness under a point: the last patch containing it, else the floor.
    double FloorGrey(const Vec2& p) const;

    // What a camera pixel sees of the surface `hit` by the ray from `origin`
    // along `dir`: 0 ... 255 before the camera's own darkening with distance.
    // Plain surfaces: white 200, dark 50; striped ones: the band's grey x 255.
    double CameraGrey(const RayHit& hit, const Vec2& origin, const Vec2& dir) const;
    static constexpr double WHITE_CAMERA_GREY = 200.0;
    static constexpr double DARK_CAMERA_GREY = 50.0;

private:
    double mWidth = 0.0;
    double mHeight = 0.0;
    std::vector<Wall> mWalls;
    std::vector<Cylinder> mCylinders;
    std::vector<Light> mLights;
    std::vector<FloorPatch> mPatches;
    std::vector<StripePattern> mPatterns;
    double mFloorGrey = 0.5;
    Pose mStart;
    std::vector<RobotPlacement> mRobots;
    ObstacleGrid mGrid;
    bool mIndexed = false;
};

#endif
