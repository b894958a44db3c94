#ifndef MORAVEL_RUNSTATE_H
#define MORAVEL_RUNSTATE_H

#include <map>
#include <vector>

#include <wx/string.h>

#include "utils/filewriter.h"

// What a run needs besides its population files to go on after an
// interruption as if it had never stopped: for every generation, the state
// of the worker's random-number generator when its evaluation began. The
// state file "evorun.state" in the run's output directory holds it as text:
//   "%Moravel run state: generation, random-number state at its start"
//   then one "G S" line per generation (two decimal numbers).
// It is rewritten (beside its name, synced, renamed) at the start of every
// generation's evaluation.
class RunState
{
public:
    static const char* const FILE_NAME;

    void Clear() { mStates.clear(); }
    // Records the state at the start of `generation`.
    void Record(unsigned short generation, unsigned long randomState) { mStates[generation] = randomState; }
    // The state recorded for `generation`; false when there is none.
    bool Find(unsigned short generation, unsigned long& randomState) const;
    // The generations with a recorded state, the latest first.
    std::vector<unsigned short> GenerationsNewestFirst() const;

    // Writes the file; on failure returns " \"path\" (reason)", else empty.
    wxString Save(const wxString& path, ReplacingFile::Durability durability = ReplacingFile::SYNC) const;
    // Reads the file; false (with `error` saying why, nothing changed) when
    // it cannot be read or holds anything but state lines.
    bool Load(const wxString& path, wxString& error);

private:
    std::map<unsigned short, unsigned long> mStates;
};

#endif
