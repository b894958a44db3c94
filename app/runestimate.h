#ifndef MORAVEL_RUNESTIMATE_H
#define MORAVEL_RUNESTIMATE_H

#include <wx/string.h>

// The time an evolution run still needs, estimated from the time its
// generations have taken so far (used by the headless progress lines and by
// the window's status bar).
//
// `done` of `total` generations have been evaluated in `elapsedSeconds`;
// the rest is expected to take as long per generation. 0 when nothing is
// done yet or nothing is left.
double EstimateSecondsLeft(double elapsedSeconds, unsigned int done, unsigned int total);

// Below a minute as seconds with tenths ("4.2 s"), else as h:mm:ss.
wxString FormatDuration(double seconds);

#endif
