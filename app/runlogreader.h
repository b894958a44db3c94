#ifndef MORAVEL_RUNLOGREADER_H
#define MORAVEL_RUNLOGREADER_H

#include <vector>

#include <wx/string.h>

#include "app/fitnesshistory.h"

// Reads back the fitness per generation of a finished (or running) evolution
// from its output directory, for plots drawn after the fact.
//
// The best and average fitness come from "evorun.log": its last block that
// logged a generation (a directory used again appends a block per run; a
// resumed run continues its block). Comment lines ("%..."), the header line
// and empty lines are skipped; every other line must be
// "GENERATION AVERAGE BEST" followed by the "%" time comment, with the
// generations in order. The worst fitness is the lowest one in that
// generation's "generationN.log" (a later line of the same individual
// replaces an earlier one, as after a resumption); without that file the
// worst curve has a gap there.
//
// False, with `error` naming the file and the line, when a file cannot be
// read or a line is not what the program writes, or when no generation was
// logged; then `records` is empty.
bool ReadRunLog(const wxString& directory, std::vector<FitnessRecord>& records, wxString& error);

// `value` as the logs record it (three decimals), so that a plot drawn while
// a run goes and one redrawn from its logs show the same points.
float AsLogged(float value);

#endif
