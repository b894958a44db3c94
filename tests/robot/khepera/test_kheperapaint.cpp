// The Khepera's panel: grey squares show the ambient and vision readings,
// bars the distances, also for groups enabled after Initialize.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "robot/khepera.h"
#include "support/scriptedlink.h"

namespace
{
wxColour PixelAt(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}
} // namespace

TEST(KheperaPaint, ReadingsShowAsGreySquaresAndBars)
{
    ScriptedLink link;
    link.SetConnected(true);
    Khepera robot;
    robot.SetCommLink(&link);
    robot.Initialize();
    // Everything the panel can show, enabled after Initialize as an experiment would.
    robot.SetSensorMask(SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_AMBIENT | SENSOR_VISION | SENSOR_DELTA_POSITION);
    link.ReplyLine("n,1020,0,0,0,0,0,0,0\r\n").ReplyLine("o,800,400,0,0,0,0,0,0\r\n");
    link.ReplyLine("t,2,t,200,10,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n");
    ASSERT_EQ(0, robot.ReadDistanceSensors());
    ASSERT_EQ(0, robot.ReadAmbientLightSensors());
    ASSERT_EQ(0, robot.ReadVisionSensors());

    wxBitmap bitmap(500, 500, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    wxPoint position(0, 0);
    wxSize size(500, 500);
    robot.Paint(dc, position, size);
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();

    // The robot's part starts at (10, 50); the ambient squares are 15 wide.
    EXPECT_EQ(wxColour(200, 200, 200), PixelAt(image, 10 + 7, 50 + 35));
    EXPECT_EQ(wxColour(100, 100, 100), PixelAt(image, 10 + 15 + 7, 50 + 35));
    // Distance bars below: a near obstacle (255) gives no bar, nothing in sight a full one.
    const int barBottom = 50 + 60 + 20 + 50;
    EXPECT_EQ(*wxWHITE, PixelAt(image, 10 + 5, barBottom - 2));
    EXPECT_EQ(*wxBLACK, PixelAt(image, 10 + 12 + 5, barBottom - 2));
    // The first vision pixel (200) as a grey square.
    const int visionTop = 50 + 60 + 80 + 90 + 20;
    EXPECT_EQ(wxColour(200, 200, 200), PixelAt(image, 10 + 4, visionTop + 7));
    EXPECT_EQ(wxColour(10, 10, 10), PixelAt(image, 10 + 8 + 4, visionTop + 7));
}
