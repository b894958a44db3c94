// Painting a network: the split of the area between activity (left) and
// architecture (right) with clipping, and the perceptron's title.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "nn/neuralnetwork.h"
#include "nn/perceptron/perceptron.h"
#include "utils/filewriter.h"

namespace
{

// Paints networks into an in-memory bitmap and checks both the arguments the painting methods
// receive and the pixels that result. A recording network notes origin, size and clipping box for
// each half, then floods far beyond its area, so the final image shows whether Paint clipped
// correctly. The fixture keeps the bitmap selected into the device context and releases it briefly
// whenever a test needs the pixels. The perceptron is tested by calling its architecture painting
// directly, without that split.
struct PaintCall
{
    bool called = false;
    wxPoint origin;
    wxSize size;
    wxRect clip;
};

// Records what each painting receives and floods the whole bitmap with its
// own colour, so that only the clipping keeps it in its part.
class RecordingNetwork : public NeuralNetwork
{
public:
    RecordingNetwork() : NeuralNetwork(0, 1) {}

    void AllocActivityStorage(unsigned short) override {}
    void SetInput(float*) override {}
    void Compute() override {}
    void SaveActivity(FileWriter*) override {}
    void PaintArchitecture(wxDC& dc, wxPoint& point, wxSize& size) override
    {
        Record(mArchitecture, dc, point, size, *wxRED);
    }
    void PaintActivity(wxDC& dc, wxPoint& point, wxSize& size) override
    {
        Record(mActivity, dc, point, size, *wxBLUE);
    }

    PaintCall mArchitecture;
    PaintCall mActivity;

private:
    static void Record(PaintCall& call, wxDC& dc, wxPoint& point, wxSize& size, const wxColour& colour)
    {
        call.called = true;
        // Copied at once, since both arguments are references that the caller may go on to change
        // or reuse.
        call.origin = point;
        call.size = size;
        // Read during the call, because Paint removes the clipping again afterwards.
        dc.GetClippingBox(call.clip);
        dc.SetBrush(wxBrush(colour));
        dc.SetPen(wxPen(colour));
        // Larger than the 700 x 200 bitmap in both directions, so nothing but the clipping limits
        // it.
        dc.DrawRectangle(0, 0, 2000, 2000);
    }
};

wxColour PixelAt(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

class PaintTest : public ::testing::Test
{
protected:
    PaintTest() : mBitmap(700, 200, 24)
    {
        // A memory DC draws only into a selected bitmap, so this has to precede the clearing to
        // white.
        mDC.SelectObject(mBitmap);
        mDC.SetBackground(*wxWHITE_BRUSH);
        mDC.Clear();
    }
    // wxWidgets wants a bitmap deselected before it is destroyed.
    ~PaintTest() override { mDC.SelectObject(wxNullBitmap); }

    // The bitmap is taken out of the DC while its pixels are converted, then selected again so
    // that the test can go on drawing.
    wxImage Image()
    {
        mDC.SelectObject(wxNullBitmap);
        wxImage image = mBitmap.ConvertToImage();
        mDC.SelectObject(mBitmap);
        return image;
    }

    wxBitmap mBitmap;
    wxMemoryDC mDC;
};

TEST_F(PaintTest, ActivityGetsTheLeftSixtyPercentAndArchitectureTheRest)
{
    RecordingNetwork net;
    wxPoint origin(20, 10);
    wxSize size(500, 100);
    net.Paint(mDC, origin, size);

    ASSERT_TRUE(net.mArchitecture.called);
    ASSERT_TRUE(net.mActivity.called);
    // 60 % of 500 is 300, so the architecture starts at 20 + 300 = 320 and gets the remaining 200.
    EXPECT_EQ(wxPoint(320, 10), net.mArchitecture.origin);
    EXPECT_EQ(wxSize(200, 100), net.mArchitecture.size);
    EXPECT_EQ(wxRect(320, 10, 200, 100), net.mArchitecture.clip);
    EXPECT_EQ(wxPoint(20, 10), net.mActivity.origin);
    EXPECT_EQ(wxSize(300, 100), net.mActivity.size);
    EXPECT_EQ(wxRect(20, 10, 300, 100), net.mActivity.clip);
    // The caller's origin and size are left alone.
    EXPECT_EQ(wxPoint(20, 10), origin);
    EXPECT_EQ(wxSize(500, 100), size);

    wxImage image = Image();
    // Pairs of neighbouring pixels on either side of an edge: 319 is the last blue column and 320
    // the first red one. The right and bottom edges, 520 and 110, are already outside.
    struct Probe
    {
        int x;
        int y;
        wxColour colour;
    } probes[] = {{19, 50, *wxWHITE},  {20, 50, *wxBLUE},  {319, 50, *wxBLUE}, {320, 50, *wxRED},
                  {519, 50, *wxRED},   {520, 50, *wxWHITE}, {100, 9, *wxWHITE}, {100, 10, *wxBLUE},
                  {400, 109, *wxRED},  {400, 110, *wxWHITE}};
    for (const Probe& p : probes)
        EXPECT_EQ(p.colour, PixelAt(image, p.x, p.y)) << "pixel " << p.x << "," << p.y;
}

TEST_F(PaintTest, SplitWidthIsTruncated)
{
    RecordingNetwork net;
    wxPoint origin(0, 0);
    wxSize size(333, 50);
    net.Paint(mDC, origin, size);
    // 333 * 0.6 = 199.8
    EXPECT_EQ(wxSize(199, 50), net.mActivity.size);
    EXPECT_EQ(wxPoint(199, 0), net.mArchitecture.origin);
    // The architecture gets 333 - 199, not a truncated 40 % (133), so no column is lost between
    // the parts.
    EXPECT_EQ(wxSize(134, 50), net.mArchitecture.size);
}

TEST_F(PaintTest, ClippingIsRemovedAfterPainting)
{
    RecordingNetwork net;
    wxPoint origin(20, 10);
    wxSize size(500, 100);
    net.Paint(mDC, origin, size);
    mDC.SetBrush(*wxGREEN_BRUSH);
    mDC.SetPen(*wxGREEN_PEN);
    mDC.DrawRectangle(0, 0, 700, 200);
    wxImage image = Image();
    // Both points lie outside the area painted before, so they turn green only if no clipping is
    // left.
    EXPECT_EQ(*wxGREEN, PixelAt(image, 5, 5));
    EXPECT_EQ(*wxGREEN, PixelAt(image, 650, 150));
}

TEST_F(PaintTest, PerceptronWritesItsTitleAndMovesPastIt)
{
    Perceptron perceptron(2, 1);
    EXPECT_EQ(wxSize(0, 0), perceptron.GetPaintSize());
    mDC.SetTextForeground(*wxBLACK);
    wxFont before = mDC.GetFont();
    wxPoint origin(100, 30);
    wxSize size(300, 150);
    perceptron.PaintArchitecture(mDC, origin, size);
    // Unlike Paint, this method changes its arguments: the origin moves by (10, 50) and the size
    // shrinks by (20, 35), leaving the area below the title.
    EXPECT_EQ(wxPoint(110, 80), origin);
    EXPECT_EQ(wxSize(280, 115), size);
    EXPECT_TRUE(mDC.GetFont() == before);

    // The title is drawn in bold, so its box has to be measured with the bold font.
    wxFont bold = before;
    bold.MakeBold();
    mDC.SetFont(bold);
    wxSize extent = mDC.GetTextExtent("Perceptron");
    mDC.SetFont(before);

    // Ink only inside the title's box at (+10, +15).
    wxImage image = Image();
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            if (PixelAt(image, x, y) == *wxWHITE)
                continue;
            // The box starts at 100 + 10 and 30 + 15, taken from the origin before the call moved
            // it. Its right and bottom edges are exclusive.
            bool inBox = x >= 110 && x < 110 + extent.GetWidth() && y >= 45 && y < 45 + extent.GetHeight();
            ++(inBox ? inside : outside);
        }
    // Without this check, a title that was not drawn at all would pass.
    EXPECT_GT(inside, 0);
    EXPECT_EQ(0, outside);
}

} // namespace
