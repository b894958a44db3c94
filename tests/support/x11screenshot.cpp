// Screenshots of GUI tests, read straight from the X server.
//
// A grab through wxScreenDC on GTK 3 goes through the root window's cairo
// surface, whose first snapshot is reused by later grabs: every picture after
// the first shows the window as it was then. XGetImage on the root window
// returns what the server shows now. Kept in its own file because the X11
// headers define macros (None, Status, Bool) that clash with wx and gtest.
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/window.h>

#include "support/guitest.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#ifndef MORAVEL_SCREENSHOT_DIR
#error "MORAVEL_SCREENSHOT_DIR must name the directory for screenshots"
#endif

namespace
{
// The 8-bit value of the channel selected by `mask` in `pixel`.
unsigned char Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long max = mask >> shift;
    return (unsigned char)(((pixel & mask) >> shift) * 255 / max);
}
} // namespace

// Writes the screen area of `window` as "<name>.png" into the screenshot
// directory; the file's path, empty on failure.
wxString SaveScreenshot(wxWindow* window, const wxString& name)
{
    return SaveScreenArea(window->GetScreenRect(), name);
}

wxString SaveScreenArea(const wxRect& wanted, const wxString& name)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return wxString();
    // A window as large as the screen reaches past it with its frame.
    const int screen = DefaultScreen(display);
    const wxRect area = wanted.Intersect(wxRect(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)));
    if (area.IsEmpty())
    {
        XCloseDisplay(display);
        return wxString();
    }
    XImage* shot = XGetImage(display, DefaultRootWindow(display), area.GetX(), area.GetY(),
                             (unsigned)area.GetWidth(), (unsigned)area.GetHeight(), AllPlanes, ZPixmap);
    if (!shot)
    {
        XCloseDisplay(display);
        return wxString();
    }
    wxImage image(area.GetWidth(), area.GetHeight());
    for (int y = 0; y < area.GetHeight(); ++y)
        for (int x = 0; x < area.GetWidth(); ++x)
        {
            const unsigned long pixel = XGetPixel(shot, x, y);
            image.SetRGB(x, y, Channel(pixel, shot->red_mask), Channel(pixel, shot->green_mask),
                         Channel(pixel, shot->blue_mask));
        }
    XDestroyImage(shot);
    XCloseDisplay(display);

    wxFileName::Mkdir(MORAVEL_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString path = wxString(MORAVEL_SCREENSHOT_DIR) + "/" + name + ".png";
    if (!image.SaveFile(path, wxBITMAP_TYPE_PNG))
        return wxString();
    return path;
}
