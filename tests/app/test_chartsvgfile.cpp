// The fitness chart drawn into an SVG file, as moravel-batch writes it.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "app/chartsvgfile.h"
#include "app/fitnesschart.h"
#include "support/svgchart.h"
#include "support/tempdir.h"

namespace
{

// Builds a run whose three series stay apart: one rises from 0.5, one rises from 0.3 and one is a
// sine wave within 0.1 of zero. Generation 2 gets about 0.6, 0.38 and 0.09, so no two curves share
// a point and a mix-up between them would show.
std::vector<FitnessRecord> Records(unsigned short generations)
{
    std::vector<FitnessRecord> records;
    for (unsigned short g = 0; g < generations; ++g)
        records.push_back({g, 0.5f + 0.05f * g, 0.3f + 0.04f * g, 0.1f * std::sin((float)g)});
    return records;
}

TEST(ChartSvgFile, EachCurveIsOnePolylineWithAPointPerGeneration)
{
    TempDir dir;
    const std::vector<FitnessRecord> records = Records(7);
    FitnessChart chart(RUN_CHART_TITLE, FitnessChart::RunCurves(records));
    wxString error;
    ASSERT_TRUE(WriteChartSvg(chart, dir.File("fitness.svg"), error)) << error;
    const std::string svg = TempDir::Read(dir.File("fitness.svg"));

    // Drawn worst first, best last (on top), each through the chart's pixels.
    const std::vector<svgchart::Curve> curves = svgchart::Curves(svg);
    // Fatal, because the loop below indexes the curves by position.
    ASSERT_EQ(curves.size(), 3u) << svg;
    const std::vector<std::string> colours{"#008C00", "#0000C8", "#C80000"};
    // Listed in the drawing order and parallel to the colours, so index c means the same series in
    // both arrays and in the parsed curves.
    float FitnessRecord::*values[] = {&FitnessRecord::worst, &FitnessRecord::average, &FitnessRecord::best};
    for (size_t c = 0; c < 3; ++c)
    {
        SCOPED_TRACE(colours[c]);
        EXPECT_EQ(curves[c].colour, colours[c]);
        ASSERT_EQ(curves[c].points.size(), records.size());
        for (size_t g = 0; g < records.size(); ++g)
        {
            // The expected point comes from the same chart object that was written, so the test
            // holds for any frame size or axis range but requires the file to carry the exact
            // whole pixels.
            const wxPoint pixel = chart.ToPixel(records[g].generation, records[g].*values[c]);
            EXPECT_EQ(curves[c].points[g], std::make_pair(pixel.x, pixel.y));
        }
    }
    for (const char* text : {"Fitness per generation", "Best", "Average", "Worst", "Generation", "Fitness"})
        EXPECT_TRUE(svgchart::HasText(svg, text)) << text;
    // The browser's tab names the plot.
    EXPECT_NE(svg.find("<title>Fitness per generation</title>"), std::string::npos) << svg.substr(0, 400);
    // The closing tag and its newline are seven characters; a file cut off before its end fails
    // here.
    EXPECT_EQ(svg.compare(svg.size() - 7, 7, "</svg>\n"), 0);
}

TEST(ChartSvgFile, AGapSplitsACurve)
{
    TempDir dir;
    std::vector<FitnessRecord> records = Records(6);
    // NaN marks a missing value. With generation 2 gone from 0 to 5, the worst curve breaks into
    // 0-1 and 3-5, pieces of two and three points; with the whole average and best curves that
    // makes four polylines.
    records[2].worst = std::numeric_limits<float>::quiet_NaN();
    FitnessChart chart(RUN_CHART_TITLE, FitnessChart::RunCurves(records));
    wxString error;
    ASSERT_TRUE(WriteChartSvg(chart, dir.File("fitness.svg"), error)) << error;
    const std::vector<svgchart::Curve> curves = svgchart::Curves(TempDir::Read(dir.File("fitness.svg")));
    ASSERT_EQ(curves.size(), 4u);
    EXPECT_EQ(curves[0].points.size(), 2u);
    EXPECT_EQ(curves[1].points.size(), 3u);
    EXPECT_EQ(curves[0].colour, curves[1].colour);
}

TEST(ChartSvgFile, ALongLegendWrapsAboveTheFrame)
{
    // A batch of many settings files: every name is in the legend, and the
    // legend's rows stay above the curves.
    TempDir dir;
    std::vector<ChartCurve> curves;
    for (size_t i = 0; i < 14; ++i)
        curves.push_back(FitnessChart::BestCurve(wxString::Format("obstacle-avoidance-%02d.iconf", (int)i), i,
                                                 Records(5)));
    FitnessChart chart(RUNS_CHART_TITLE, curves);
    wxString error;
    ASSERT_TRUE(WriteChartSvg(chart, dir.File("batch.svg"), error)) << error;
    const std::string svg = TempDir::Read(dir.File("batch.svg"));
    EXPECT_EQ(svgchart::Curves(svg).size(), 14u);
    // SVG's y grows downwards, so the largest y found belongs to the lowest legend row.
    double lowestLegend = 0.0;
    for (size_t i = 0; i < 14; ++i)
    {
        const std::string label(wxString::Format("obstacle-avoidance-%02d.iconf", (int)i).utf8_str());
        // Without this flag a label absent from the file would go unnoticed, since lowestLegend
        // would simply not change.
        bool found = false;
        for (const svgchart::Text& text : svgchart::Texts(svg))
            if (text.text == label)
            {
                found = true;
                EXPECT_LT(text.x, 800.0) << label;
                lowestLegend = std::max(lowestLegend, text.y);
            }
        EXPECT_TRUE(found) << label;
    }
    EXPECT_LT(lowestLegend, chart.GetFrame().GetTop());
    // The wrapped rows must still leave the curves some room.
    EXPECT_FALSE(chart.GetFrame().IsEmpty());
    // Distinct colours for a dozen runs.
    for (size_t i = 0; i < 12; ++i)
        for (size_t j = i + 1; j < 12; ++j)
            EXPECT_NE(FitnessChart::SeriesColour(i), FitnessChart::SeriesColour(j));
}

TEST(ChartSvgFile, AFileThatCannotBeWrittenIsReportedAndNothingReplaced)
{
    TempDir dir;
    // A directory already holding the target's name makes the write fail.
    ASSERT_TRUE(wxMkdir(dir.File("fitness.svg")));
    FitnessChart chart(RUN_CHART_TITLE, FitnessChart::RunCurves(Records(3)));
    wxString error;
    EXPECT_FALSE(WriteChartSvg(chart, dir.File("fitness.svg"), error));
    EXPECT_NE(error.Find(dir.File("fitness.svg")), wxNOT_FOUND) << error;
    EXPECT_TRUE(wxDirExists(dir.File("fitness.svg")));
}

} // namespace
