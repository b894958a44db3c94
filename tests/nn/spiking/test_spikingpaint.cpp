// Drawing of the spiking models: a synapse's cell colour follows its
// strength (clamped), a neuron's raster shows spikes as tall strokes and
// silence as ticks, a converter draws its outputs as bars, and each row
// moves the position down.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "nn/spiking/spikingneuron.h"
#include "nn/spiking/spikingoutputac.h"
#include "nn/spiking/spikingoutputsynapse.h"
#include "nn/spiking/spikingsynapse.h"
#include "spikingtesthelpers.h"

namespace
{

class SpikingPaintTest : public ::testing::Test
{
protected:
    SpikingPaintTest() : mBitmap(200, 60, 24)
    {
        mDC.SelectObject(mBitmap);
        mDC.SetBackground(*wxWHITE_BRUSH);
        mDC.Clear();
    }
    ~SpikingPaintTest() override { mDC.SelectObject(wxNullBitmap); }

    wxImage Image()
    {
        mDC.SelectObject(wxNullBitmap);
        wxImage image = mBitmap.ConvertToImage();
        mDC.SelectObject(mBitmap);
        return image;
    }
    static wxColour At(const wxImage& image, int x, int y)
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }
    static bool Dark(const wxImage& image, int x, int y) { return image.GetRed(x, y) < 128; }

    wxBitmap mBitmap;
    wxMemoryDC mDC;
};

TEST_F(SpikingPaintTest, SynapseCellIsRedInProportionToItsStrength)
{
    const struct
    {
        float strength;
        unsigned char fade;
    } cases[] = {{0.0f, 255}, {0.25f, 191}, {1.0f, 0}, {2.0f, 0}, {-1.0f, 255}};
    for (const auto& c : cases)
    {
        mDC.Clear();
        SpikingSynapse s(nullptr, nullptr);
        s.SetStrength(c.strength);
        wxPoint point(10, 10);
        wxSize size(12, 12);
        s.PaintArchitecture(mDC, point, size);
        wxImage image = Image();
        SCOPED_TRACE(testing::Message() << "strength " << c.strength);
        EXPECT_EQ(wxColour(255, c.fade, c.fade), At(image, 16, 16));
        // Framed 2 pixels inside the cell; the cell's border stays clear.
        EXPECT_EQ(*wxBLACK, At(image, 12, 16));
        EXPECT_EQ(*wxWHITE, At(image, 11, 16));
        EXPECT_EQ(*wxWHITE, At(image, 10, 10));
    }
}

TEST_F(SpikingPaintTest, OutputSynapseCellHasItsFixedColour)
{
    SpikingOutputSynapse s(nullptr, nullptr);
    wxPoint point(0, 0);
    wxSize size(12, 12);
    s.PaintArchitecture(mDC, point, size);
    wxImage image = Image();
    EXPECT_EQ(*wxBLUE, At(image, 6, 6));
    EXPECT_EQ(*wxBLACK, At(image, 2, 6));
    EXPECT_EQ(*wxWHITE, At(image, 1, 6));
}

TEST_F(SpikingPaintTest, RasterDrawsSpikesTallAndSilenceAsTicks)
{
    // Cycle 0 spikes at updates 0 and 3; 4 updates per cycle.
    SpikeSource n({0, 3});
    n.AllocActivityStorage(2, 4);
    for (unsigned short u = 0; u < 4; ++u)
        n.ComputeMembranePotential(0, u);
    wxPoint position(0, 10);
    n.PaintActivity(mDC, position, 1, 0, 4);
    EXPECT_EQ(23, position.y);
    wxImage image = Image();
    // Update u is the column 20 + 2u; the row spans y 10 ... 18.
    EXPECT_TRUE(Dark(image, 20, 11));
    EXPECT_TRUE(Dark(image, 26, 11));
    EXPECT_FALSE(Dark(image, 22, 11));
    EXPECT_TRUE(Dark(image, 22, 17));
    EXPECT_FALSE(Dark(image, 21, 17));
    // The cycle's separator reaches above the spikes.
    EXPECT_TRUE(Dark(image, 27, 9));
    EXPECT_FALSE(Dark(image, 26, 9));
}

TEST_F(SpikingPaintTest, RasterShowsOnlyTheLastVisibleCycles)
{
    // Spikes at update 0 of cycles 0, 1 and 2; two cycles visible at cycle 2.
    SpikeSource n({0, 4, 8});
    n.AllocActivityStorage(3, 4);
    for (unsigned short c = 0; c < 3; ++c)
        for (unsigned short u = 0; u < 4; ++u)
            n.ComputeMembranePotential(c, u);
    wxPoint position(0, 10);
    n.PaintActivity(mDC, position, 2, 2, 4);
    wxImage image = Image();
    EXPECT_TRUE(Dark(image, 20, 11));
    EXPECT_TRUE(Dark(image, 28, 11));
    EXPECT_FALSE(Dark(image, 36, 11));
}

TEST_F(SpikingPaintTest, ConverterDrawsOneBarPerCycle)
{
    SpikeSource neuron({1, 3, 5});
    SpikingOutputACRate converter;
    new SpikingOutputSynapse(&neuron, &converter);
    neuron.AllocActivityStorage(2, 4);
    converter.AllocActivityStorage(2, 4);
    for (unsigned short c = 0; c < 2; ++c)
    {
        for (unsigned short u = 0; u < 4; ++u)
        {
            neuron.ComputeMembranePotential(c, u);
            converter.ComputeMembranePotential(c, u);
        }
        converter.ComputeOutput(c, 4, 4);
    }
    ASSERT_FLOAT_EQ(1.0f, converter.GetCycleOutput(0));
    ASSERT_FLOAT_EQ(0.5f, converter.GetCycleOutput(1));
    wxPoint position(0, 10);
    converter.PaintActivity(mDC, position, 2, 1, 4);
    EXPECT_EQ(23, position.y);
    wxImage image = Image();
    // Cycle 0 full height (8 pixels), cycle 1 half (4), bottom at y 18.
    EXPECT_TRUE(Dark(image, 22, 10));
    EXPECT_TRUE(Dark(image, 22, 17));
    EXPECT_FALSE(Dark(image, 30, 12));
    EXPECT_TRUE(Dark(image, 30, 15));
    EXPECT_FALSE(Dark(image, 40, 15));
}

} // namespace
