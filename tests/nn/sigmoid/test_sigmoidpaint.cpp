// Drawing the sigmoid network: the strength matrix and the activity traces.
#include <memory>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "nn/nntestcontext.h"
#include "nn/perceptron/genomebits.h"
#include "nn/sigmoid/sigmoidtesthelpers.h"

namespace
{

wxColour PixelAt(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

bool IsWhite(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 && image.GetBlue(x, y) == 255;
}

// Clearly green: the colour of inhibitory neurons.
bool IsGreen(const wxImage& image, int x, int y)
{
    return image.GetGreen(x, y) > image.GetRed(x, y) + 60 && image.GetGreen(x, y) > image.GetBlue(x, y) + 60;
}

class SigmoidPaintTest : public ::testing::Test
{
protected:
    SigmoidPaintTest() : mBitmap(700, 400, 24)
    {
        mDC.SelectObject(mBitmap);
        mDC.SetBackground(*wxWHITE_BRUSH);
        mDC.Clear();
    }
    ~SigmoidPaintTest() override { mDC.SelectObject(wxNullBitmap); }

    wxImage Image()
    {
        mDC.SelectObject(wxNullBitmap);
        wxImage image = mBitmap.ConvertToImage();
        mDC.SelectObject(mBitmap);
        return image;
    }

    // Non-white pixels of column x between y0 and y1 (exclusive).
    static int Ink(const wxImage& image, int x, int y0, int y1)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            count += !IsWhite(image, x, y);
        return count;
    }

    wxBitmap mBitmap;
    wxMemoryDC mDC;
};

TEST(SigmoidStrengthColourTest, RedForPositiveBlueForNegative)
{
    EXPECT_EQ(wxColour(255, 255, 255), SigmoidNN::StrengthColour(0.0f, 4));
    EXPECT_EQ(wxColour(255, 128, 128), SigmoidNN::StrengthColour(2.0f, 4));
    EXPECT_EQ(wxColour(255, 0, 0), SigmoidNN::StrengthColour(4.0f, 4));
    EXPECT_EQ(wxColour(128, 128, 255), SigmoidNN::StrengthColour(-2.0f, 4));
    EXPECT_EQ(wxColour(0, 0, 255), SigmoidNN::StrengthColour(-4.0f, 4));
    // Out of range, not a number, no range: no wrap-around.
    EXPECT_EQ(wxColour(0, 0, 255), SigmoidNN::StrengthColour(-40.0f, 4));
    EXPECT_EQ(wxColour(255, 255, 255), SigmoidNN::StrengthColour(std::nanf(""), 4));
    EXPECT_EQ(wxColour(255, 255, 255), SigmoidNN::StrengthColour(3.0f, 0));
}

// One internal neuron (inhibitory), one output, one input: two rows of
// four cells, 12 pixels each, right of the labels and below the headers.
TEST_F(SigmoidPaintTest, ArchitectureIsAStrengthMatrix)
{
    NNTestContext context(1, 1);
    SigmoidNNFactory factory(&context);
    factory.SetNumInternal(1);
    factory.SetNeuronBits(1, 1);
    factory.SetSynapseBits(1, 2);
    // Internal: inhibitory; +2, -4, 0, -2. Output: excitatory; -2, +2, -4, +2.
    auto genome = GenomeOf({1, 1, 1, 0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1});
    ASSERT_EQ(18, factory.GetGenomeLength());
    auto net = CreateSigmoid(factory, genome.get());
    ASSERT_TRUE(net);

    const wxPoint origin(100, 50);
    wxPoint point = origin;
    wxSize size = net->GetPaintArchitectureSize();
    mDC.SetTextForeground(*wxBLACK);
    net->PaintArchitecture(mDC, point, size);
    wxImage image = Image();

    const wxColour expected[2][4] = {
        {wxColour(255, 128, 128), wxColour(0, 0, 255), *wxWHITE, wxColour(128, 128, 255)},
        {wxColour(128, 128, 255), wxColour(255, 128, 128), wxColour(0, 0, 255), wxColour(255, 128, 128)}};
    for (int r = 0; r < 2; ++r)
        for (int f = 0; f < 4; ++f)
        {
            int x = origin.x + 20 + 12 * f + 6;
            int y = origin.y + 20 + 12 * r + 6;
            EXPECT_EQ(expected[r][f], PixelAt(image, x, y)) << "row " << r << " column " << f;
        }

    // The inhibitory internal neuron's header (column 0) is green, the
    // output's (column 1) is not.
    auto greenIn = [&](int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (IsGreen(image, x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE(greenIn(origin.x + 20, origin.y, 12, 20));
    EXPECT_FALSE(greenIn(origin.x + 32, origin.y, 12, 20));
    // Legends below the matrix, the last in green.
    EXPECT_GT(Ink(image, origin.x + 5, origin.y + 44, origin.y + 100) +
                  Ink(image, origin.x + 3, origin.y + 44, origin.y + 100),
              0);
    EXPECT_TRUE(greenIn(origin.x, origin.y + 44 + 30, 300, 16));
    // Nothing right of the matrix's width or below the stated height.
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!IsWhite(image, x, y))
            {
                ASSERT_GE(x, origin.x) << x << "," << y;
                ASSERT_LT(y, origin.y + size.GetHeight()) << x << "," << y;
            }
}

// One input feeding one inhibitory output; every strength is 4. The
// output's sum: 4 * input - 4 (bias) + 4 * its previous potential.
TEST_F(SigmoidPaintTest, ActivityRowsTraceTheLastCycles)
{
    NNTestContext context(1, 1);
    SigmoidNNFactory factory(&context);
    factory.SetNeuronBits(1, 1);
    factory.SetSynapseBits(1, 0);
    auto genome = GenomeOf({1});
    auto net = CreateSigmoid(factory, genome.get());
    ASSERT_TRUE(net);
    ASSERT_TRUE(net->GetSigmoidNeuron(0)->GetInhibitory());
    net->AllocActivityStorage(10);
    // Output potentials 0.88, 0.82, 0.57, 0.15, ...
    const float inputs[] = {1.5f, 0.5f, 0.25f, 0.0f, 1.0f};
    for (unsigned short c = 0; c < 5; ++c)
    {
        net->SetCurrentCycle(c);
        float in = inputs[c];
        net->SetInput(&in);
        net->Compute();
    }
    // Width 43: the last 3 cycles before the current one (cycle 4): 1, 2, 3,
    // at x = 30, 31, 32; rows start 30 pixels down, 15 apart, and stand on
    // a base line 12 pixels below the row's top.
    wxPoint point(0, 0);
    wxSize size(43, 80);
    net->PaintActivity(mDC, point, size);
    wxImage image = Image();

    SigmoidNeuron* output = net->GetSigmoidNeuron(0);
    for (unsigned short c = 1; c <= 3; ++c)
    {
        const int x = 30 + (c - 1);
        const int expected = (int)(10 * output->GetActivity(c));
        ASSERT_GT(expected, 0);
        const int ink = Ink(image, x, 30, 45);
        EXPECT_GE(ink, expected) << "cycle " << c;
        EXPECT_LE(ink, expected + 1) << "cycle " << c;
        EXPECT_TRUE(IsGreen(image, x, 41)) << "cycle " << c;
        EXPECT_TRUE(IsWhite(image, x, 42 - expected - 2)) << "cycle " << c;
    }
    EXPECT_EQ(0, Ink(image, 33, 30, 45));
    // The input row, not inhibitory: 0.5 is half the height, 0 nothing.
    const int half = Ink(image, 30, 45, 60);
    EXPECT_GE(half, 5);
    EXPECT_LE(half, 6);
    EXPECT_FALSE(IsGreen(image, 30, 56));
    EXPECT_EQ(0, Ink(image, 32, 45, 60));
    // The bias (-1) draws nothing.
    EXPECT_EQ(0, Ink(image, 31, 60, 75));
    // The bold title at the top.
    int title = 0;
    for (int x = 10; x < 43; ++x)
        title += Ink(image, x, 0, 28);
    EXPECT_GT(title, 0);
}

} // namespace
