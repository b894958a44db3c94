#ifndef MORAVEL_ARENA_VIEWER_ARENAVIEWER_H
#define MORAVEL_ARENA_VIEWER_ARENAVIEWER_H

#include <atomic>
#include <functional>
#include <string>

class SnapshotFeed;
class World;

// moravel-arena --view: the window toolkit for the program. The GUI runs on
// the main thread (GTK wants it there); the arena's serving loop runs on a
// worker thread meanwhile and hands snapshots over through the feed.
namespace ArenaViewer
{
// Starts the toolkit on the display. Codes: 0 started, 1 no display can be
// opened (`error` says so and what to do). Call it before anything else
// starts, so that a missing display is reported at once.
signed char OpenDisplay(const char* programName, std::string& error);

// Shows `world` with the feed's snapshots and runs `serve` on a worker
// thread until both have ended: the window closes when `stop` is set (by a
// signal or when `serve` returns), and closing the window sets `stop`.
// Returns what `serve` returned.
signed char Run(const World& world, const std::string& title, SnapshotFeed& feed, std::atomic<bool>& stop,
                const std::function<signed char()>& serve);

// Shuts the toolkit down after Run.
void CloseDisplay();
} // namespace ArenaViewer

#endif
