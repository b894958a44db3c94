#ifndef MORAVEL_TESTS_WINDOWMANAGER_H
#define MORAVEL_TESTS_WINDOWMANAGER_H

#include <utility>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

// A window manager (openbox) on the test's X display for the life of the
// object, so that windows get title bars and the close button's request
// can be sent as a user's click sends it. Windows created before it runs
// stay undecorated: create them afterwards.
class TestWindowManager
{
public:
    TestWindowManager();
    // Stops the window manager.
    ~TestWindowManager();
    TestWindowManager(const TestWindowManager&) = delete;
    TestWindowManager& operator=(const TestWindowManager&) = delete;

    // The window manager has taken over the display.
    bool IsRunning() const { return mRunning; }

private:
    int mPid = -1;
    bool mRunning = false;
};

// The X window id of the visible top-level window titled `title`; 0 when
// there is none (GTK's invisible leader window is skipped).
unsigned long FindTopLevelWindow(const wxString& title);

// The visible top-level windows that carry a title, with their titles.
std::vector<std::pair<unsigned long, wxString>> VisibleTopLevelWindows();

// The screen area of `window` with the window manager's frame around it
// (empty when it is not on the screen).
wxRect FrameArea(unsigned long window);

// Sends the WM_DELETE_WINDOW request of the title bar's close button to
// `window`. False when it could not be sent.
bool SendCloseRequest(unsigned long window);

#endif
