#ifndef MORAVEL_FITNESSPLOT_H
#define MORAVEL_FITNESSPLOT_H

#include <vector>

#include <wx/gdicmn.h>

#include "app/fitnesshistory.h"

class wxDC;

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

// The plot of the best, average and worst fitness per generation: a title,
// a legend, the two labelled axes with a light grid, and one curve per
// statistic (with a mark at every generation while there is room for it).
// The axes are scaled to the data; records with values that are not finite
// leave gaps.
class FitnessPlot
{
public:
    explicit FitnessPlot(const std::vector<FitnessRecord>& records);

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
    // The pixel of a value pair inside the frame.
    wxPoint ToPixel(double generation, double fitness) const;

    // The lowest and highest finite fitness of the records; false when
    // there is none.
    bool GetFitnessRange(double& lo, double& hi) const;

    // Smallest frame worth drawing curves in.
    static const int MIN_FRAME_WIDTH = 60;
    static const int MIN_FRAME_HEIGHT = 40;

private:
    void PaintCurve(wxDC& dc, float FitnessRecord::*value, const wxColour& colour, bool marks) const;

    std::vector<FitnessRecord> mRecords;
    wxRect mFrame;
    PlotAxis mGenerationAxis;
    PlotAxis mFitnessAxis;
};

#endif
