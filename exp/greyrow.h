#ifndef MORAVEL_EXP_GREYROW_H
#define MORAVEL_EXP_GREYROW_H

#include <cstddef>

class wxDC;

// How the vision experiments draw pixel rows and other values: a row of
// grey rectangles (black pen), one per value, `step` pixels apart.

// A value in [0, 1] as a grey level 0 ... 255, truncated; anything outside
// is limited (NaN is black).
unsigned char GreyLevel(float value);

// Rectangles of width x height at (x + step x i, y), filled with greys[i].
void PaintGreyRow(wxDC& dc, int x, int y, const unsigned char* greys, size_t count, int width = 15,
                  int height = 20, int step = 14);
// The same for values in [0, 1] (GreyLevel of each).
void PaintGreyRow(wxDC& dc, int x, int y, const float* values, size_t count, int width = 15, int height = 20,
                  int step = 14);

// The two rows of the camera experiments at `x`, `y`: "Selected vision" with
// the selected pixel bytes, "Preprocessed vision" with the network's view of
// them (values in [0, 1]), and the legend "Black = 0%, white = 100%".
void PaintSelectedAndPreprocessed(wxDC& dc, int x, int y, const unsigned char* selected, size_t numSelected,
                                  const float* preprocessed, size_t numPreprocessed);

#endif
