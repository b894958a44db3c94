// Drawing the embedded spiking network: the connection matrix with the
// neurons' signs, and the spike rasters.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "nn/paintimage.h"
#include "nn/picspiking/picnn.h"

namespace
{
// Where the architecture's cells and circles are: 12-pixel cells right of
// and below the rows of circles.
const int LEFT = 40, TOP = 50, CELL = 12;

bool IsBlack(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) < 60 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60;
}

bool IsWhite(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 && image.GetBlue(x, y) == 255;
}
} // namespace

TEST(PicNNPaintTest, Sizes)
{
    PicNN network(2);
    EXPECT_EQ(wxSize(12 * 40 + 50, 12 * 8 + 70), network.GetPaintArchitectureSize());
    EXPECT_EQ(wxSize(18 * 40 + 75, 13 * 40 + 130), network.GetPaintActivitySize());
}

TEST(PicNNPaintTest, TheMatrixShowsSignsAndConnections)
{
    PicNN network(2);
    std::vector<unsigned char> buffer(41, 0);
    buffer[0] = 0x80;            // neuron 0 excitatory, the others inhibitory
    buffer[1 + 5 * 3] = 0x40;    // neuron 3 hears neuron 1
    buffer[2 + 5 * 3 + 3] = 0x80; // and sensor 0 (bit 31: the last byte's top bit)
    network.SetEmbeddedGenomeBuffer(buffer.data());
    const wxImage image = PaintToImage(network, true);

    auto cellCentre = [](int row, int column) { return wxPoint(LEFT + CELL * column + 6, TOP + CELL * row + 6); };
    wxPoint p = cellCentre(3, 1);
    EXPECT_TRUE(IsBlack(image, p.x, p.y)) << "neuron 1 to neuron 3";
    p = cellCentre(3, 8);
    EXPECT_TRUE(IsBlack(image, p.x, p.y)) << "sensor 0 to neuron 3";
    p = cellCentre(3, 9);
    EXPECT_TRUE(IsWhite(image, p.x, p.y)) << "sensor 1 is not connected";
    p = cellCentre(2, 1);
    EXPECT_TRUE(IsWhite(image, p.x, p.y)) << "neuron 2 hears nobody";

    // The column circles: filled for the excitatory neuron 0, empty for 1.
    const int circleY = TOP - CELL / 2 - 2;
    EXPECT_TRUE(IsBlack(image, LEFT + 6, circleY));
    EXPECT_TRUE(IsWhite(image, LEFT + CELL + 6, circleY));
}

TEST(PicNNPaintTest, TheRasterShowsSpikesOfTheFiringUnits)
{
    PicNN network(1);
    std::vector<unsigned char> buffer(41, 0);
    buffer[0] = 0xFF;
    buffer[2 + 5 * 0] = 0xFF; // neuron 0 hears sensors 24 ... 31
    buffer[3 + 5 * 0] = 0x03; // and 22, 23: ten sensors
    network.SetEmbeddedGenomeBuffer(buffer.data());
    network.AllocActivityStorage(1);
    std::vector<float> input(32, 1.0f);
    network.SetInput(input.data());
    network.Compute();
    const wxImage image = PaintToImage(network, false);

    // Rows of 13 pixels from y = 40; spikes 8 pixels high every 5 pixels from x = 30.
    auto ink = [&](int unit) {
        int count = 0;
        const int top = 40 + 13 * unit;
        for (int x = 30; x < 30 + 40; ++x)
            for (int y = top; y < top + 8; ++y)
                count += !IsWhite(image, x, y);
        return count;
    };
    EXPECT_GT(ink(0), 4 * 8) << "neuron 0 fires four times";
    EXPECT_LT(ink(1), ink(0)) << "neuron 1 stays silent";
    EXPECT_GT(ink(8), ink(1)) << "sensor 0 fires in every update";
}
