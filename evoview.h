#ifndef MORAVEL_EVOVIEW_H
#define MORAVEL_EVOVIEW_H

#include <atomic>

#include <wx/window.h>

class EvoModel;
class wxCommandEvent;
class wxPaintEvent;

// The window in which the user watches the evolution driver: it paints the
// driver panel and the population below it (EvoModel::Paint) through an
// off-screen buffer, and repaints when the driver posts ID_UPDATE_VIEW.
//
// Repaint requests are coalesced: the driver posts ID_UPDATE_VIEW only when
// RequestUpdate() reports that none is pending, and the view clears the flag
// when it handles the event. However fast a worker notifies, at most one
// request waits in the GUI queue.
//
// Threads: everything but RequestUpdate runs on the GUI thread. The view
// paints only what EvoModel::Paint guards against the worker (the driver
// panel and the population, see EvoModel); it never paints the network or
// the experiment that the worker installs and deletes.
class EvoView : public wxWindow
{
public:
    // `evoModel` is borrowed. The view does not register itself with the
    // driver: the owner calls EvoModel::SetView.
    EvoView(wxWindow* parent, EvoModel* evoModel);
    // Takes itself from the driver if the driver still exists and shows it.
    ~EvoView() override;

    // While false, painting draws nothing.
    void SetViewEnabled(bool enabled);
    bool GetViewEnabled() const { return mEnabled; }

    // Marks a repaint as requested; true when none was pending, so that the
    // caller posts the event. Safe from any thread.
    bool RequestUpdate();
    bool IsUpdatePending() const;

private:
    void OnUpdateView(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);

    EvoModel* mEvoModel;
    bool mEnabled;
    std::atomic<bool> mUpdatePending;

    wxDECLARE_EVENT_TABLE();
};

#endif
