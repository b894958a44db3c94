// Sensor models of the simulated robots against their measured responses.
#include <cmath>
#include <numeric>

#include <gtest/gtest.h>

#include "arena/ambientlightsensor.h"
#include "arena/arenanoise.h"
#include "arena/floorsensor.h"
#include "arena/irproximitysensor.h"
#include "arena/linearcamera.h"
#include "arenatesthelpers.h"

namespace
{
// A Khepera at (250, 250) facing +x, `lines` adding the obstacles.
std::unique_ptr<Arena> FacingArena(const std::string& lines, RobotKind kind = ROBOT_KHEPERA, uint32_t seed = 1)
{
    return MakeArena("size 1000 1000\nstart 250 250 0\n" + lines, kind, seed);
}

// Averages the two forward sensors, 2 and 3, without noise, so that surfaces can be compared from
// a single reading.
double FrontNoiseless(Arena& arena)
{
    const RobotDevices& dev = arena.GetRobot().Devices();
    return (dev.proximity[2]->GetNoiselessReading() + dev.proximity[3]->GetNoiselessReading()) / 2;
}
} // namespace

TEST(IrSensorTest, DarkSurfacesAndSmallCylindersReadLessThanAWhiteWall)
{
    // The obstacle's near surface 20 mm ahead of the body's front edge (x = 297.5).
    const double white = FrontNoiseless(*FacingArena("wall 297.5 0 297.5 1000 white\n"));
    const double dark = FrontNoiseless(*FacingArena("wall 297.5 0 297.5 1000 dark\n"));
    // Both cylinders have their nearest point where the wall stands: 310 - 12.5 and 397.5 - 100
    // are both 297.5. Only the curvature differs.
    const double small = FrontNoiseless(*FacingArena("cylinder 310 250 12.5 white\n"));
    const double large = FrontNoiseless(*FacingArena("cylinder 397.5 250 100 white\n"));
    EXPECT_GT(white, 500.0);
    // Below the top value of 1023 the reading is not clipped, without which the ratios that follow
    // would mean little.
    EXPECT_LT(white, 1023.0);
    EXPECT_NEAR(white / 2, dark, 1e-9);
    EXPECT_LT(small, 0.7 * white);
    EXPECT_GT(small, 100.0);
    EXPECT_NEAR(white, large, 0.1 * white) << "a large cylinder is nearly flat";
}

TEST(ArenaNoiseTest, TheGaussianHasItsMomentsAndItsTails)
{
    // The ziggurat's fast path, its wedges and its tail together must give a
    // standard normal: moments, the share beyond 1, 2 and 3 deviations, and
    // the same sequence again for the same seed.
    ArenaNoise noise(11);
    // With this many samples the mean scatters by about 1 / sqrt(400000) = 0.0016, well inside the
    // 0.01 allowed, and some 1080 samples are expected beyond three deviations.
    const int n = 400000;
    double sum = 0, sum2 = 0, sum4 = 0;
    int beyond[3] = {0, 0, 0};
    double first = 0;
    for (int i = 0; i < n; ++i)
    {
        const double g = noise.Gaussian();
        if (i == 0)
            first = g;
        sum += g;
        sum2 += g * g;
        sum4 += g * g * g * g;
        // A sample counts in each class it exceeds: 2.5 raises the first two counters and leaves
        // the third.
        for (int k = 0; k < 3; ++k)
            beyond[k] += std::fabs(g) > k + 1;
    }
    EXPECT_NEAR(0.0, sum / n, 0.01);
    EXPECT_NEAR(1.0, sum2 / n, 0.01);
    EXPECT_NEAR(3.0, sum4 / n, 0.06); // kurtosis of the normal
    EXPECT_NEAR(0.3173, double(beyond[0]) / n, 0.003);
    EXPECT_NEAR(0.0455, double(beyond[1]) / n, 0.0012);
    EXPECT_NEAR(0.0027, double(beyond[2]) / n, 0.0003);
    // The same seed must bring back the first value although 400000 draws lie in between, so no
    // state may survive the reseeding.
    noise.Reseed(11);
    EXPECT_EQ(first, noise.Gaussian());
}

TEST(IrSensorTest, NoiseIsSeededAboutTenPercentPlusAFewUnits)
{
    std::unique_ptr<Arena> arena = FacingArena("wall 300 0 300 1000\n"); // gap 22.5 mm
    IrProximitySensor& front = *arena->GetRobot().Devices().proximity[2];
    IrProximitySensor& rear = *arena->GetRobot().Devices().proximity[6];
    const double ideal = front.GetNoiselessReading();
    ASSERT_GT(ideal, 300.0);
    ASSERT_LT(ideal, 1000.0);
    const int n = 2000;
    double sum = 0, sum2 = 0, rearSum = 0;
    int rearMax = 0;
    for (int i = 0; i < n; ++i)
    {
        // Senses again from the same pose, so the ideal reading stays put and the spread comes
        // from the noise alone.
        arena->Resense();
        sum += front.GetReading();
        sum2 += double(front.GetReading()) * front.GetReading();
        rearSum += rear.GetReading();
        rearMax = std::max(rearMax, rear.GetReading());
    }
    const double mean = sum / n;
    // The standard deviation from running sums: the mean of the squares less the square of the
    // mean.
    const double sd = std::sqrt(sum2 / n - mean * mean);
    // The noise floor runs from 0 to 15 and adds 7.5 on average, which lifts the mean above the
    // ideal reading. The rear sensor, with nothing to see, shows that floor by itself.
    EXPECT_NEAR(ideal + 7.5, mean, 0.02 * ideal);
    EXPECT_GT(sd, 0.07 * ideal);
    EXPECT_LT(sd, 0.13 * ideal);
    EXPECT_LE(rearMax, 15) << "nothing behind: only the noise floor";
    EXPECT_NEAR(7.5, rearSum / n, 1.0);
}

TEST(AmbientLightTest, ReadsLowerWhenBrighterAndDarkInTheShadow)
{
    // The lamp 200 mm ahead of the front sensors (at x = 275).
    std::unique_ptr<Arena> lit = FacingArena("light 475 250\n");
    std::unique_ptr<Arena> near = FacingArena("light 375 250\n");
    std::unique_ptr<Arena> shadowed = FacingArena("light 475 250\ncylinder 375 250 10 white\n");
    std::unique_ptr<Arena> dark = FacingArena("");
    auto reading = [](Arena& a, int i) { return a.GetRobot().Devices().ambient[i]->GetNoiselessReading(); };
    // Readings fall from 500 in the dark as the light grows. Both lamp values fit 500 / (1 + e)
    // with e going by the inverse square of the distance: e is 1 at 200 mm and 4 at 100 mm, which
    // gives 250 and 100.
    EXPECT_NEAR(250.0, reading(*lit, 2), 3.0) << "a 50 W lamp at 200 mm";
    EXPECT_NEAR(100.0, reading(*near, 2), 3.0) << "a 50 W lamp at 100 mm";
    EXPECT_NEAR(500.0, reading(*lit, 6), 1.0) << "a rear sensor does not see a lamp ahead";
    EXPECT_GT(reading(*lit, 1), reading(*lit, 2)) << "off its axis the light counts less";
    EXPECT_NEAR(500.0, reading(*shadowed, 2), 1e-9) << "the cylinder shadows the lamp";
    EXPECT_NEAR(500.0, reading(*dark, 2), 1e-9);
    const int noisy = lit->GetRobot().Devices().ambient[2]->GetReading();
    EXPECT_NEAR(250.0, noisy, 20.0);
}

TEST(LinearCameraTest, SeesADarkCylinderInTheMiddleOfAWhiteWall)
{
    std::unique_ptr<Arena> arena = FacingArena("wall 750 0 750 1000 white\ncylinder 600 250 20 dark\n");
    LinearCamera& camera = *arena->GetRobot().Devices().camera;
    EXPECT_EQ(0, camera.GetPixels()[0]) << "no pixels before the turret is set up";
    camera.SetActive(true);
    // Sensing follows the switching on, so that the pixels checked below belong to an active
    // camera.
    arena->Resense();
    const auto& px = camera.GetPixels();
    // Grey drops by 0.3 of itself per metre. The wall is 0.5 m ahead, giving 200 * 0.85 = 170; the
    // cylinder's near side is at 580, 0.33 m ahead, giving about 45. The outer pixels look past
    // the cylinder at the wall, the middle two look at it.
    const double wallGrey = 200.0 * (1.0 - 0.3 * 0.5);
    EXPECT_NEAR(wallGrey, px[0], 15);
    EXPECT_NEAR(wallGrey, px[15], 15);
    EXPECT_NEAR(50.0 * (1.0 - 0.3 * 0.33), px[7], 15);
    EXPECT_NEAR(50.0 * (1.0 - 0.3 * 0.33), px[8], 15);
}

TEST(FloorSensorTest, RisesWithTheBrightnessUnderTheRobot)
{
    std::unique_ptr<Arena> arena = FacingArena("floor 0.2\npatch 500 0 1000 1000 1\n");
    FloorSensor& floor = *arena->GetRobot().Devices().floor;
    // The reading is 100 plus 800 times the brightness: 260 on the floor of 0.2, and 900 on the
    // patch of 1.
    EXPECT_NEAR(100 + 800 * 0.2, floor.GetReading(), 25);
    Pose pose = arena->GetRobot().GetPose();
    // The patch spans x from 500 to 1000, so the start at 250 lies off it and 600 lies on it.
    pose.position.x = 600;
    arena->GetRobot().SetPose(pose);
    // Moving the robot by hand is no step, so the sensors have to be read anew for the new place.
    arena->Resense();
    EXPECT_NEAR(900, floor.GetReading(), 25);
}

TEST(KoalaSensorTest, SixteenSensorsReachTensOfCentimetres)
{
    // A wall 100 mm ahead of the Koala's front edge (x = 250 + 150 + 100).
    std::unique_ptr<Arena> arena = FacingArena("wall 500 0 500 1000\n", ROBOT_KOALA);
    const RobotDevices& dev = arena->GetRobot().Devices();
    ASSERT_EQ(16u, dev.proximity.size());
    ASSERT_EQ(16u, dev.ambient.size());
    EXPECT_EQ(nullptr, dev.camera);
    EXPECT_NEAR(450.0, dev.proximity[4]->GetNoiselessReading(), 40.0);
    EXPECT_NEAR(450.0, dev.proximity[5]->GetNoiselessReading(), 40.0);
    // These sensors face away from the one wall, and without noise their reading is exactly 0.
    for (int rear : {11, 12, 13, 14})
        EXPECT_EQ(0.0, dev.proximity[rear]->GetNoiselessReading()) << rear;
    EXPECT_NEAR(dev.proximity[2]->GetNoiselessReading(), dev.proximity[7]->GetNoiselessReading(), 1e-6)
        << "the layout is symmetric";
}
