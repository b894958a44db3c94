#ifndef MORAVEL_GTKSTARTUPFILTER_H
#define MORAVEL_GTKSTARTUPFILTER_H

// While the window manager decorates the main window for the first time,
// GTK 3 (as wxWidgets 3.2 drives it) allocates the frame's box and the
// status log's scrolled window for a moment at a height of one pixel, and
// reports each with a Gtk-CRITICAL or Gtk-WARNING line on standard error;
// wxWidgets lays the window out properly right after. Every start printed
// these lines, which hid the messages that matter.
//
// While installed, the filter drops exactly these allocation messages of
// GTK; every other message of GTK still reaches standard error. The program
// installs it for its start-up only.
class GtkStartupFilter
{
public:
    GtkStartupFilter();
    ~GtkStartupFilter();
    GtkStartupFilter(const GtkStartupFilter&) = delete;
    GtkStartupFilter& operator=(const GtkStartupFilter&) = delete;

    // Whether `message` is one of the transient allocation messages.
    static bool IsStartupAllocationMessage(const char* message);

private:
    unsigned int mHandler;
};

#endif
