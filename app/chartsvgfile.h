#ifndef MORAVEL_CHARTSVGFILE_H
#define MORAVEL_CHARTSVGFILE_H

#include <wx/string.h>

class FitnessChart;

// Writes `chart` as an SVG picture of `width` x `height` to `path`. The file
// appears under its name only when complete (written beside it, then
// renamed), so a browser watching it never reads half a picture. Needs no
// display. False with `error` saying what failed (" \"path\" (reason)").
bool WriteChartSvg(FitnessChart& chart, const wxString& path, wxString& error, int width = 800, int height = 500);

#endif
