/*
 * Shows one of four run pages in a scrolled window and keeps the scroll range matched to the page.
 * A click, a resize or a changed network size leads to UpdateLayout, which stores the page's size
 * in mSize and asks for a repaint. The paint event then runs Paint, which lets PaintPage fill a
 * bitmap of that size and copies it to the window. Pages 1 to 3 read the job's objects in a
 * callable handed to the driver; since it may not get to run, the last complete bitmap and the
 * last network size are kept.
 */
#include "gui/evoview.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/event.h>
#include <wx/font.h>
#include <wx/pen.h>

#include "app/evomodel.h"
#include "app/menuids.h"
#include "app/modelsettings.h"
#include "exp/experiment.h"
#include "gui/fitnessplot.h"
#include "nn/neuralnetwork.h"
#include "robot/robot.h"

namespace
{
// Page 4: the driver panel and the population panel beside it
// (EvoModel::Paint) take this much room at the top left.
const int PANELS_HEIGHT = EvoModel::PANEL_HEIGHT;
const int PANELS_WIDTH = EvoModel::PANEL_WIDTH;
// The fitness plot goes below the panels when it can be at least this high
// there, else beside them when it can be at least this large there.
const int MIN_PLOT_HEIGHT_BELOW = 180;
const int MIN_PLOT_WIDTH_BESIDE = 300;
const int MIN_PLOT_HEIGHT_BESIDE = 150;
const int PLOT_MARGIN = 10;
// Below the page indicator.
const int PLOT_TOP_BESIDE = 25;
const int SCROLL_UNIT = 8;

const char NO_NETWORK[] = "There is currently no neural network to display";
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(EvoView, wxScrolledWindow)
    EVT_MENU(ID_UPDATE_VIEW, EvoView::OnUpdateView)
    EVT_PAINT(EvoView::OnPaint)
    EVT_SIZE(EvoView::OnSize)
    EVT_LEFT_DOWN(EvoView::OnLeftClick)
    EVT_RIGHT_DOWN(EvoView::OnRightClick)
wxEND_EVENT_TABLE()
// clang-format on

EvoView::EvoView(wxWindow* parent, EvoModel* evoModel)
    : wxScrolledWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(200, 60), wxHSCROLL | wxVSCROLL, "EvoView Window"),
      mEvoModel(evoModel),
      mModelSettings(evoModel ? evoModel->GetModelSettings() : nullptr),
      mMode(1),
      mViewString(wxString::Format("%d/%d", 1, (int)NumModes)),
      mSize(GetClientSize()),
      mEnabled(true),
      mUpdatePending(false),
      mNetworkPaintSize(0, 0),
      mLayoutPending(false),
      mLastPageMode(0)
{
    // The whole area is drawn by OnPaint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    SetForegroundColour(*wxBLUE);
}

EvoView::~EvoView()
{
    // The driver is looked up again instead of being reached through mEvoModel, which may point to
    // a driver already destroyed; that pointer is only compared here. A driver that shows another
    // view by now keeps it.
    EvoModel* model = EvoModel::GetCurrentEvoModel();
    if (model && model == mEvoModel && model->GetView() == this)
        model->SetView(nullptr);
}

void EvoView::SetViewEnabled(bool enabled)
{
    mEnabled = enabled;
}

// The exchange sets the flag and returns its old value in one step, so when several threads ask at
// once, just one of them gets true and posts the event.
bool EvoView::RequestUpdate()
{
    return !mUpdatePending.exchange(true);
}

void EvoView::RequestRepaint()
{
    // wxQueueEvent takes ownership of the event and may be called from a worker thread. The id
    // routes it to OnUpdateView; until that has cleared the flag, further requests post nothing.
    if (RequestUpdate())
        wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, ID_UPDATE_VIEW));
}

bool EvoView::IsUpdatePending() const
{
    return mUpdatePending.load();
}

// --- events ---

void EvoView::OnUpdateView(wxCommandEvent&)
{
    // Cleared first: a request made from now on posts a new event.
    mUpdatePending = false;
    Refresh(false);
}

void EvoView::OnPaint(wxPaintEvent&)
{
    // The paint DC is needed even when Paint returns early for a disabled view: on Windows the
    // area would otherwise stay invalid and paint events would keep arriving.
    wxPaintDC dc(this);
    Paint(dc);
}

void EvoView::OnSize(wxSizeEvent& event)
{
    UpdateLayout();
    // Lets the scrolled window's own size handling run too.
    event.Skip();
}

void EvoView::OnLeftClick(wxMouseEvent&)
{
    // Page 4 wraps round to page 1. The layout comes last because the size it computes depends on
    // the new mMode.
    mMode = mMode >= NumModes ? 1 : mMode + 1;
    mViewString = wxString::Format("%d/%d", (int)mMode, (int)NumModes);
    UpdateLayout();
}

void EvoView::OnRightClick(wxMouseEvent& event)
{
    // Only a running population test takes it: 1 goes back to the previous
    // individual, 2 on to the next one.
    if (mEvoModel)
        mEvoModel->SetTestInterrupt(event.GetX() < mSize.GetWidth() / 2 ? 1 : 2);
}

void EvoView::UpdateLayout()
{
    // A layout call still queued by PaintNetworkPage then finds its work done and does nothing.
    mLayoutPending = false;
    mSize = GetPaintSize();
    // One unit less than the page holds keeps the virtual area smaller than a window of the same
    // size, so that no scroll bars appear: 200 pixels give 200 / 8 - 1 = 24 units, or 192 pixels.
    SetScrollbars(SCROLL_UNIT, SCROLL_UNIT, std::max(0, mSize.GetWidth() / SCROLL_UNIT - 1),
                  std::max(0, mSize.GetHeight() / SCROLL_UNIT - 1));
    Refresh(false);
}

// --- sizes ---

wxSize EvoView::GetPaintSize()
{
    const wxSize window = GetClientSize();
    if (mMode == 2)
    {
        // The pointers are fetched inside the callable, not before it, because the worker may
        // delete the network until it is held. The result goes into a member so that it outlasts a
        // call that does not run.
        const auto measure = [this] {
            Experiment* experiment = mModelSettings ? mModelSettings->GetExperiment() : nullptr;
            NeuralNetwork* network = experiment ? experiment->GetNeuralNetwork() : nullptr;
            mNetworkPaintSize = network ? network->GetPaintSize() : wxSize(0, 0);
        };
        // Without the worker held, the size last seen is used.
        if (mEvoModel)
            mEvoModel->PaintJobObjects(measure);
        else
            measure();
        if (mNetworkPaintSize.GetWidth() > 0 && mNetworkPaintSize.GetHeight() > 0)
            return mNetworkPaintSize;
    }
    if (mMode == 4)
    {
        // Room for the panels, and for the plot when it goes below them.
        const wxRect plot = GetFitnessPlotArea();
        // GetRight and GetBottom name the last pixel inside the plot, hence the + 1. In a window
        // 600 wide a plot below the panels spans 10 to 589, and 589 + 1 + 10 is 600 again, so the
        // plot itself causes no sideways scrolling.
        return wxSize(std::max(window.GetWidth(), plot.GetRight() + 1 + PLOT_MARGIN),
                      std::max({window.GetHeight(), PANELS_HEIGHT, plot.GetBottom() + 1 + PLOT_MARGIN}));
    }
    return window;
}

wxRect EvoView::GetFitnessPlotArea() const
{
    // Works from the window, not from mSize, because GetPaintSize calls it while the new mSize is
    // still being computed. The result is in page coordinates, before scrolling.
    const wxSize window = GetClientSize();
    const int belowHeight = window.GetHeight() - PANELS_HEIGHT - PLOT_MARGIN;
    const int width = window.GetWidth() - 2 * PLOT_MARGIN;
    if (belowHeight >= MIN_PLOT_HEIGHT_BELOW)
        return wxRect(PLOT_MARGIN, PANELS_HEIGHT, width, belowHeight);
    const int besideWidth = window.GetWidth() - PANELS_WIDTH - PLOT_MARGIN;
    const int besideHeight = window.GetHeight() - PLOT_TOP_BESIDE - PLOT_MARGIN;
    if (besideWidth >= MIN_PLOT_WIDTH_BESIDE && besideHeight >= MIN_PLOT_HEIGHT_BESIDE)
        return wxRect(PANELS_WIDTH, PLOT_TOP_BESIDE, besideWidth, besideHeight);
    // Too small for either: below the panels, reached by scrolling.
    return wxRect(PLOT_MARGIN, PANELS_HEIGHT, std::max(width, MIN_PLOT_WIDTH_BESIDE), MIN_PLOT_HEIGHT_BELOW);
}

// --- painting ---

void EvoView::Paint(wxDC& dc)
{
    // Moves the DC's origin by the scroll offset, so the bitmap can be drawn at (0, 0) below.
    PrepareDC(dc);
    if (!mEnabled)
        return;
    // A bitmap cannot be created with an empty size.
    if (mSize.GetWidth() <= 0 || mSize.GetHeight() <= 0)
        return;
    wxBitmap bitmap(mSize);
    bool complete = false;
    {
        // The inner block ends the memory DC's hold on the bitmap before the bitmap is kept or
        // drawn; a bitmap still selected into a DC cannot be used reliably elsewhere.
        wxMemoryDC memory(bitmap);
        complete = PaintPage(memory);
        memory.SetPen(wxNullPen);
        memory.SetBrush(wxNullBrush);
        memory.SelectObject(wxNullBitmap);
    }
    // An incomplete page is replaced by the kept one only if page and size agree. Right after a
    // page change they do not, and the new bitmap is shown with little more than its page
    // indicator.
    if (complete)
    {
        mLastPage = bitmap;
        mLastPageMode = mMode;
    }
    else if (mLastPage.IsOk() && mLastPageMode == mMode && mLastPage.GetSize() == mSize)
    {
        bitmap = mLastPage;
    }
    dc.DrawBitmap(bitmap, 0, 0);
}

bool EvoView::PaintPage(wxDC& dc)
{
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetTextForeground(*wxBLACK);
    dc.SetTextBackground(*wxWHITE);

    wxFont font = GetFont();
    if (!font.IsOk())
        font = *wxNORMAL_FONT;
    font.SetPointSize(8);
    dc.SetFont(font);
    dc.DrawText(mViewString, mSize.GetWidth() - 25, 5);
    font.SetPointSize(10);
    dc.SetFont(font);

    if (mMode == NumModes)
    {
        PaintEvolutionPage(dc);
        return true;
    }
    return PaintJobPage(dc);
}

bool EvoView::PaintJobPage(wxDC& dc)
{
    const auto draw = [this, &dc] {
        wxPoint origin(0, 0);
        wxSize size = mSize;
        if (mMode == 1)
        {
            if (Robot* robot = mModelSettings ? mModelSettings->GetRobot() : nullptr)
                robot->Paint(dc, origin, size);
        }
        else if (mMode == 2)
        {
            PaintNetworkPage(dc);
        }
        else if (Experiment* experiment = mModelSettings ? mModelSettings->GetExperiment() : nullptr)
        {
            experiment->Paint(dc, origin, size);
        }
    };
    // Without a driver there is no worker to wait for. mModelSettings is null then too, so pages 1
    // and 3 stay blank and page 2 shows its message.
    if (!mEvoModel)
    {
        draw();
        return true;
    }
    return mEvoModel->PaintJobObjects(draw);
}

void EvoView::PaintNetworkPage(wxDC& dc)
{
    Experiment* experiment = mModelSettings ? mModelSettings->GetExperiment() : nullptr;
    NeuralNetwork* network = experiment ? experiment->GetNeuralNetwork() : nullptr;
    if (network)
    {
        mNetworkPaintSize = network->GetPaintSize();
        wxPoint origin(0, 0);
        wxSize size = mSize;
        network->Paint(dc, origin, size);
    }
    else
    {
        mNetworkPaintSize = wxSize(0, 0);
        wxFont font = dc.GetFont();
        font.SetWeight(wxFONTWEIGHT_BOLD);
        dc.SetFont(font);
        dc.DrawText(NO_NETWORK, 10, 15);
        font.SetWeight(wxFONTWEIGHT_NORMAL);
        dc.SetFont(font);
    }
    // Each individual brings its own network: the drawing follows its size.
    const bool sized = mNetworkPaintSize.GetWidth() > 0 && mNetworkPaintSize.GetHeight() > 0;
    // This must be the same choice GetPaintSize makes for page 2. If the two differed, each paint
    // would ask for a layout, whose repaint would ask for the next, without end.
    const wxSize wanted = sized ? mNetworkPaintSize : GetClientSize();
    if (wanted != mSize && !mLayoutPending)
    {
        mLayoutPending = true;
        // Deferred until painting is over, since UpdateLayout changes mSize, which the paint in
        // progress still uses, and enters PaintJobObjects again. The flag keeps repeated paints
        // from queuing more than one call.
        CallAfter([this] {
            if (mLayoutPending)
                UpdateLayout();
        });
    }
}

void EvoView::PaintEvolutionPage(wxDC& dc)
{
    if (!mEvoModel)
        return;
    wxPoint origin(0, 0);
    wxSize size = mSize;
    mEvoModel->Paint(dc, origin, size);
    FitnessPlot plot(mEvoModel->GetFitnessHistory().GetRecords());
    // The same function gave GetPaintSize its room for the plot, so the drawing fits the bitmap.
    plot.Paint(dc, GetFitnessPlotArea());
}
