// The arena's window on the display: a real arena served over its real
// terminals on a worker thread, as moravel-arena --view runs it, a client
// that sends lockstep steps, and the picture checked pixel by pixel where
// the world file puts the robots and the obstacles.
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/statusbr.h>

#include "arena/arena.h"
#include "arena/arenapalette.h"
#include "arena/firmwaresession.h"
#include "arena/lockstepgate.h"
#include "arena/ptyserver.h"
#include "arena/snapshotfeed.h"
#include "arena/viewer/arenacanvas.h"
#include "arena/viewer/arenaviewframe.h"
#include "arena/worldloader.h"
#include "arena/ptyclient.h"
#include "support/guitest.h"

namespace
{
// 60 x 40 cm: white and dark cylinders, a lamp, a dark floor patch, robot 0
// facing +x towards a white cylinder and a second robot below and right of
// it, facing -x.
const char* const WORLD = "size 600 400\n"
                          "box 0 0 600 400 white\n"
                          "cylinder 400 200 25 white\n"
                          "cylinder 150 300 25 dark\n"
                          "cylinder 500 320 15 white\n"
                          "light 560 40 1\n"
                          "floor 0.8\n"
                          "patch 40 40 200 150 0.1\n"
                          "start 240 200 0\n"
                          "robot 480 90 180\n";

// Both robots' terminals served in one world with the lockstep gate, on a
// worker thread, with the window's feed watching the arena.
class ServedArena
{
public:
    ServedArena()
    {
        World world;
        std::string error;
        EXPECT_EQ(0, WorldLoader::Parse(WORLD, "view.world", world, error)) << error;
        EXPECT_EQ(0, Arena::Create(world, "view.world", ROBOT_KHEPERA, 1, mArena, error)) << error;
        mGate = std::make_unique<LockstepGate>(*mArena, 0.1);
        for (int i = 0; i < mArena->GetRobotCount(); ++i)
        {
            mServers.push_back(std::make_unique<PtyServer>());
            EXPECT_EQ(0, mServers.back()->Open(error)) << error;
            mSessions.push_back(std::make_unique<FirmwareSession>(*mArena, TIMING_LOCKSTEP, 0.1, i, mGate.get()));
        }
        mFeed = std::make_unique<SnapshotFeed>(*mArena);
        mArena->AddObserver(mFeed.get());
        std::vector<PtyServer*> servers;
        std::vector<FirmwareSession*> sessions;
        for (size_t i = 0; i < mServers.size(); ++i)
        {
            servers.push_back(mServers[i].get());
            sessions.push_back(mSessions[i].get());
        }
        mThread = std::thread([this, servers, sessions] {
            std::string serveError;
            PtyServer::ServeAll(servers, sessions, mGate.get(), mStop, serveError,
                                [this] { mFeed->OnIdle(*mArena); });
        });
    }
    ~ServedArena()
    {
        mStop = true;
        mThread.join();
    }

    SnapshotFeed& Feed() { return *mFeed; }
    const World& GetWorld() const { return mArena->GetWorld(); }
    std::string Terminal(int robot) const { return mServers[robot]->GetSlavePath(); }
    std::atomic<bool>& Stop() { return mStop; }

private:
    std::unique_ptr<Arena> mArena;
    std::unique_ptr<LockstepGate> mGate;
    std::vector<std::unique_ptr<PtyServer>> mServers;
    std::vector<std::unique_ptr<FirmwareSession>> mSessions;
    std::unique_ptr<SnapshotFeed> mFeed;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

class ArenaViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFrame = new ArenaViewFrame(mArena.GetWorld(), "moravel-arena - view.world", mArena.Feed(), mViewStop);
        mFrame->SetSize(800, 600);
        mFrame->Show();
        PumpEventsFor(300);
    }
    void TearDown() override
    {
        mFrame->Close(true);
        WaitForDestruction(mFrame, 5000);
    }

    // Drives robot 0 over its terminal: `steps` lockstep steps at these speeds.
    void Drive(int left, int right, int steps)
    {
        if (!mClient.Open(mArena.Terminal(0)))
            FAIL() << "cannot open " << mArena.Terminal(0);
        const std::string command = "D," + std::to_string(left) + "," + std::to_string(right) + "\n";
        for (int i = 0; i < steps; ++i)
            ASSERT_EQ("d\r\n", mClient.Exchange(command));
    }
    // Lets the window take and draw the arena's state after `steps` steps.
    void WaitForSteps(long steps)
    {
        ASSERT_TRUE(PumpEventsUntil([&] { return Canvas()->GetSnapshot().steps >= steps; }, 5000))
            << "the view shows step " << Canvas()->GetSnapshot().steps;
        Canvas()->Update();
        PumpEventsFor(200);
    }
    ArenaCanvas* Canvas() const { return mFrame->GetCanvas(); }
    // The screen's pixel at a world point, from a picture of the drawing area.
    wxImage Picture(const wxString& name)
    {
        const wxString path = SaveScreenArea(Canvas()->GetScreenRect(), name);
        wxImage image;
        EXPECT_FALSE(path.empty()) << "no screenshot";
        EXPECT_TRUE(image.LoadFile(path, wxBITMAP_TYPE_PNG));
        return image;
    }
    // The pixel that holds the world point (a line at least two pixels wide
    // through the point covers it whole).
    static Rgb PixelAt(const wxImage& image, const ArenaCanvas* canvas, const Vec2& world)
    {
        const Vec2 p = canvas->GetTransform().ToScreen(world);
        const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
        if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
            return Rgb{0, 0, 0};
        return Rgb{image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
    }
    Vec2 ScreenOf(const Vec2& world) const { return Canvas()->GetTransform().ToScreen(world); }

    ServedArena mArena;
    std::atomic<bool> mViewStop{false};
    ArenaViewFrame* mFrame = nullptr;
    PtyClient mClient;
};

::testing::AssertionResult Near(const Rgb& seen, const Rgb& expected, int tolerance = 12)
{
    const int d = std::max({std::abs(seen.r - expected.r), std::abs(seen.g - expected.g), std::abs(seen.b - expected.b)});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(seen.r) << ", " << int(seen.g) << ", " << int(seen.b)
                                         << ") is not near (" << int(expected.r) << ", " << int(expected.g) << ", "
                                         << int(expected.b) << ")";
}

bool SameSpot(const Vec2& a, const Vec2& b)
{
    return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6;
}
} // namespace

TEST_F(ArenaViewTest, TheScreenShowsTheRobotsAndObstaclesWhereTheWorldPutsThemAfterLockstepSteps)
{
    // The world fills the drawing area, centred, y upwards.
    const wxSize size = Canvas()->GetClientSize();
    const Vec2 middle = ScreenOf(Vec2(300, 200));
    EXPECT_NEAR(size.x / 2.0, middle.x, 0.5);
    EXPECT_NEAR(size.y / 2.0, middle.y, 0.5);
    EXPECT_NEAR(std::min((size.x - 2.0 * ArenaCanvas::MARGIN) / 600, (size.y - 2.0 * ArenaCanvas::MARGIN) / 400),
                Canvas()->GetTransform().Scale(), 1e-9);
    EXPECT_GT(ScreenOf(Vec2(300, 0)).y, ScreenOf(Vec2(300, 400)).y) << "north is up";

    // Twelve steps at 10 speed units (80 mm/s) carry robot 0 96 mm along +x,
    // 11.5 mm short of the cylinder: its front sensors saturate.
    Drive(10, 10, 12);
    WaitForSteps(12);
    const RobotSnapshot& robot = Canvas()->GetSnapshot().robots.at(0);
    EXPECT_NEAR(336.0, robot.pose.position.x, 1e-6);
    EXPECT_NEAR(200.0, robot.pose.position.y, 1e-6);
    EXPECT_NE(wxString::npos, mFrame->GetStatusBar()->GetStatusText(0).find("step 12, 1.2 s"))
        << mFrame->GetStatusBar()->GetStatusText(0);

    const wxImage image = Picture("arena-viewer-lockstep");
    ASSERT_TRUE(image.IsOk());
    struct Spot
    {
        const char* what;
        Vec2 where;
        Rgb colour;
    };
    const Spot spots[] = {
        {"robot 0 where twelve steps took it", Vec2(336, 200), RobotRgb(0)},
        {"robot 1 at its start", Vec2(480, 90), RobotRgb(1)},
        {"the white cylinder", Vec2(400, 200), SurfaceRgb(SURFACE_WHITE)},
        {"the small white cylinder", Vec2(500, 320), SurfaceRgb(SURFACE_WHITE)},
        {"the dark cylinder", Vec2(150, 300), SurfaceRgb(SURFACE_DARK)},
        {"the lamp", Vec2(560, 40), LightRgb()},
        {"the dark patch", Vec2(120, 95), FloorRgb(0.1)},
        {"the floor", Vec2(300, 320), FloorRgb(0.8)},
        {"the white wall", Vec2(300, 400), SurfaceRgb(SURFACE_WHITE)},
        {"outside the world", Vec2(300, 420), BackgroundRgb()},
    };
    for (const Spot& spot : spots)
        EXPECT_TRUE(Near(PixelAt(image, Canvas(), spot.where), spot.colour)) << spot.what;
    // Where robot 0 started lies only its trail now, no body.
    EXPECT_FALSE(Near(PixelAt(image, Canvas(), Vec2(240, 200)), RobotRgb(0), 30));
    EXPECT_GE(robot.trail.size(), 2u);
    EXPECT_TRUE(SameSpot(Vec2(240, 200), robot.trail.front()));

    // The rays start on the body and take their readings' colours: red for
    // the front ones at the cylinder, green for those that see nothing.
    ASSERT_EQ(8u, robot.rays.size());
    bool near = false, far = false;
    for (size_t k = 0; k < robot.rays.size(); ++k)
    {
        const ProximityRay& ray = robot.rays[k];
        EXPECT_LE((ray.from - robot.pose.position).Length(), robot.radius);
        EXPECT_GT((ray.to - robot.pose.position).Length(), robot.radius);
        const bool horizontal = std::fabs(ray.from.y - ray.to.y) < 1e-6;
        if (!horizontal)
            continue;
        const Vec2 middle = (ray.from + ray.to) * 0.5;
        EXPECT_TRUE(Near(PixelAt(image, Canvas(), middle), ReadingRgb(ray.reading), 20))
            << "ray " << k << " reading " << ray.reading;
        near = near || ray.reading == 1023;
        far = far || ray.reading < 100;
    }
    EXPECT_TRUE(near && far) << "a saturated and a quiet ray were looked at";
}

TEST_F(ArenaViewTest, TheWheelZoomsAboutTheCursorDraggingPansAndKeysFollowAndRefit)
{
    Drive(10, 10, 3);
    WaitForSteps(3);
    const double fitted = Canvas()->GetTransform().Scale();

    // The wheel: one notch closer, the world point under the cursor stays.
    const Vec2 cursor(200, 150);
    const Vec2 under = Canvas()->GetTransform().ToWorld(cursor);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_x = 200;
    wheel.m_y = 150;
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    Canvas()->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_NEAR(fitted * 1.25, Canvas()->GetTransform().Scale(), 1e-9);
    const Vec2 still = ScreenOf(under);
    EXPECT_NEAR(cursor.x, still.x, 1e-6);
    EXPECT_NEAR(cursor.y, still.y, 1e-6);

    // A drag of 30 x 20 pixels moves the picture with the mouse.
    const Vec2 before = ScreenOf(Vec2(100, 100));
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.m_x = 100;
    down.m_y = 100;
    down.m_leftDown = true;
    Canvas()->GetEventHandler()->ProcessEvent(down);
    wxMouseEvent move(wxEVT_MOTION);
    move.m_x = 130;
    move.m_y = 120;
    move.m_leftDown = true;
    Canvas()->GetEventHandler()->ProcessEvent(move);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.m_x = 130;
    up.m_y = 120;
    Canvas()->GetEventHandler()->ProcessEvent(up);
    const Vec2 after = ScreenOf(Vec2(100, 100));
    EXPECT_NEAR(before.x + 30, after.x, 1e-6);
    EXPECT_NEAR(before.y + 20, after.y, 1e-6);

    auto press = [&](int key) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        Canvas()->GetEventHandler()->ProcessEvent(event);
    };
    const wxSize size = Canvas()->GetClientSize();
    auto centred = [&](const Vec2& world) {
        const Vec2 p = ScreenOf(world);
        return std::fabs(p.x - size.x / 2.0) < 1e-6 && std::fabs(p.y - size.y / 2.0) < 1e-6;
    };
    // F: robot 0 in the middle, and it stays there as it drives on.
    press('F');
    EXPECT_TRUE(Canvas()->IsFollowing());
    EXPECT_TRUE(centred(Canvas()->GetSnapshot().robots[0].pose.position));
    Drive(10, 10, 5);
    WaitForSteps(8);
    EXPECT_TRUE(centred(Canvas()->GetSnapshot().robots[0].pose.position));
    EXPECT_NE(wxString::npos, mFrame->GetStatusBar()->GetStatusText(0).find("following the Khepera (robot 0)"));
    // 1 follows the other robot.
    press('1');
    EXPECT_EQ(1, Canvas()->GetFollowedRobot());
    EXPECT_TRUE(centred(Canvas()->GetSnapshot().robots[1].pose.position));
    // R: the whole world again, nobody followed.
    press('R');
    EXPECT_FALSE(Canvas()->IsFollowing());
    EXPECT_NEAR(fitted, Canvas()->GetTransform().Scale(), 1e-9);
    EXPECT_TRUE(centred(Vec2(300, 200)));
}

TEST_F(ArenaViewTest, TheWindowClosesWhenTheArenaStopsAndClosingItStopsTheArena)
{
    // Closing sets the flag the serving loop watches.
    std::atomic<bool> closed{false};
    ArenaViewFrame* second = new ArenaViewFrame(mArena.GetWorld(), "second", mArena.Feed(), closed);
    second->Show();
    PumpEventsFor(100);
    second->Close();
    ASSERT_TRUE(WaitForDestruction(second, 5000));
    EXPECT_TRUE(closed.load());

    // The flag set elsewhere (a signal, the end of serving) closes the window.
    std::atomic<bool> stop{false};
    ArenaViewFrame* third = new ArenaViewFrame(mArena.GetWorld(), "third", mArena.Feed(), stop);
    third->Show();
    PumpEventsFor(100);
    stop = true;
    EXPECT_TRUE(WaitForDestruction(third, 5000));
}
