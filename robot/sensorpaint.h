#ifndef MORAVEL_ROBOT_SENSORPAINT_H
#define MORAVEL_ROBOT_SENSORPAINT_H

#include <wx/string.h>

class wxDC;

// Drawing pieces the robots' sensor panels share.

// One grey square per value (grey level = value), side by side from (x, y).
void PaintGreySquares(wxDC& dc, const unsigned char* values, int count, int x, int y, int width, int height);

// The integer mean of `count` values; 0 for none.
int MeanValue(const unsigned char* values, int count);

// `label` at (x, y) and below it two vertical gauges for values of
// -127 ... 127, filled 25 pixels up or down from their middle for 127.
void PaintGauges(wxDC& dc, const wxString& label, int first, int second, int x, int y);

#endif
