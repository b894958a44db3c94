#ifndef MORAVEL_FITNESSCHART_H
#define MORAVEL_FITNESSCHART_H

#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "app/fitnesshistory.h"

class wxDC;

// The title of the plot of one run.
const char* const RUN_CHART_TITLE = "Fitness per generation";
// The title of the plot that compares the best fitness of several runs.
const char* const RUNS_CHART_TITLE = "Best fitness per generation";

// One axis of a plot: the shown range [min, max], divided by ticks `step`
// apart that fall on round numbers (1, 2 or 5 times a power of ten).
struct PlotAxis
{
    double min;
    double max;
    double step;

    // An axis that covers [lo, hi] with at most about `maxTicks` intervals,
    // its ends on ticks. An empty range is widened around its value; with
    // `integral` the step is at least 1 (generation numbers).
    static PlotAxis Nice(double lo, double hi, int maxTicks, bool integral);

    // The ticks are min, min + step, ... up to max.
    int GetNumTicks() const;
    double GetTick(int i) const;
    // Decimals needed to tell the tick labels apart.
    int GetDecimals() const;
};

// One value per generation, named in the legend. A value that is not
// finite leaves a gap in the curve.
struct ChartCurve
{
    struct Point
    {
        unsigned short generation;
        float value;
    };

    wxString label;
    wxColour colour;
    std::vector<Point> points;
};

// A plot of fitness per generation: a title, a legend, the two labelled axes
// with a light grid, and the curves (with a mark at every generation while
// there is room for it). The axes are scaled to the data. It draws onto any
// device context: the evolution page's window and the SVG files of
// moravel-batch show the same picture. Every stretch of a curve without
// gaps is drawn as one polyline, the first curve on top.
class FitnessChart
{
public:
    FitnessChart(const wxString& title, const std::vector<ChartCurve>& curves);

    // The best, average and worst fitness of one run, in that order.
    static std::vector<ChartCurve> RunCurves(const std::vector<FitnessRecord>& records);
    // The best fitness of one run among several: `label` in the legend, in
    // the colour of the `index`th curve.
    static ChartCurve BestCurve(const wxString& label, size_t index, const std::vector<FitnessRecord>& records);
    // The colour of curve `index` of a chart of many runs: distinct for the
    // first dozen, then repeating.
    static wxColour SeriesColour(size_t index);

    const wxString& GetTitle() const { return mTitle; }

    // Computes the frame of the curves and the axes for drawing into `area`,
    // using the text sizes of `dc`'s current font.
    void Layout(wxDC& dc, const wxRect& area);
    // Layout, then draws into `area`.
    void Paint(wxDC& dc, const wxRect& area);

    // After Layout: the rectangle the curves are drawn in (empty when the
    // area is too small for a plot) and the two axes.
    const wxRect& GetFrame() const { return mFrame; }
    const PlotAxis& GetGenerationAxis() const { return mGenerationAxis; }
    const PlotAxis& GetFitnessAxis() const { return mFitnessAxis; }
    const std::vector<ChartCurve>& GetCurves() const { return mCurves; }
    // The pixel of a value pair inside the frame.
    wxPoint ToPixel(double generation, double fitness) const;

    // The lowest and highest finite value of the curves; false when there
    // is none.
    bool GetFitnessRange(double& lo, double& hi) const;

    // Smallest frame worth drawing curves in.
    static const int MIN_FRAME_WIDTH = 60;
    static const int MIN_FRAME_HEIGHT = 40;

private:
    // The legend's rows when it does not share the title row (0 when it does).
    int LegendRows(wxDC& dc, int width, int titleWidth) const;
    void PaintLegend(wxDC& dc, const wxRect& area, int titleWidth, int textHeight) const;
    void PaintCurve(wxDC& dc, const ChartCurve& curve, bool marks) const;

    wxString mTitle;
    std::vector<ChartCurve> mCurves;
    // The title's width in its bold font, after Layout.
    int mTitleWidth;
    wxRect mFrame;
    PlotAxis mGenerationAxis;
    PlotAxis mFitnessAxis;
};

#endif
