#ifndef MORAVEL_GUISTATUSSINK_H
#define MORAVEL_GUISTATUSSINK_H

#include "utils/statusline.h"

class wxEvtHandler;

// The status sink of the window: every status line becomes an ID_STATUS_LINE
// or ID_STATUS_LINE_ERR command event (wxEVT_MENU; text as the event string,
// error code as the event integer) queued to the target. Queuing is safe from
// any thread, and the target handles the lines on the GUI thread in the order
// they were posted.
class GuiStatusSink : public IStatusSink
{
public:
    // The target is borrowed; uninstall the sink before the target goes away.
    explicit GuiStatusSink(wxEvtHandler* target);

    void PostStatusLine(const wxString& text) override;
    void PostStatusLineErr(const wxString& text, signed char error) override;

private:
    wxEvtHandler* mTarget;
};

#endif
