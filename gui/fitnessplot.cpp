/*
 * Draws the fitness records as three curves over the generations, with legend, grid and labelled
 * axes. Paint first calls Layout, which measures text in the DC's current font, lets
 * PlotAxis::Nice choose round tick steps and stores both axes and the frame. ToPixel reads these
 * three members, so it gives meaningful points only after Layout. Values that are not finite are
 * left out of the range and break the curve. An empty frame means the area is too small, and then
 * only title and legend appear.
 */
#include "gui/fitnessplot.h"

#include <algorithm>
#include <cmath>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/pen.h>

namespace
{
// Values beyond this are not plotted faithfully anyway; keeping the range
// finite keeps the tick arithmetic finite.
const double LARGEST_VALUE = 1e15;
// Pixels per tick interval the axes aim at.
const int GENERATION_TICK_SPACING = 70;
// Pixel length divided by spacing gives the number of intervals asked for: a frame 200 high gives
// 200 / 35 = 5.
const int FITNESS_TICK_SPACING = 35;
// A mark at every generation while the generations are this far apart.
const int MIN_MARK_SPACING = 8;
// Bounds the loops over ticks, whatever the range and step are.
const int MAX_TICKS = 1000;

const wxColour BEST_COLOUR(200, 0, 0);
const wxColour AVERAGE_COLOUR(0, 0, 200);
const wxColour WORST_COLOUR(0, 140, 0);
const wxColour GRID_COLOUR(225, 225, 225);

double Clamp(double value)
{
    return std::max(-LARGEST_VALUE, std::min(LARGEST_VALUE, value));
}

struct LegendEntry
{
    const char* label;
    // Refers to the constant the curve is drawn with, so legend and curve cannot differ in colour.
    const wxColour& colour;
};

const LegendEntry LEGEND[] = {{"Best", BEST_COLOUR}, {"Average", AVERAGE_COLOUR}, {"Worst", WORST_COLOUR}};
const int LEGEND_LINE = 20;

// Adds up the same advances the legend loop in Paint makes: line, gap of 4, text, gap of 12. A
// label 30 wide takes 20 + 4 + 30 + 12 = 66. A change to one must be made in the other.
int LegendWidth(wxDC& dc)
{
    int width = 0;
    for (const LegendEntry& entry : LEGEND)
        width += LEGEND_LINE + 4 + dc.GetTextExtent(entry.label).GetWidth() + 12;
    return width;
}

wxString TickLabel(double value, int decimals)
{
    return wxString::Format("%.*f", decimals, value);
}
} // namespace

// --- PlotAxis ---

PlotAxis PlotAxis::Nice(double lo, double hi, int maxTicks, bool integral)
{
    // An infinite or NaN bound would spread through the logarithm into step, min and max.
    if (!std::isfinite(lo) || !std::isfinite(hi))
    {
        lo = 0.0;
        hi = 1.0;
    }
    lo = Clamp(lo);
    hi = Clamp(hi);
    if (hi < lo)
        std::swap(lo, hi);
    // Equal bounds would give a step of zero and the logarithm of zero. A lone generation 7
    // becomes 7 to 8, a constant fitness of 2 becomes 1.8 to 2.2, and a constant 0 becomes -0.1 to
    // 0.1.
    if (hi == lo)
    {
        if (integral)
        {
            hi = lo + 1.0;
        }
        else
        {
            const double widen = lo == 0.0 ? 0.1 : std::fabs(lo) * 0.1;
            lo -= widen;
            hi += widen;
        }
    }
    // Tiny plots pass 0 or a negative number here, which must not become the divisor.
    maxTicks = std::max(1, maxTicks);
    // The step is the smallest of 1, 2, 5 or 10 times a power of ten that is not below the raw
    // interval. For 0.13 to 0.87 with 5 intervals, raw is 0.148, magnitude 0.1 and normalised
    // 1.48, so the step is 0.2 and the axis runs from 0 to 1.
    const double raw = (hi - lo) / maxTicks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double normalised = raw / magnitude;
    // The allowance keeps rounding residues of the range from choosing the
    // next larger step.
    const double fuzz = 1e-9;
    double step = normalised <= 1.0 + fuzz ? 1.0 : normalised <= 2.0 + fuzz ? 2.0 : normalised <= 5.0 + fuzz ? 5.0 : 10.0;
    step *= magnitude;
    // Generations have no fractions. Steps of 1 and above are whole already, being 1, 2, 5 or 10
    // times a power of ten.
    if (integral && step < 1.0)
        step = 1.0;

    PlotAxis axis;
    axis.step = step;
    // The small allowance keeps a value that lies on a tick (up to rounding)
    // from pulling in one more interval.
    axis.min = std::floor(lo / step + 1e-9) * step;
    axis.max = std::ceil(hi / step - 1e-9) * step;
    // Both bounds can round to the same tick when they lie within the allowance of it; the extra
    // step keeps the span above zero.
    if (axis.max <= axis.min)
        axis.max = axis.min + step;
    return axis;
}

int PlotAxis::GetNumTicks() const
{
    // Written as a negation so that a NaN step is caught as well.
    if (!(step > 0.0))
        return 1;
    // The allowance saves the last tick from rounding: 0.6 / 0.2 comes out just under 3 and would
    // lose an interval. The cap is applied before the cast, so a huge quotient cannot overflow the
    // int.
    const double intervals = std::floor((max - min) / step + 1e-6);
    return (int)std::min<double>(MAX_TICKS, intervals) + 1;
}

double PlotAxis::GetTick(int i) const
{
    // Multiplying from min, instead of adding step after step, keeps rounding errors from piling
    // up along the axis.
    const double tick = min + i * step;
    // No "-0.000" from rounding next to zero.
    return std::fabs(tick) < step * 1e-9 ? 0.0 : tick;
}

int PlotAxis::GetDecimals() const
{
    if (!(step > 0.0) || step >= 1.0)
        return 0;
    // Step 0.2 needs 1 decimal and step 0.05 needs 2, because -log10 gives about 0.7 and 1.3,
    // rounded up. The allowance keeps a step of 0.1 at 1 decimal.
    return std::min(10, (int)std::ceil(-std::log10(step) - 1e-9));
}

// --- FitnessPlot ---

FitnessPlot::FitnessPlot(const std::vector<FitnessRecord>& records)
    : mRecords(records), mGenerationAxis{0.0, 1.0, 1.0}, mFitnessAxis{0.0, 1.0, 0.1}
{
}

// Finds the extremes of all three values over all records. When no value is finite it returns
// false and leaves lo and hi untouched.
bool FitnessPlot::GetFitnessRange(double& lo, double& hi) const
{
    bool found = false;
    for (const FitnessRecord& record : mRecords)
        for (float value : {record.best, record.average, record.worst})
        {
            if (!std::isfinite(value))
                continue;
            // Testing found first means the caller's starting values never count as part of the
            // range.
            if (!found || value < lo)
                lo = value;
            if (!found || value > hi)
                hi = value;
            found = true;
        }
    return found;
}

// The order matters: the height fixes the fitness ticks, the width of their labels fixes the left
// edge, and only then is the width known that fixes the generation ticks.
void FitnessPlot::Layout(wxDC& dc, const wxRect& area)
{
    const int textHeight = dc.GetTextExtent("Ag").GetHeight();
    const int titleWidth = dc.GetTextExtent("Fitness per generation").GetWidth();

    // The title row holds the legend too when both fit.
    int top = area.y + textHeight + 6;
    if (titleWidth + 20 + LegendWidth(dc) > area.width)
        top += textHeight + 4;
    // Room for the upper half of the top tick label.
    top += textHeight / 2;
    // Leaves two text rows under the frame, one for the tick labels and one for the axis title,
    // each with a gap of 4. With text 15 high that is 38 pixels.
    const int bottom = area.GetBottom() - 2 * (textHeight + 4);

    double lo = 0.0;
    double hi = 1.0;
    if (!GetFitnessRange(lo, hi))
    {
        lo = 0.0;
        hi = 1.0;
    }
    const int height = bottom - top;
    mFitnessAxis = PlotAxis::Nice(lo, hi, height / FITNESS_TICK_SPACING, false);

    int labelWidth = 0;
    const int decimals = mFitnessAxis.GetDecimals();
    for (int i = 0; i < mFitnessAxis.GetNumTicks(); ++i)
        labelWidth = std::max(labelWidth, dc.GetTextExtent(TickLabel(mFitnessAxis.GetTick(i), decimals)).GetWidth());
    // The vertical axis title, the tick labels and a gap.
    const int left = area.x + textHeight + 6 + labelWidth + 6;

    // The records are searched for the first and last generation, so they need not be sorted here.
    // Without records both stay 0 and the axis becomes 0 to 1.
    unsigned short first = 0;
    unsigned short last = 0;
    if (!mRecords.empty())
    {
        first = last = mRecords.front().generation;
        for (const FitnessRecord& record : mRecords)
        {
            first = std::min(first, record.generation);
            last = std::max(last, record.generation);
        }
    }
    // The last label is centred on the frame's right edge, so half of it needs room beyond. One
    // more than the last generation is measured because a lone generation 99 gets an axis up to
    // 100, a digit longer.
    const int lastLabelWidth = dc.GetTextExtent(wxString::Format("%d", (int)last + 1)).GetWidth();
    const int right = area.GetRight() - lastLabelWidth / 2 - 4;
    const int width = right - left;
    mGenerationAxis = PlotAxis::Nice(first, last, width / GENERATION_TICK_SPACING, true);

    // Also catches negative sizes, which a very small area produces. Paint takes the empty frame
    // as the sign to stop after the legend.
    if (width < MIN_FRAME_WIDTH || height < MIN_FRAME_HEIGHT)
        mFrame = wxRect();
    else
        mFrame = wxRect(left, top, width, height);
}

// Maps axis values linearly onto the frame's pixels, with y counted up from the bottom. The - 1
// puts the axis maximum on the last pixel inside: with x 50, width 301 and an axis of 0 to 10,
// generation 5 lands on 50 + 150 = 200.
wxPoint FitnessPlot::ToPixel(double generation, double fitness) const
{
    const double xSpan = mGenerationAxis.max - mGenerationAxis.min;
    const double ySpan = mFitnessAxis.max - mFitnessAxis.min;
    const double fx = xSpan > 0.0 ? (generation - mGenerationAxis.min) / xSpan : 0.0;
    const double fy = ySpan > 0.0 ? (fitness - mFitnessAxis.min) / ySpan : 0.0;
    const int x = mFrame.x + (int)std::lround(fx * (mFrame.width - 1));
    const int y = mFrame.GetBottom() - (int)std::lround(fy * (mFrame.height - 1));
    return wxPoint(x, y);
}

// The member pointer selects which of the record's values is drawn. Paint sets marks when the
// frame has at least 8 pixels per record: 400 pixels hold marks for 50 records, but not for 51.
void FitnessPlot::PaintCurve(wxDC& dc, float FitnessRecord::*value, const wxColour& colour, bool marks) const
{
    dc.SetPen(wxPen(colour, 2));
    dc.SetBrush(wxBrush(colour));
    bool previous = false;
    wxPoint last;
    for (const FitnessRecord& record : mRecords)
    {
        const float v = record.*value;
        if (!std::isfinite(v))
        {
            // A gap in the curve.
            previous = false;
            continue;
        }
        const wxPoint point = ToPixel(record.generation, v);
        // Without marks, the first point after a gap gets a dot of its own; otherwise a single
        // value between two gaps would be invisible.
        if (previous)
            dc.DrawLine(last, point);
        else if (!marks)
            dc.DrawPoint(point);
        if (marks)
            dc.DrawCircle(point, 2);
        last = point;
        previous = true;
    }
}

void FitnessPlot::Paint(wxDC& dc, const wxRect& area)
{
    // The caller's tools are given back at the end.
    const wxPen pen = dc.GetPen();
    // Pen and brush are kept as copies, because a reference into the DC would follow the next
    // SetPen or SetBrush.
    const wxBrush brush = dc.GetBrush();
    // Must precede every use of mFrame and the axes below.
    Layout(dc, area);
    const int textHeight = dc.GetTextExtent("Ag").GetHeight();

    wxFont font = dc.GetFont();
    if (font.IsOk())
    {
        font.SetWeight(wxFONTWEIGHT_BOLD);
        dc.SetFont(font);
    }
    dc.SetTextForeground(*wxBLACK);
    const wxString title = "Fitness per generation";
    dc.DrawText(title, area.x, area.y);
    const int titleWidth = dc.GetTextExtent(title).GetWidth();
    if (font.IsOk())
    {
        // Back to normal weight before the legend and the tick labels are measured and drawn.
        font.SetWeight(wxFONTWEIGHT_NORMAL);
        dc.SetFont(font);
    }

    // The legend: right-aligned on the title row, or on a row of its own.
    const int legendWidth = LegendWidth(dc);
    int legendX = area.GetRight() - legendWidth;
    int legendY = area.y;
    if (titleWidth + 20 + legendWidth > area.width)
    {
        legendX = area.x;
        legendY = area.y + textHeight + 4;
    }
    for (const LegendEntry& entry : LEGEND)
    {
        dc.SetPen(wxPen(entry.colour, 2));
        dc.DrawLine(legendX, legendY + textHeight / 2, legendX + LEGEND_LINE, legendY + textHeight / 2);
        dc.SetTextForeground(entry.colour);
        dc.DrawText(entry.label, legendX + LEGEND_LINE + 4, legendY);
        legendX += LEGEND_LINE + 4 + dc.GetTextExtent(entry.label).GetWidth() + 12;
    }
    dc.SetTextForeground(*wxBLACK);

    if (mFrame.IsEmpty())
    {
        dc.SetPen(pen);
        dc.SetBrush(brush);
        return;
    }

    double lo = 0.0;
    double hi = 0.0;
    // Reached with no records, and also when none of them holds a finite value. The frame then
    // carries a message in place of grid and curves.
    if (!GetFitnessRange(lo, hi))
    {
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(mFrame);
        const wxString empty = "No generation evaluated yet";
        const wxSize extent = dc.GetTextExtent(empty);
        dc.DrawText(empty, mFrame.x + (mFrame.width - extent.GetWidth()) / 2,
                    mFrame.y + (mFrame.height - extent.GetHeight()) / 2);
        dc.SetPen(pen);
        dc.SetBrush(brush);
        return;
    }

    // Grid and tick labels.
    dc.SetPen(wxPen(GRID_COLOUR, 1));
    const int fitnessDecimals = mFitnessAxis.GetDecimals();
    for (int i = 0; i < mFitnessAxis.GetNumTicks(); ++i)
    {
        const double tick = mFitnessAxis.GetTick(i);
        // Only y is used; the generation passed in merely completes the point.
        const int y = ToPixel(mGenerationAxis.min, tick).y;
        dc.DrawLine(mFrame.x, y, mFrame.GetRight(), y);
        const wxString label = TickLabel(tick, fitnessDecimals);
        const wxSize extent = dc.GetTextExtent(label);
        dc.DrawText(label, mFrame.x - 6 - extent.GetWidth(), y - extent.GetHeight() / 2);
    }
    for (int i = 0; i < mGenerationAxis.GetNumTicks(); ++i)
    {
        const double tick = mGenerationAxis.GetTick(i);
        const int x = ToPixel(tick, mFitnessAxis.min).x;
        dc.DrawLine(x, mFrame.y, x, mFrame.GetBottom());
        const wxString label = TickLabel(tick, 0);
        const wxSize extent = dc.GetTextExtent(label);
        dc.DrawText(label, x - extent.GetWidth() / 2, mFrame.GetBottom() + 4);
    }

    // Axis titles.
    const wxString generationTitle = "Generation";
    const int generationWidth = dc.GetTextExtent(generationTitle).GetWidth();
    dc.DrawText(generationTitle, mFrame.x + (mFrame.width - generationWidth) / 2,
                mFrame.GetBottom() + 4 + textHeight + 4);
    const wxString fitnessTitle = "Fitness";
    const int fitnessWidth = dc.GetTextExtent(fitnessTitle).GetWidth();
    // Text turned by 90 degrees runs upwards from its start, so it starts half its length below
    // the middle: for a frame 200 high and text 40 long, from 120 up to 80.
    dc.DrawRotatedText(fitnessTitle, area.x, mFrame.y + (mFrame.height + fitnessWidth) / 2, 90.0);

    // Drawn after the grid, whose outermost lines would otherwise cover the border.
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(mFrame);

    // The curves, the best one on top.
    const bool marks = mFrame.width / (int)std::max<size_t>(1, mRecords.size()) >= MIN_MARK_SPACING;
    // Marks and thick lines at the edge of the range would otherwise reach past the frame. The
    // clipping is removed again below, so it does not limit what the caller draws next.
    dc.SetClippingRegion(mFrame);
    PaintCurve(dc, &FitnessRecord::worst, WORST_COLOUR, marks);
    PaintCurve(dc, &FitnessRecord::average, AVERAGE_COLOUR, marks);
    PaintCurve(dc, &FitnessRecord::best, BEST_COLOUR, marks);
    dc.DestroyClippingRegion();
    dc.SetPen(pen);
    dc.SetBrush(brush);
}
