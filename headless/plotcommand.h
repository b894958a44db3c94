#ifndef MORAVEL_PLOTCOMMAND_H
#define MORAVEL_PLOTCOMMAND_H

#include <cstdio>
#include <vector>

#include <wx/string.h>

// moravel-batch --plot: draws fitness plots of finished runs from their logs.
// One directory: its best, average and worst fitness per generation, into
// `output`, or into the directory's "fitness.svg" when `output` is empty.
// Several directories: the best fitness of each, named by the directory,
// on one set of axes in `output` (which must then be given). A run log that
// cannot be read or is malformed is reported on `err` with its file and
// line, and nothing is drawn.
//
// Returns the program's exit status: 0 drawn, 1 the picture could not be
// written, 2 a run log could not be read (or no output file for several).
int RunPlotCommand(const std::vector<wxString>& directories, const wxString& output, std::FILE* out,
                   std::FILE* err);

#endif
