// The time-series plot: one framed band of 130 pixels per output with the
// recorded output in black and the target in green.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "exp/timeseriesexperiment.h"
#include "nn/perceptron/perceptron.h"
#include "robot/dummy.h"
#include "support/capturestatus.h"
#include "support/tempdir.h"

namespace
{
wxColour PixelAt(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

bool IsGreenish(const wxColour& c)
{
    return c.Green() > c.Red() + 100 && c.Green() > c.Blue() + 100;
}

bool IsDark(const wxColour& c)
{
    return c.Red() < 100 && c.Green() < 100 && c.Blue() < 100;
}
} // namespace

TEST(TimeSeriesPaint, EachOutputHasABandWithItsOutputAndTargetCurves)
{
    CaptureStatus status;
    TempDir dir;
    wxString path = dir.File("set.dat");
    // 10 items; output 1 aims at 1, output 2 at 0.5.
    ASSERT_TRUE(TempDir::Write(path, "1 2\n10\n0 0 0 0 0 0 0 0 0 0\n1 1 1 1 1 1 1 1 1 1\n"
                                     "0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5\n"));
    TimeSeriesExperiment experiment;
    Dummy robot;
    experiment.SetRobot(&robot);
    ASSERT_EQ(0, experiment.LoadFromDisk(path, true));
    ASSERT_EQ(0, experiment.InitRobot());

    // Both outputs 0.25 whatever the input.
    Perceptron network(1, 2);
    const float bias = (float)std::log(0.25 / 0.75);
    network.SetWeights(new float[4]{0.0f, 0.0f, bias, bias});
    experiment.SetNeuralNetwork(&network);
    experiment.InitEpoch(0);

    const int width = 400, height = 400; // 40 pixels per item
    wxBitmap bitmap(width, height, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    for (int k = 0; k < 3; ++k)
    {
        experiment.ProcessNNOutput();
        experiment.SetNNInput();
        network.Compute();
        dc.Clear();
        wxPoint position(0, 0);
        wxSize size(width, height);
        experiment.PaintExperiment(dc, position, size);
    }
    experiment.SetNeuralNetwork(nullptr);
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();

    for (int band = 0; band < 2; ++band)
    {
        const int top = band * 130 + 90;
        // The frame: 121 pixels high from the band's top + 90 (right of the labels, which the
        // next band puts over the bottom edge).
        EXPECT_TRUE(IsDark(PixelAt(image, 300, top))) << "band " << band;
        EXPECT_TRUE(IsDark(PixelAt(image, 300, top + 120))) << "band " << band;
        EXPECT_EQ(*wxWHITE, PixelAt(image, 300, top + 30)) << "band " << band;
        // Output 0.25 from the second item on: 115 - 27 = 88 below the frame top.
        EXPECT_TRUE(IsDark(PixelAt(image, 60, top + 88))) << "band " << band;
        // The target: 1 gives 5, 0.5 gives 60.
        const int targetY = band == 0 ? 5 : 60;
        EXPECT_TRUE(IsGreenish(PixelAt(image, 60, top + targetY))) << "band " << band;
        // The labels above the frame, "Target" in green.
        bool greenLabel = false, darkLabel = false;
        for (int x = 120; x < 240; ++x)
            for (int y = band * 130 + 70; y < band * 130 + 80; ++y)
            {
                const wxColour c = PixelAt(image, x, y);
                greenLabel = greenLabel || (x >= 175 && IsGreenish(c));
                darkLabel = darkLabel || (x < 170 && IsDark(c));
            }
        EXPECT_TRUE(greenLabel) << "band " << band;
        EXPECT_TRUE(darkLabel) << "band " << band;
    }
    // Nothing below the second band's frame.
    for (int y = 130 + 90 + 121 + 1; y < height; y += 5)
        EXPECT_EQ(*wxWHITE, PixelAt(image, 200, y)) << "y " << y;
}
