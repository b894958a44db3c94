/*
 * Shows the evolution driver in a window and folds bursts of repaint requests into one.
 * RequestUpdate raises an atomic flag, OnUpdateView lowers it and invalidates the window, and the
 * resulting paint event lets the driver draw into a buffered context.
 */
#include "evoview.h"

#include <wx/dcbuffer.h>
#include <wx/event.h>
#include <wx/font.h>

#include "evomodel.h"
#include "menuids.h"

// clang-format off
wxBEGIN_EVENT_TABLE(EvoView, wxWindow)
    EVT_MENU(ID_UPDATE_VIEW, EvoView::OnUpdateView)
    EVT_PAINT(EvoView::OnPaint)
wxEND_EVENT_TABLE()
// clang-format on

EvoView::EvoView(wxWindow* parent, EvoModel* evoModel)
    : wxWindow(parent, wxID_ANY, wxPoint(0, 0), wxDefaultSize, wxFULL_REPAINT_ON_RESIZE, "EvoView Window"),
      mEvoModel(evoModel),
      mEnabled(true),
      mUpdatePending(false)
{
    // The whole area is drawn by OnPaint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    SetForegroundColour(*wxBLUE);
}

EvoView::~EvoView()
{
    // The current driver is compared with mEvoModel before anything is dereferenced, since the
    // driver may already be deleted. The GetView test leaves a view that has replaced this one
    // registered.
    EvoModel* model = EvoModel::GetCurrentEvoModel();
    if (model && model == mEvoModel && model->GetView() == this)
        model->SetView(nullptr);
}

void EvoView::SetViewEnabled(bool enabled)
{
    mEnabled = enabled;
}

bool EvoView::RequestUpdate()
{
    // Setting and reading are one atomic step, so of two threads calling together just one gets
    // true and posts.
    return !mUpdatePending.exchange(true);
}

bool EvoView::IsUpdatePending() const
{
    return mUpdatePending.load();
}

void EvoView::OnUpdateView(wxCommandEvent&)
{
    // Cleared first: a request made from now on posts a new event.
    mUpdatePending = false;
    Refresh(false);
}

void EvoView::OnPaint(wxPaintEvent&)
{
    if (!mEnabled)
    {
        // The paint event still needs its device context.
        wxPaintDC dc(this);
        return;
    }
    wxBufferedPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetTextForeground(*wxBLACK);
    dc.SetTextBackground(*wxWHITE);
    wxFont font = GetFont();
    if (font.IsOk())
    {
        font.SetPointSize(10);
        dc.SetFont(font);
    }
    if (!mEvoModel)
        return;
    wxPoint origin(0, 0);
    wxSize size = GetClientSize();
    mEvoModel->Paint(dc, origin, size);
}
