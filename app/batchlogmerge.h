#ifndef MORAVEL_BATCHLOGMERGE_H
#define MORAVEL_BATCHLOGMERGE_H

#include <utility>
#include <vector>

#include <wx/string.h>

// Puts together the batch log of a batch whose lines ran as separate tasks
// (BatchMode::LoadBatchTask, one process per line, possibly on several
// machines sharing the folder): the log the batch mode would have written,
// with the tasks' own lines in line order, appended to the batch log as the
// batch mode appends.
class BatchLogMerge
{
public:
    struct Result
    {
        bool readable = false;  // the batch file could be read and the log written
        unsigned long lines = 0;
        unsigned long missing = 0; // lines whose task left no record
        unsigned long errors = 0;  // lines whose record holds an error ("ER") line
        unsigned long failed = 0;  // lines whose task ended with another status than 0
        // The runs the tasks started, in line order: settings file and
        // output directory.
        std::vector<std::pair<wxString, wxString>> runs;
    };

    // Writes the merged log of `batchPath` (every missing record is
    // reported on the status line and in the log).
    static Result Merge(const wxString& batchPath);
};

#endif
