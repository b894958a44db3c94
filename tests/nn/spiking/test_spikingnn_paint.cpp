// The spiking network's drawing: the connectivity matrix shows a cell for
// every existing synapse at (pre-neuron column, post-neuron row) and
// nothing for missing ones, the activity a title and one raster per neuron.
#include <memory>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "nn/nntestcontext.h"
#include "nn/perceptron/genomebits.h"
#include "nn/spiking/spikingnn.h"
#include "nn/spiking/spikingnnfactory.h"
#include "spikingtesthelpers.h"

namespace
{

class SpikingNNPaintTest : public ::testing::Test
{
protected:
    // One internal neuron, one output and one sensor: neuron 0 internal,
    // 1 output, 2 converter, 3 bias, 4 sensor. All existence genes 1 but
    // that of the slot from the sensor to the internal neuron.
    SpikingNNPaintTest() : mContext(1, 1), mFactory(&mContext), mBitmap(400, 300, 24)
    {
        mFactory.SetInternalSize(1);
        mFactory.SetReceptorType(NTYPE_SPIKING_RATE_RECEPTOR_NOREFRAC);
        std::vector<unsigned char> bits(mFactory.GetGenomeLength(), 1);
        // 2 sign genes, then the slots into neuron 0 from 0, 1, 3 and 4.
        bits[2 + 3] = 0;
        auto genome = GenomeOf(bits);
        mNet.reset(dynamic_cast<SpikingNN*>(mFactory.Create(genome.get())));
        mDC.SelectObject(mBitmap);
        mDC.SetBackground(*wxWHITE_BRUSH);
        mDC.Clear();
    }
    ~SpikingNNPaintTest() override { mDC.SelectObject(wxNullBitmap); }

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
    static int DarkIn(const wxImage& image, int x0, int y0, int x1, int y1)
    {
        int dark = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                dark += image.GetRed(x, y) < 128 && image.GetBlue(x, y) < 128;
        return dark;
    }

    RestoreSpikingGlobals mRestore;
    NNTestContext mContext;
    SpikingNNFactory mFactory;
    std::unique_ptr<SpikingNN> mNet;
    wxBitmap mBitmap;
    wxMemoryDC mDC;
};

TEST_F(SpikingNNPaintTest, SizesFollowTheNeuronCount)
{
    ASSERT_TRUE(mNet);
    ASSERT_EQ(5, mNet->GetSize());
    EXPECT_EQ(wxSize(12 * 5 + 50, 12 * 3 + 70), mNet->GetPaintArchitectureSize());
    EXPECT_EQ(wxSize(18 * 5 + 75, 13 * 5 + 130), mNet->GetPaintActivitySize());
}

TEST_F(SpikingNNPaintTest, MatrixHasACellForEachExistingSynapse)
{
    ASSERT_TRUE(mNet);
    wxPoint point(0, 0);
    wxSize size(mNet->GetPaintArchitectureSize());
    mNet->PaintArchitecture(mDC, point, size);
    wxImage image = Image();
    // Cell centres: column = pre-neuron, row = post-neuron, 12 pixels each,
    // the matrix at (40, 50).
    auto centre = [&](int pre, int post) { return At(image, 40 + 12 * pre + 6, 50 + 12 * post + 6); };
    const wxColour red(255, 0, 0);
    const struct
    {
        int pre, post;
        wxColour colour;
    } cells[] = {
        {0, 0, red},     {1, 0, red},     {3, 0, red},     {4, 0, *wxWHITE}, // sensor -> internal absent
        {0, 1, red},     {1, 1, red},     {3, 1, red},     {4, 1, red},
        {2, 0, *wxWHITE}, {2, 1, *wxWHITE},                                  // converters send nothing
        {1, 2, *wxBLUE}, {0, 2, *wxWHITE}, {3, 2, *wxWHITE},                 // the converter's fixed link
    };
    for (const auto& c : cells)
        EXPECT_EQ(c.colour, centre(c.pre, c.post)) << c.pre << " -> " << c.post;
    // Group labels above the columns and before the rows.
    EXPECT_GT(DarkIn(image, 40, 28, 100, 46), 0);
    EXPECT_GT(DarkIn(image, 5, 50, 38, 86), 0);
}

TEST_F(SpikingNNPaintTest, ActivityHasATitleAndARasterPerNeuron)
{
    ASSERT_TRUE(mNet);
    SpikingNN::SetBiasActivity(1.0f);
    mNet->AllocActivityStorage(1);
    float input = 1.0f;
    mNet->SetCurrentCycle(0);
    mNet->SetInput(&input);
    mNet->Compute();
    wxPoint point(0, 0);
    wxSize size(300, 260);
    mNet->PaintActivity(mDC, point, size);
    wxImage image = Image();
    EXPECT_GT(DarkIn(image, 10, 10, 200, 28), 20) << "no title";
    // The sensor receptor (row 4, from y = 40 + 4 x 13) spiked in every
    // update: a full-height stroke every 2 pixels from x = 20.
    const int top = 40 + 4 * 13;
    for (int u = 0; u < 20; ++u)
        EXPECT_EQ(*wxBLACK, At(image, 20 + 2 * u, top + 4)) << "update " << u;
    // Its label stands before the raster.
    EXPECT_GT(DarkIn(image, 0, top - 2, 18, top + 11), 0);
}

} // namespace
