#include "app/runestimate.h"

#include <cmath>

double EstimateSecondsLeft(double elapsedSeconds, unsigned int done, unsigned int total)
{
    const unsigned int left = total > done ? total - done : 0;
    return done > 0 ? elapsedSeconds / done * left : 0.0;
}

wxString FormatDuration(double seconds)
{
    if (!(seconds > 0.0))
        seconds = 0.0;
    // An estimate from a first generation that took no measurable time.
    if (seconds > 1e9)
        seconds = 1e9;
    // Short runs are the common case of the examples: tenths of a second.
    if (seconds < 59.95)
        return wxString::Format("%.1f s", seconds);
    const unsigned long long whole = (unsigned long long)std::llround(seconds);
    return wxString::Format("%llu:%02llu:%02llu", whole / 3600, (whole / 60) % 60, whole % 60);
}
