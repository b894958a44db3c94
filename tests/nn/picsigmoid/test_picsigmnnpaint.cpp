// Drawing the embedded sigmoid network: the weight matrix in the sigmoid
// network's colours, and the activation traces.
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "nn/paintimage.h"
#include "nn/picsigmoid/picsigmnn.h"

namespace
{
// The matrix: 12-pixel cells right of the row letters and below the headers.
const int LEFT = 20, TOP = 20, CELL = 12;

wxColour PixelAt(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}
} // namespace

TEST(PicSigmNNPaintTest, Sizes)
{
    PicSigmNN network(1);
    const wxSize architecture = network.GetPaintArchitectureSize();
    const wxSize activity = network.GetPaintActivitySize();
    EXPECT_EQ(wxSize(660, 265), activity);
    EXPECT_EQ(440, architecture.GetWidth());
    EXPECT_LE(architecture.GetHeight(), activity.GetHeight());
}

TEST(PicSigmNNPaintTest, TheMatrixShowsEachWeightInRedOrBlue)
{
    PicSigmNN network(1);
    std::vector<unsigned char> buffer(18, 0);
    buffer[0 * 9 + 2] = 0x07;  // neuron 0 from sensor 0: +7
    buffer[1 * 9 + 8] = 0x0F;  // neuron 1 from the bias: -7
    buffer[1 * 9 + 0] = 0x0A;  // neuron 1 from neuron 0: -2
    network.SetEmbeddedGenomeBuffer(buffer.data());
    const wxImage image = PaintToImage(network, true);

    auto centre = [&](int row, int column) { return PixelAt(image, LEFT + CELL * column + 6, TOP + CELL * row + 6); };
    EXPECT_EQ(wxColour(255, 0, 0), centre(0, 2));
    EXPECT_EQ(wxColour(0, 0, 255), centre(1, 8));
    const wxColour weak = centre(1, 0);
    EXPECT_TRUE(weak.Blue() == 255 && weak.Red() > 150 && weak.Red() < 255) << weak.GetAsString().utf8_str();
    EXPECT_EQ(wxColour(255, 255, 255), centre(0, 3)) << "a weight of 0";
}

TEST(PicSigmNNPaintTest, TracesFollowTheActivations)
{
    PicSigmNN network(1);
    std::vector<unsigned char> buffer(18, 0);
    buffer[1 * 9 + 2] = 0x07; // neuron 1 hears sensor 0 with +7: activation near 1
    buffer[0 * 9 + 2] = 0x0F; // neuron 0 with -7: activation near 0
    network.SetEmbeddedGenomeBuffer(buffer.data());
    network.AllocActivityStorage(20);
    std::vector<float> input(6, 0.0f);
    input[0] = 1.0f;
    for (unsigned short c = 0; c < 20; ++c)
    {
        network.SetCurrentCycle(c);
        network.SetInput(input.data());
        network.Compute();
    }
    const wxImage image = PaintToImage(network, false);

    // Rows of 15 pixels from y = 30, traces 10 pixels high from x = 30.
    auto ink = [&](int unit) {
        int count = 0;
        const int top = 30 + 15 * unit;
        for (int x = 30; x < 30 + 20; ++x)
            for (int y = top; y < top + 13; ++y)
                count += PixelAt(image, x, y) != wxColour(255, 255, 255);
        return count;
    };
    EXPECT_GT(ink(1), 20 * 8) << "neuron 1 near its top";
    EXPECT_LT(ink(0), 20) << "neuron 0 near 0";
    EXPECT_GT(ink(2), 20 * 8) << "sensor 0 at 1";
    EXPECT_EQ(0, ink(3)) << "sensor 1 at 0";
}
