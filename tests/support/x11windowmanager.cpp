// A window manager on the test display and the close request of a title
// bar, spoken to the X server directly (the X11 headers stay in this file:
// their macros clash with wx and gtest).
#include "support/windowmanager.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// Whether a window manager has announced itself on the root window.
bool WindowManagerPresent(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data);
    if (data)
        XFree(data);
    return status == Success && count == 1;
}

// Appends the viewable windows with a name below `window` (itself included).
void CollectViewable(Display* display, Window window, std::vector<std::pair<unsigned long, wxString>>& found)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name)
    {
        const wxString title = wxString::FromUTF8(name);
        XFree(name);
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
            found.emplace_back(window, title);
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
        CollectViewable(display, children[i], found);
    if (children)
        XFree(children);
}

// A connection to the test's display for the life of the object.
struct Connection
{
    Display* display = XOpenDisplay(nullptr);
    ~Connection()
    {
        if (display)
            XCloseDisplay(display);
    }
};
} // namespace

TestWindowManager::TestWindowManager()
{
    mPid = fork();
    if (mPid == 0)
    {
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0)
        {
            dup2(null, 1);
            dup2(null, 2);
        }
        execlp("openbox", "openbox", "--sm-disable", (char*)nullptr);
        _exit(127);
    }
    Connection x;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (x.display && mPid > 0 && !mRunning && std::chrono::steady_clock::now() < end)
    {
        mRunning = WindowManagerPresent(x.display);
        if (!mRunning)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TestWindowManager::~TestWindowManager()
{
    if (mPid <= 0)
        return;
    kill(mPid, SIGTERM);
    waitpid(mPid, nullptr, 0);
    // The root window's announcement goes with it; the next manager (or
    // none) starts from a clean display.
}

unsigned long FindTopLevelWindow(const wxString& title)
{
    for (const auto& window : VisibleTopLevelWindows())
        if (window.second == title)
            return window.first;
    return 0;
}

std::vector<std::pair<unsigned long, wxString>> VisibleTopLevelWindows()
{
    std::vector<std::pair<unsigned long, wxString>> found;
    Connection x;
    if (x.display)
        CollectViewable(x.display, DefaultRootWindow(x.display), found);
    return found;
}

wxRect FrameArea(unsigned long window)
{
    Connection x;
    Display* display = x.display;
    if (!display || window == 0)
        return wxRect();
    // The window manager's frame is the ancestor just below the root.
    Window frame = window;
    while (true)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, frame, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        frame = parent;
    }
    XWindowAttributes attributes;
    wxRect area;
    if (XGetWindowAttributes(display, frame, &attributes))
        area = wxRect(attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                      attributes.height + 2 * attributes.border_width);
    return area;
}

bool SendCloseRequest(unsigned long window)
{
    Connection x;
    Display* display = x.display;
    if (!display || window == 0)
        return false;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    XFlush(display);
    return sent;
}
