#ifndef MORAVEL_TESTS_GUITEST_H
#define MORAVEL_TESTS_GUITEST_H

#include <functional>

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxWindow;

// Helpers of the GUI test executables (linked with guitest.cpp, which brings
// the main: it starts wxWidgets' GUI with the program's application class,
// runs every test with an active event loop, and turns a failing wxASSERT into
// a test failure instead of a modal dialog). They need a display: run the
// tests inside xvfb-run.

// Posts a wxEVT_MENU command event for `id` to `target`, as a user's menu
// choice does. When `target` is a frame whose menu bar has the item, a check
// item is toggled first and the event carries its new state; a disabled item
// (or an item of a disabled top-level menu) cannot be chosen: nothing is
// posted and the result is false.
bool PostMenuCommand(wxWindow* target, int id);

// Processes GUI events (native ones, queued wx events, idle time and pending
// deletions) until `done` returns true or `timeoutMs` milliseconds have
// passed. Returns whether `done` became true.
bool PumpEventsUntil(std::function<bool()> done, int timeoutMs);

// Processes GUI events for `ms` milliseconds.
void PumpEventsFor(int ms);

// Waits (pumping events) until `window` has been deleted; true when it has.
bool WaitForDestruction(wxWindow* window, int timeoutMs);

// Grabs the screen area of `window` and writes it as "<name>.png" into the
// screenshot directory of the build. Returns the file's path, empty on failure.
wxString SaveScreenshot(wxWindow* window, const wxString& name);
// The same for an area of the screen.
wxString SaveScreenArea(const wxRect& area, const wxString& name);

#endif
