#include "gui/guistatussink.h"

#include <wx/event.h>

#include "app/menuids.h"

GuiStatusSink::GuiStatusSink(wxEvtHandler* target) : mTarget(target) {}

void GuiStatusSink::PostStatusLine(const wxString& text)
{
    wxCommandEvent* event = new wxCommandEvent(wxEVT_MENU, ID_STATUS_LINE);
    // A deep copy: the event crosses threads and must not share string data.
    event->SetString(text.Clone());
    wxQueueEvent(mTarget, event);
}

void GuiStatusSink::PostStatusLineErr(const wxString& text, signed char error)
{
    wxCommandEvent* event = new wxCommandEvent(wxEVT_MENU, ID_STATUS_LINE_ERR);
    event->SetString(text.Clone());
    event->SetInt(error);
    wxQueueEvent(mTarget, event);
}
