#ifndef MORAVEL_RUNRESUME_H
#define MORAVEL_RUNRESUME_H

#include <wx/string.h>

class EvoModel;
class ModelSettings;

// Continuing an interrupted or failed evolution run from the files in its
// output directory: the settings file the run saved there, its run state
// file and its last complete population file of a generation whose state is
// recorded. The partial generation the run was in when it stopped is
// evaluated again from its start, with the random numbers it had then, so
// that a continued run writes what the run would have written without the
// interruption. Used by moravel-batch --resume and the window's
// Evolution > Resume run....
class RunResume
{
public:
    enum Result
    {
        RESUME_FINISHED = -1, // the run had already evaluated all its generations
        RESUME_READY = 0,     // the next Start continues the run
        RESUME_REFUSED = 1    // the folder holds no run that can be continued
    };

    // Checks `directory`, loads the run's settings into the objects, then the
    // last usable population into the driver (EvoModel::PrepareContinuation)
    // and makes `directory` the output directory. A refusal is written as an
    // error line saying why; the current settings are then kept unless the
    // folder's settings file loaded and no population did (the line says so).
    // GUI thread (or the headless runner's), while no worker runs.
    static signed char Prepare(const wxString& directory, ModelSettings* modelSettings, EvoModel* evoModel);

    // "DIR/NNN.pop": the population file of `generation`.
    static wxString PopulationFile(const wxString& directory, unsigned short generation);
};

#endif
