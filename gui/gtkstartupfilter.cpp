#include "gui/gtkstartupfilter.h"

#include <atomic>
#include <cstring>

#include <glib.h>

namespace
{
// GTK reports some of the messages through GLib's classic log handlers and
// others through its structured log writer: both are filtered while this is set.
std::atomic<bool> gFiltering{false};

void DropFromHandler(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data)
{
    if (gFiltering && GtkStartupFilter::IsStartupAllocationMessage(message))
        return;
    g_log_default_handler(domain, level, message, data);
}

GLogWriterOutput DropFromWriter(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data)
{
    if (gFiltering)
        for (gsize i = 0; i < count; ++i)
            if (std::strcmp(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0 &&
                GtkStartupFilter::IsStartupAllocationMessage((const char*)fields[i].value))
                return G_LOG_WRITER_HANDLED;
    return g_log_writer_default(level, fields, count, data);
}

// GLib accepts one writer per process; it stays and passes everything on
// once the filter is gone.
void InstallWriterOnce()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_log_set_writer_func(DropFromWriter, nullptr, nullptr);
}
} // namespace

GtkStartupFilter::GtkStartupFilter()
    : mHandler(g_log_set_handler("Gtk", (GLogLevelFlags)(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                                 DropFromHandler, nullptr))
{
    InstallWriterOnce();
    gFiltering = true;
}

GtkStartupFilter::~GtkStartupFilter()
{
    gFiltering = false;
    g_log_remove_handler("Gtk", mHandler);
}

bool GtkStartupFilter::IsStartupAllocationMessage(const char* message)
{
    if (!message)
        return false;
    static const char* const patterns[] = {
        "gtk_distribute_natural_allocation: assertion 'extra_space >= 0' failed",
        "gtk_box_gadget_distribute: assertion 'size >= 0' failed in GtkScrollbar",
        "Negative content height -1 (allocation 1, extents 1x1) while allocating gadget (node scrolledwindow, "
        "owner GtkScrolledWindow)",
    };
    for (const char* pattern : patterns)
        if (std::strcmp(message, pattern) == 0)
            return true;
    return false;
}
