/*
 * Draws fitness curves over generations into a rectangle of a wxDC, with title, legend, grid, axis
 * labels and optional point marks. The static helpers turn fitness records into curves, and
 * PlotAxis picks round tick steps that enclose the data. Paint first runs Layout, which measures
 * text with the given dc and stores the title width, both axes and the plot frame; ToPixel and the
 * drawing steps then read that state, so it must match the dc font and area in use. Values that
 * are not finite are left out of the fitness range and break the curve into separate stretches.
 */
#include "app/fitnesschart.h"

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
const int FITNESS_TICK_SPACING = 35;
// A mark at every generation while the generations are this far apart.
const int MIN_MARK_SPACING = 8;
// Bounds the loops over ticks: GetNumTicks returns at most this many intervals plus one.
const int MAX_TICKS = 1000;

const wxColour BEST_COLOUR(200, 0, 0);
const wxColour AVERAGE_COLOUR(0, 0, 200);
const wxColour WORST_COLOUR(0, 140, 0);
const wxColour GRID_COLOUR(225, 225, 225);

double Clamp(double value)
{
    return std::max(-LARGEST_VALUE, std::min(LARGEST_VALUE, value));
}

const int LEGEND_LINE = 20;

// The width covers the line sample, a gap of 4, the label and 12 pixels before the next entry.
// PaintLegend places the label with the same offsets, so both must change together.
int LegendEntryWidth(wxDC& dc, const ChartCurve& curve)
{
    return LEGEND_LINE + 4 + dc.GetTextExtent(curve.label).GetWidth() + 12;
}

int LegendWidth(wxDC& dc, const std::vector<ChartCurve>& curves)
{
    int width = 0;
    for (const ChartCurve& curve : curves)
        width += LegendEntryWidth(dc, curve);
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
    // A bound that is NaN or infinite would spoil the logarithm below, so the axis falls back to 0
    // to 1 before anything is computed.
    if (!std::isfinite(lo) || !std::isfinite(hi))
    {
        lo = 0.0;
        hi = 1.0;
    }
    lo = Clamp(lo);
    hi = Clamp(hi);
    if (hi < lo)
        std::swap(lo, hi);
    // An empty range would make the raw step 0, which has no usable logarithm. A single generation
    // 7 becomes 7 to 8, a single fitness 5 becomes 4.5 to 5.5, and 0 becomes -0.1 to 0.1.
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
    // Layout passes a pixel length divided by the tick spacing, which is 0 or negative in a very
    // small area.
    maxTicks = std::max(1, maxTicks);
    // The raw step is rounded up to 1, 2, 5 or 10 times a power of ten. For 0 to 7.3 with maxTicks
    // 5, raw is 1.46, the step 2 and the axis 0 to 8. maxTicks is a target for the intervals, not
    // a limit: 0.5 to 10.5 also gets step 2, but rounding both ends outward gives 0 to 12, which
    // is six intervals.
    const double raw = (hi - lo) / maxTicks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double normalised = raw / magnitude;
    // The allowance keeps rounding residues of the range from choosing the
    // next larger step.
    const double fuzz = 1e-9;
    double step = normalised <= 1.0 + fuzz ? 1.0 : normalised <= 2.0 + fuzz ? 2.0 : normalised <= 5.0 + fuzz ? 5.0 : 10.0;
    step *= magnitude;
    // Generations have no fractions: 0 to 3 with 10 intervals would give step 0.5, which is raised
    // to 1. Larger steps are whole numbers already.
    if (integral && step < 1.0)
        step = 1.0;

    PlotAxis axis;
    axis.step = step;
    // The small allowance keeps a value that lies on a tick (up to rounding)
    // from pulling in one more interval.
    axis.min = std::floor(lo / step + 1e-9) * step;
    axis.max = std::ceil(hi / step - 1e-9) * step;
    // Leaves one interval when rounding has brought both ends onto the same tick.
    if (axis.max <= axis.min)
        axis.max = axis.min + step;
    return axis;
}

int PlotAxis::GetNumTicks() const
{
    // Written as a negation so that a NaN step also ends here.
    if (!(step > 0.0))
        return 1;
    // The allowance keeps the last tick when the division yields something like 2.9999999 instead
    // of 3. The limit is applied before the cast, so a huge quotient cannot overflow the int; the
    // added 1 counts the tick at the starting end.
    const double intervals = std::floor((max - min) / step + 1e-6);
    return (int)std::min<double>(MAX_TICKS, intervals) + 1;
}

double PlotAxis::GetTick(int i) const
{
    // Multiplying from min, instead of adding step repeatedly, keeps rounding errors from building
    // up along the axis.
    const double tick = min + i * step;
    // No "-0.000" from rounding next to zero.
    return std::fabs(tick) < step * 1e-9 ? 0.0 : tick;
}

int PlotAxis::GetDecimals() const
{
    if (!(step > 0.0) || step >= 1.0)
        return 0;
    // Enough decimals to tell neighbouring ticks apart: step 0.5 gives 1, step 0.02 gives 2. The
    // subtraction keeps a step of 0.001 at 3 decimals when its logarithm comes out slightly above
    // 3.
    return std::min(10, (int)std::ceil(-std::log10(step) - 1e-9));
}

// --- FitnessChart ---

FitnessChart::FitnessChart(const wxString& title, const std::vector<ChartCurve>& curves)
    : mTitle(title), mCurves(curves), mTitleWidth(0), mGenerationAxis{0.0, 1.0, 1.0}, mFitnessAxis{0.0, 1.0, 0.1}
{
}

std::vector<ChartCurve> FitnessChart::RunCurves(const std::vector<FitnessRecord>& records)
{
    // The loop below relies on this order of the three curves, and Paint draws from the back, so
    // the best curve ends up on top.
    std::vector<ChartCurve> curves{{"Best", BEST_COLOUR, {}}, {"Average", AVERAGE_COLOUR, {}}, {"Worst", WORST_COLOUR, {}}};
    for (const FitnessRecord& record : records)
    {
        curves[0].points.push_back({record.generation, record.best});
        curves[1].points.push_back({record.generation, record.average});
        curves[2].points.push_back({record.generation, record.worst});
    }
    return curves;
}

ChartCurve FitnessChart::BestCurve(const wxString& label, size_t index, const std::vector<FitnessRecord>& records)
{
    ChartCurve curve{label, SeriesColour(index), {}};
    for (const FitnessRecord& record : records)
        curve.points.push_back({record.generation, record.best});
    return curve;
}

wxColour FitnessChart::SeriesColour(size_t index)
{
    static const unsigned char PALETTE[][3] = {{200, 0, 0},    {0, 0, 200},   {0, 140, 0},   {230, 120, 0},
                                               {140, 0, 160},  {0, 150, 160}, {120, 80, 20}, {220, 0, 140},
                                               {90, 90, 90},   {120, 160, 0}, {0, 90, 120},  {170, 120, 200}};
    // The index wraps around the twelve colours, so series 12 has the colour of series 0 again.
    const unsigned char* rgb = PALETTE[index % (sizeof PALETTE / sizeof PALETTE[0])];
    return wxColour(rgb[0], rgb[1], rgb[2]);
}

// Returns false and leaves lo and hi untouched when no curve has a finite value. The first finite
// value sets both bounds, whatever they held before.
bool FitnessChart::GetFitnessRange(double& lo, double& hi) const
{
    bool found = false;
    for (const ChartCurve& curve : mCurves)
        for (const ChartCurve::Point& point : curve.points)
        {
            const float value = point.value;
            if (!std::isfinite(value))
                continue;
            if (!found || value < lo)
                lo = value;
            if (!found || value > hi)
                hi = value;
            found = true;
        }
    return found;
}

// Returns 0 when the legend fits beside the title with 20 pixels between them, otherwise the
// number of rows it needs below. Entries of width 90 in a width of 200 go two to a row, so three
// of them need 2 rows.
int FitnessChart::LegendRows(wxDC& dc, int width, int titleWidth) const
{
    if (titleWidth + 20 + LegendWidth(dc, mCurves) <= width)
        return 0;
    int rows = 1;
    int x = 0;
    for (const ChartCurve& curve : mCurves)
    {
        const int entry = LegendEntryWidth(dc, curve);
        // An entry wider than the whole area stays on the row it starts, since wrapping at x 0
        // would only add an empty row. PaintLegend has to wrap by the same rule, or the legend
        // would run into the plot.
        if (x > 0 && x + entry > width)
        {
            ++rows;
            x = 0;
        }
        x += entry;
    }
    return rows;
}

// The order of the steps matters: the legend rows fix the height, the height fixes the fitness
// ticks, their labels fix the left edge, and only then is the width known that the generation
// ticks depend on.
void FitnessChart::Layout(wxDC& dc, const wxRect& area)
{
    const int textHeight = dc.GetTextExtent("Ag").GetHeight();
    // The title is drawn in bold: measured so, for Layout and Paint to agree
    // on where the legend goes.
    wxFont font = dc.GetFont();
    int titleWidth = dc.GetTextExtent(mTitle).GetWidth();
    if (font.IsOk())
    {
        wxFont bold = font;
        bold.SetWeight(wxFONTWEIGHT_BOLD);
        dc.SetFont(bold);
        titleWidth = dc.GetTextExtent(mTitle).GetWidth();
        dc.SetFont(font);
    }
    mTitleWidth = titleWidth;

    // The title row holds the legend too when both fit.
    int top = area.y + textHeight + 6;
    top += LegendRows(dc, area.width, titleWidth) * (textHeight + 4);
    // Room for the upper half of the top tick label.
    top += textHeight / 2;
    // Two text rows are kept below the frame, one for the generation labels and one for the axis
    // title.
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

    unsigned short first = 0;
    unsigned short last = 0;
    bool any = false;
    for (const ChartCurve& curve : mCurves)
        for (const ChartCurve::Point& point : curve.points)
        {
            // Points without a finite value count here too, so a generation that could not be
            // plotted still has its place on the axis.
            first = any ? std::min(first, point.generation) : point.generation;
            last = any ? std::max(last, point.generation) : point.generation;
            any = true;
        }
    // The last label is centred on its tick and reaches beyond the frame by half its width.
    // Measuring last + 1 covers an axis rounded up to one more digit, as from 99 to 100.
    const int lastLabelWidth = dc.GetTextExtent(wxString::Format("%d", (int)last + 1)).GetWidth();
    const int right = area.GetRight() - lastLabelWidth / 2 - 4;
    const int width = right - left;
    mGenerationAxis = PlotAxis::Nice(first, last, width / GENERATION_TICK_SPACING, true);

    // An empty frame tells Paint to draw the title and legend only.
    if (width < MIN_FRAME_WIDTH || height < MIN_FRAME_HEIGHT)
        mFrame = wxRect();
    else
        mFrame = wxRect(left, top, width, height);
}

wxPoint FitnessChart::ToPixel(double generation, double fitness) const
{
    const double xSpan = mGenerationAxis.max - mGenerationAxis.min;
    const double ySpan = mFitnessAxis.max - mFitnessAxis.min;
    const double fx = xSpan > 0.0 ? (generation - mGenerationAxis.min) / xSpan : 0.0;
    const double fy = ySpan > 0.0 ? (fitness - mFitnessAxis.min) / ySpan : 0.0;
    // Scaling by the width minus 1 puts the axis maximum on the last pixel column inside the
    // frame. Pixel rows grow downwards, so fitness is measured up from the bottom: in a frame of
    // height 101 starting at row 0, 7.5 on an axis from 0 to 10 lands on row 25.
    const int x = mFrame.x + (int)std::lround(fx * (mFrame.width - 1));
    const int y = mFrame.GetBottom() - (int)std::lround(fy * (mFrame.height - 1));
    return wxPoint(x, y);
}

void FitnessChart::PaintCurve(wxDC& dc, const ChartCurve& curve, bool marks) const
{
    dc.SetPen(wxPen(curve.colour, 2));
    dc.SetBrush(wxBrush(curve.colour));
    std::vector<wxPoint> stretch;
    // Draws the finite points collected so far and empties the list. One point alone makes no
    // line, so it is drawn as a dot unless a mark will show it anyway. The values 1, NaN, 3, 4
    // give a single point and then a line of two.
    const auto drawStretch = [&]() {
        if (stretch.size() > 1)
            dc.DrawLines((int)stretch.size(), stretch.data());
        else if (stretch.size() == 1 && !marks)
            dc.DrawPoint(stretch.front());
        stretch.clear();
    };
    for (const ChartCurve::Point& point : curve.points)
    {
        if (!std::isfinite(point.value))
        {
            // A gap in the curve.
            drawStretch();
            continue;
        }
        stretch.push_back(ToPixel(point.generation, point.value));
    }
    // The last stretch has no gap after it to trigger its drawing.
    drawStretch();
    if (!marks)
        return;
    for (const ChartCurve::Point& point : curve.points)
        if (std::isfinite(point.value))
            dc.DrawCircle(ToPixel(point.generation, point.value), 2);
}

void FitnessChart::PaintLegend(wxDC& dc, const wxRect& area, int titleWidth, int textHeight) const
{
    // Right-aligned on the title row, or on rows of its own.
    const bool ownRows = LegendRows(dc, area.width, titleWidth) > 0;
    int legendX = ownRows ? area.x : area.GetRight() - LegendWidth(dc, mCurves);
    int legendY = ownRows ? area.y + textHeight + 4 : area.y;
    for (const ChartCurve& curve : mCurves)
    {
        const int entry = LegendEntryWidth(dc, curve);
        // The same wrapping test as in LegendRows, in absolute coordinates: GetRight() + 1 is
        // area.x plus the width.
        if (ownRows && legendX > area.x && legendX + entry > area.GetRight() + 1)
        {
            legendX = area.x;
            legendY += textHeight + 4;
        }
        dc.SetPen(wxPen(curve.colour, 2));
        dc.DrawLine(legendX, legendY + textHeight / 2, legendX + LEGEND_LINE, legendY + textHeight / 2);
        dc.SetTextForeground(curve.colour);
        dc.DrawText(curve.label, legendX + LEGEND_LINE + 4, legendY);
        legendX += entry;
    }
    // Paint draws the tick labels and axis titles after this and expects black text.
    dc.SetTextForeground(*wxBLACK);
}

void FitnessChart::Paint(wxDC& dc, const wxRect& area)
{
    // The caller's tools are given back at the end.
    const wxPen pen = dc.GetPen();
    const wxBrush brush = dc.GetBrush();
    Layout(dc, area);
    // Measured before the bold font is set, as in Layout, so that the legend lands on the rows
    // reserved for it.
    const int textHeight = dc.GetTextExtent("Ag").GetHeight();

    wxFont font = dc.GetFont();
    if (font.IsOk())
    {
        font.SetWeight(wxFONTWEIGHT_BOLD);
        dc.SetFont(font);
    }
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(mTitle, area.x, area.y);
    if (font.IsOk())
    {
        font.SetWeight(wxFONTWEIGHT_NORMAL);
        dc.SetFont(font);
    }
    PaintLegend(dc, area, mTitleWidth, textHeight);

    if (mFrame.IsEmpty())
    {
        dc.SetPen(pen);
        dc.SetBrush(brush);
        return;
    }

    double lo = 0.0;
    double hi = 0.0;
    // Only the result is used here; the axes were already fixed by Layout.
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
        // Only the row is needed, so any generation would do; the column is likewise taken alone
        // for the vertical grid lines.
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
    // Text rotated by 90 degrees runs upwards from its starting point, so it starts half its
    // length below the middle: with a frame from 50 of height 200 and a text width of 40, it runs
    // from 170 up to 130.
    dc.DrawRotatedText(fitnessTitle, area.x, mFrame.y + (mFrame.height + fitnessWidth) / 2, 90.0);

    // The border comes after the grid so that grid lines do not cover it, and the transparent
    // brush keeps the rectangle from painting over the grid.
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(mFrame);

    // The curves, the first one on top.
    size_t mostPoints = 1;
    for (const ChartCurve& curve : mCurves)
        mostPoints = std::max(mostPoints, curve.points.size());
    // mostPoints starts at 1, so charts without points do not divide by zero. With a frame of 400
    // pixels, 50 points are 8 apart and get marks; 51 points give 7 and get none.
    const bool marks = mFrame.width / (int)mostPoints >= MIN_MARK_SPACING;
    // Thick lines and marks at the edge of the range would otherwise spill over the border. The
    // clipping must be removed again before the dc goes back to the caller.
    dc.SetClippingRegion(mFrame);
    for (auto curve = mCurves.rbegin(); curve != mCurves.rend(); ++curve)
        PaintCurve(dc, *curve, marks);
    dc.DestroyClippingRegion();
    dc.SetPen(pen);
    dc.SetBrush(brush);
}
