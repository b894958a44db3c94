// The drawings of the Khepera's camera experiments. Vision navigation and
// moving-obstacle avoidance: nothing before InitRobot, then the selected and
// the preprocessed pixels as grey squares and the odometry track when delta
// positions are read. Object distinction: its four rows from the start.
// Egomotion: one plot point per paint, a fresh plot after each epoch start
// even while the worker starts epochs during the painting.
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "exp/kheperaegomotionexperiment.h"
#include "exp/kheperaobstacleavoidexperiment.h"
#include "exp/kheperavisionexperiment.h"
#include "exp/kheperavisionhebbexperiment.h"
#include "standinkhepera.h"
#include "support/capturestatus.h"

namespace
{
const int WIDTH = 700, HEIGHT = 600;

int NonWhite(const wxImage& image)
{
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count += image.GetRed(x, y) != 255 || image.GetGreen(x, y) != 255 || image.GetBlue(x, y) != 255;
    return count;
}

wxImage Paint(Experiment& experiment, int width = WIDTH)
{
    wxBitmap bitmap(width, HEIGHT, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        wxPoint origin(0, 0);
        wxSize size(width, HEIGHT);
        experiment.PaintExperiment(dc, origin, size);
    }
    return bitmap.ConvertToImage();
}

// The grey of the square of pixel i in the row whose squares start at y.
int GreyAt(const wxImage& image, int i, int y)
{
    return image.GetRed(150 + 14 * i + 7, y + 10);
}
} // namespace

TEST(KheperaVisionPaint, NothingBeforeInitRobotThenThePixelRows)
{
    CaptureStatus status;
    KheperaVisionExperiment experiment;
    experiment.SetMotion(false);
    EXPECT_EQ(0, NonWhite(Paint(experiment)));

    StandInKhepera robot(25);
    experiment.SetRobot(&robot);
    ASSERT_EQ(0, experiment.InitRobot());
    std::vector<unsigned char> row(25, 0);
    row[4] = 255;
    row[12] = 100;
    robot.StandIn().vision = row;
    ASSERT_EQ(0, robot.ReadSensors());
    ASSERT_EQ(0, experiment.SetNNInput());

    const wxImage image = Paint(experiment);
    EXPECT_EQ(255, GreyAt(image, 4, 20));
    EXPECT_EQ(100, GreyAt(image, 12, 20));
    EXPECT_EQ(0, GreyAt(image, 0, 20));
    // Preprocessed: 1 at the bright pixel, 0.5 beside it, 0 far away.
    EXPECT_EQ(255, GreyAt(image, 4, 80));
    EXPECT_EQ(127, GreyAt(image, 5, 80));
    EXPECT_EQ(0, GreyAt(image, 20, 80));
    EXPECT_EQ(0u, experiment.GetTrackLength()) << "no track without delta positions";
}

TEST(KheperaVisionPaint, TheOdometryTrackGrowsWithEveryPaint)
{
    CaptureStatus status;
    KheperaVisionExperiment experiment;
    StandInKhepera robot(25);
    robot.SetSensorMask(SENSOR_DELTA_POSITION);
    experiment.SetMotion(false);
    experiment.SetRobot(&robot);
    ASSERT_EQ(0, experiment.InitRobot());
    // Straight ahead: 80 + 80 position steps move the track 10 pixels along x.
    robot.StandIn().deltaLeft = 80;
    robot.StandIn().deltaRight = 80;
    ASSERT_EQ(0, robot.ReadSensors());
    for (int i = 0; i < 5; ++i)
        Paint(experiment);
    EXPECT_EQ(5u, experiment.GetTrackLength());
    const wxImage image = Paint(experiment);
    // The track runs from (410, 400) to (460, 400).
    EXPECT_NE(255, image.GetRed(435, 400));
    EXPECT_EQ(255, image.GetRed(435, 420));

    // A robot the settings took away draws no track.
    experiment.SetRobot(nullptr);
    Paint(experiment);
    EXPECT_EQ(6u, experiment.GetTrackLength());
}

TEST(KheperaObstacleAvoidPaint, NothingBeforeInitRobotThenTheRawAndTheInvertedPixels)
{
    CaptureStatus status;
    KheperaObstacleAvoidExperiment experiment;
    experiment.SetMotion(false);
    EXPECT_EQ(0, NonWhite(Paint(experiment)));

    StandInKhepera robot(25);
    experiment.SetRobot(&robot);
    ASSERT_EQ(0, experiment.InitRobot());
    std::vector<unsigned char> row(25, 255);
    row[3] = 0;
    row[7] = 100;
    robot.StandIn().vision = row;
    ASSERT_EQ(0, robot.ReadSensors());
    ASSERT_EQ(0, experiment.SetNNInput());
    const wxImage image = Paint(experiment);
    EXPECT_EQ(0, GreyAt(image, 3, 20));
    EXPECT_EQ(100, GreyAt(image, 7, 20));
    EXPECT_EQ(255, GreyAt(image, 0, 20));
    // The inputs: dark pixels near 1.
    EXPECT_EQ(255, GreyAt(image, 3, 80));
    EXPECT_EQ(155, GreyAt(image, 7, 80));
    EXPECT_EQ(0, GreyAt(image, 0, 80));
}

TEST(KheperaVisionHebbPaint, TheRowsAreThereBeforeAnyCycleAndShowTheLastOne)
{
    CaptureStatus status;
    KheperaVisionHebbExperiment experiment;
    // Before any robot or cycle: zeros, drawn black.
    wxImage image = Paint(experiment);
    EXPECT_EQ(0, GreyAt(image, 15, 20));
    EXPECT_EQ(0, GreyAt(image, 4, 100));
    EXPECT_EQ(0, GreyAt(image, 3, 180));
    EXPECT_EQ(0, GreyAt(image, 1, 260));

    StandInKhepera robot(16);
    experiment.SetRobot(&robot);
    ASSERT_EQ(0, experiment.InitRobot());
    robot.StandIn().distances = {0, 0, 0, 0, 0, 0, 255, 0};
    robot.StandIn().floor = {55};
    robot.StandIn().vision.assign(16, 255);
    ASSERT_EQ(0, robot.ReadSensors());
    ASSERT_EQ(0, experiment.SetNNInput());
    experiment.ComputeFitness();
    image = Paint(experiment);
    EXPECT_EQ(255, GreyAt(image, 3, 180)) << "the pair (6, 7) sees 255";
    EXPECT_EQ(0, GreyAt(image, 0, 180));
    EXPECT_EQ(200, GreyAt(image, 1, 260)) << "255 - the floor reading";
    // Before the first analysis the projections are 0.
    EXPECT_EQ(0, GreyAt(image, 0, 100));
}

TEST(KheperaEgomotionPaint, EachPaintAddsAPointAndAnEpochStartsAFreshPlot)
{
    CaptureStatus status;
    KheperaEgomotionExperiment experiment;
    // Before any robot: the pixel and token rows and the plots from zeros.
    EXPECT_GT(NonWhite(Paint(experiment)), 0);
    EXPECT_EQ(1u, experiment.GetPlotLength());
    for (int i = 0; i < 4; ++i)
        Paint(experiment);
    EXPECT_EQ(5u, experiment.GetPlotLength());
    EXPECT_EQ(0, experiment.InitEpoch(0));
    EXPECT_EQ(5u, experiment.GetPlotLength()) << "the plot is cleared by the painting thread";
    Paint(experiment);
    EXPECT_EQ(1u, experiment.GetPlotLength());

    // A plot wider than half the view starts again.
    for (int i = 0; i < 50; ++i)
        Paint(experiment, 100);
    EXPECT_EQ(51u, experiment.GetPlotLength());
    Paint(experiment, 100);
    EXPECT_EQ(1u, experiment.GetPlotLength());

    // Epochs started on another thread while the view paints.
    std::atomic<bool> done(false);
    std::thread worker([&] {
        for (unsigned short cycle = 0; !done; ++cycle)
            experiment.InitEpoch(cycle);
    });
    for (int i = 0; i < 100; ++i)
        Paint(experiment);
    done = true;
    worker.join();
    EXPECT_LE(experiment.GetPlotLength(), 100u);
}
