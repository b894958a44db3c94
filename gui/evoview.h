#ifndef MORAVEL_EVOVIEW_H
#define MORAVEL_EVOVIEW_H

#include <atomic>

#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include "app/irunview.h"

class EvoModel;
class ModelSettings;
class wxCommandEvent;
class wxDC;
class wxMouseEvent;
class wxPaintEvent;
class wxSizeEvent;

// The window in which the user watches a run. It shows one of four pages:
// 1 the robot's sensor drawing, 2 the network of the individual under
// evaluation, 3 the experiment's drawing, 4 the evolution driver with its
// population and the plot of best, average and worst fitness per
// generation. A left click shows the next page; during a population test a
// right click in the left half of the view moves the test to the previous
// individual, in the right half to the next one. Pages are drawn through an
// off-screen bitmap; the view repaints when the driver posts ID_UPDATE_VIEW.
//
// Repaint requests are coalesced: the driver posts ID_UPDATE_VIEW only when
// RequestUpdate() reports that none is pending, and the view clears the flag
// when it handles the event. However fast a worker notifies, at most one
// request waits in the GUI queue.
//
// Threads: everything but RequestUpdate runs on the GUI thread. The robot,
// the experiment and the network the worker changes, and the network it
// deletes after every individual, are read only through
// EvoModel::PaintJobObjects, while the worker waits; the driver and the
// population guard what page 4 shows themselves. When the worker cannot be
// held in time, the view shows the page as it last drew it.
class EvoView : public wxScrolledWindow, public IRunView
{
public:
    static const unsigned char NumModes = 4;

    // `evoModel` is borrowed; the model settings are taken from it. The view
    // does not register itself with the driver: the owner calls
    // EvoModel::SetView.
    EvoView(wxWindow* parent, EvoModel* evoModel);
    // Takes itself from the driver if the driver still exists and shows it.
    ~EvoView() override;

    // While false, painting draws nothing.
    void SetViewEnabled(bool enabled);
    bool GetViewEnabled() const { return mEnabled; }

    // Marks a repaint as requested; true when none was pending, so that the
    // caller posts the event. Safe from any thread.
    bool RequestUpdate();
    // Posts ID_UPDATE_VIEW to the view unless one is still pending there.
    void RequestRepaint() override;
    bool IsUpdatePending() const;

    // The current page, 1 to NumModes, and its indicator "page/NumModes".
    unsigned char GetMode() const { return mMode; }
    const wxString& GetViewString() const { return mViewString; }
    // The size of the drawing of the current page.
    const wxSize& GetDrawingSize() const { return mSize; }
    // The size the current page needs: on page 2 the network's paint size
    // (when it has one), on page 4 at least the height of the driver and
    // population panels (and of the plot when it goes below them), else
    // the window's size.
    wxSize GetPaintSize();
    // Where page 4 draws the fitness plot: below the population panel when
    // the window leaves room for it there, else beside the panels when the
    // window is wide enough, else below in the scrolled part of the page.
    wxRect GetFitnessPlotArea() const;

    // Draws the current page through the off-screen bitmap onto `dc`
    // (after applying the scroll offset).
    void Paint(wxDC& dc);
    // Draws the page indicator and the current page directly onto `dc`,
    // with origin (0, 0) and the drawing size. False when the page's
    // objects could not be drawn because the worker could not be held.
    bool PaintPage(wxDC& dc);

private:
    void OnUpdateView(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftClick(wxMouseEvent& event);
    void OnRightClick(wxMouseEvent& event);

    // The drawing size and the scroll bars for the current page, then a repaint.
    void UpdateLayout();
    // Pages 1 to 3, whose objects belong to the running job.
    bool PaintJobPage(wxDC& dc);
    void PaintNetworkPage(wxDC& dc);
    void PaintEvolutionPage(wxDC& dc);

    EvoModel* mEvoModel;
    ModelSettings* mModelSettings;
    unsigned char mMode;
    wxString mViewString;
    wxSize mSize;
    bool mEnabled;
    std::atomic<bool> mUpdatePending;
    // The paint size of the network last seen on page 2 (0 x 0 for none).
    wxSize mNetworkPaintSize;
    // A new layout has been asked for because the network's size changed.
    bool mLayoutPending;
    // The last complete drawing and its page, shown again when the worker
    // cannot be held.
    wxBitmap mLastPage;
    unsigned char mLastPageMode;

    wxDECLARE_EVENT_TABLE();
};

#endif
