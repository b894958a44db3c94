// The README's picture of the arena viewer: the shipped default world with a
// second Khepera, both avoiding obstacles for half a minute, as the window
// shows it. scripts/pictures.sh copies the screenshot "arena-viewer" into
// the repository; the test checks that the window shows what the picture
// claims (the robots where they ended, the obstacles where the world has them).
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/statusbr.h>

#include "arena/arenapalette.h"
#include "arena/arenatesthelpers.h"
#include "arena/irproximitysensor.h"
#include "arena/snapshotfeed.h"
#include "arena/viewer/arenacanvas.h"
#include "arena/viewer/arenaviewframe.h"
#include "arena/wheeldrive.h"
#include "support/guitest.h"
#include "support/tempdir.h"

namespace
{
Rgb PixelAt(const wxImage& image, const wxPoint& origin, const ArenaCanvas* canvas, const Vec2& world)
{
    const Vec2 p = canvas->GetTransform().ToScreen(world);
    const int x = origin.x + static_cast<int>(std::floor(p.x)), y = origin.y + static_cast<int>(std::floor(p.y));
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return Rgb{0, 0, 0};
    return Rgb{image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

bool Near(const Rgb& a, const Rgb& b)
{
    return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12;
}
} // namespace

TEST(ArenaViewPictureTest, TheDefaultWorldWithTwoRobotsAvoidingObstacles)
{
    const std::string worldText = TempDir::Read(wxString::FromUTF8(ShippedWorld("default.world").c_str()));
    ASSERT_FALSE(worldText.empty());
    std::unique_ptr<Arena> arena = MakeArena(worldText + "robot 470 300 200\n");
    ASSERT_EQ(2, arena->GetRobotCount());
    SnapshotFeed feed(*arena);
    arena->AddObserver(&feed);

    // 30 s of the reflex on both robots; the trails show the last 20.
    const long steps = 300;
    for (long step = 0; step < steps; ++step)
    {
        for (int i = 0; i < arena->GetRobotCount(); ++i)
        {
            RobotDevices& dev = arena->GetRobot(i).Devices();
            std::vector<int> ir;
            for (const IrProximitySensor* sensor : dev.proximity)
                ir.push_back(sensor->GetReading());
            int left, right;
            AvoidingReflex(ir, left, right);
            dev.drive->SetSpeed(left, right);
        }
        arena->Step(0.1);
        ASSERT_FALSE(arena->GetRobot(0).WasBlocked() || arena->GetRobot(1).WasBlocked()) << "step " << step;
    }

    std::atomic<bool> stop{false};
    ArenaViewFrame* frame = new ArenaViewFrame(arena->GetWorld(), "moravel-arena - default.world", feed, stop);
    frame->SetSize(760, 680);
    frame->Show();
    ArenaCanvas* canvas = frame->GetCanvas();
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            feed.OnIdle(*arena); // what the serving loop does between rounds
            return canvas->GetSnapshot().steps == steps;
        },
        5000));
    canvas->Update();
    PumpEventsFor(300);
    EXPECT_NE(wxString::npos, frame->GetStatusBar()->GetStatusText(0).find("step 300, 30.0 s"));

    const wxString path = SaveScreenshot(frame, "arena-viewer");
    ASSERT_FALSE(path.empty());
    wxImage image;
    ASSERT_TRUE(image.LoadFile(path, wxBITMAP_TYPE_PNG));
    // Where the drawing area lies in the picture of the whole window.
    const wxPoint origin = canvas->GetScreenPosition() - frame->GetScreenRect().GetTopLeft();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(Near(PixelAt(image, origin, canvas, arena->GetRobot(i).GetPose().position), RobotRgb(i)))
            << "robot " << i;
    for (const Cylinder& c : arena->GetWorld().GetCylinders())
        EXPECT_TRUE(Near(PixelAt(image, origin, canvas, c.centre), SurfaceRgb(c.colour)))
            << "cylinder at " << c.centre.x << ", " << c.centre.y;
    const RobotSnapshot& shown = canvas->GetSnapshot().robots[0];
    EXPECT_GT(shown.trail.size(), 100u) << "20 s of trail";
    EXPECT_GT((shown.trail.front() - shown.trail.back()).Length(), 50.0) << "a path, not a robot standing";

    frame->Close(true);
    EXPECT_TRUE(WaitForDestruction(frame, 5000));
    arena->RemoveObserver(&feed);
}
