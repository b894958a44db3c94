#ifndef MORAVEL_LINKPORT_H
#define MORAVEL_LINKPORT_H

#include <wx/string.h>

class CommLink;

// Points a loaded link at another port without touching the settings file:
// the device path of a serial link, or the TCP port ("PORT" or
// "HOST:PORT") of a simulator link. Lets several runs of one settings file
// on one machine each reach their own simulated arena.
//
// False, with `error` saying why, when the value does not fit the link or
// the link has no port (the in-process arena needs none).
bool SetLinkPort(CommLink* link, const wxString& value, wxString& error);

#endif
