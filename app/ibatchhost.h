#ifndef MORAVEL_IBATCHHOST_H
#define MORAVEL_IBATCHHOST_H

#include <wx/string.h>

// What batch mode needs from the program that runs it: the main window, or
// the headless runner. Every call comes on the thread that drives the batch
// (the GUI thread in the window).
class IBatchHost
{
public:
    virtual ~IBatchHost() = default;

    // Makes `directory` the output directory of the coming run (the
    // directory of the model settings; the window's default directory for
    // its file dialogs stays as it is).
    virtual void SetRunOutputDirectory(const wxString& directory) = 0;

    // Loads the settings file into the current objects, as File > Load
    // settings does; true when its settings were installed.
    virtual bool LoadSettingsFile(const wxString& path) = 0;

    // The pause before a run: the host calls BatchMode::StartScheduledRun
    // once `ms` milliseconds have passed, and goes on handling its events
    // meanwhile (the window stays usable; a stop request stops the batch).
    virtual void ScheduleRun(unsigned long ms) = 0;

    // Drops the scheduled start (the batch stopped or was replaced).
    virtual void CancelScheduledRun() = 0;

    // Evolution > Run. True when a run has started: its end comes back to the
    // batch through BatchMode::NotifyExperimentFinished.
    virtual bool StartEvolution() = 0;

    // Evolution > Stop.
    virtual void StopEvolution() = 0;

    // Enables or disables the Stop Batch command.
    virtual void EnableStopBatch(bool enable) = 0;

    // The batch has ended (list exhausted or stopped): the output directory
    // of later runs is the host's own again, so that a run started after the
    // batch does not write over the last experiment's files.
    virtual void RestoreOutputDirectory() = 0;
};

#endif
