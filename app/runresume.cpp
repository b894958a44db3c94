/*
 * Decides whether a stopped run can go on and, if so, loads it into the driver. Prepare goes from
 * cheap checks to lasting changes: it tests the folder, reads the run state and looks for
 * population files before it replaces the current settings. Only then can it load populations,
 * because their genome length comes from the network factory those settings configure. It tries
 * the recorded generations from the newest down and hands the first usable one to the driver
 * together with the run state.
 */
#include "app/runresume.h"

#include <memory>
#include <vector>

#include <wx/filefn.h>

#include "app/evomodel.h"
#include "app/modelsettings.h"
#include "app/runstate.h"
#include "app/settingsfile.h"
#include "ga/population.h"
#include "nn/neuralnetworkfactory.h"
#include "utils/statusline.h"

namespace
{
// Reports the reason and returns the refusal code, so that Prepare can leave with a single return.
// The reason comes without its full stop, which is added here.
signed char Refuse(const wxString& directory, const wxString& reason)
{
    StatusLineErr("RunResume - Can't resume the run in" + QuotedPath(directory) + ": " + reason + ".",
                  RunResume::RESUME_REFUSED);
    return RunResume::RESUME_REFUSED;
}
} // namespace

wxString RunResume::PopulationFile(const wxString& directory, unsigned short generation)
{
    // Three digits are a minimum width: generation 7 gives "/007.pop", generation 1200 gives
    // "/1200.pop".
    return directory + wxString::Format("/%03d.pop", (int)generation);
}

signed char RunResume::Prepare(const wxString& directory, ModelSettings* modelSettings, EvoModel* evoModel)
{
    if (!modelSettings || !evoModel)
        return RESUME_REFUSED;
    if (evoModel->IsRunning() || evoModel->IsPaused())
        return Refuse(directory, "another run is going on");
    if (directory.empty() || !wxDirExists(directory))
        return Refuse(directory, "there is no such folder");
    const wxString settingsPath = directory + "/" + EvoModel::SETTINGS_FILE_NAME;
    if (!wxFileExists(settingsPath))
        return Refuse(directory, "it holds no settings file \"" + wxString(EvoModel::SETTINGS_FILE_NAME) +
                                     "\" (it is no run folder, or its run started before runs saved them)");
    RunState state;
    wxString error;
    if (!state.Load(directory + "/" + RunState::FILE_NAME, error))
        return Refuse(directory, "its run state file \"" + wxString(RunState::FILE_NAME) + "\" " + error);

    // Before the settings are replaced: is there a population at all?
    std::vector<unsigned short> candidates;
    // Only generations with a recorded random state qualify, since the continuation needs both.
    // The order, newest first, carries over to the loading loop below.
    for (unsigned short generation : state.GenerationsNewestFirst())
        if (wxFileExists(PopulationFile(directory, generation)))
            candidates.push_back(generation);
    if (candidates.empty())
        return Refuse(directory, "it holds no population file of a generation its run state records");

    // From here on the current settings are replaced, so later refusals no longer leave them as
    // they were.
    if (SettingsFile::Load(settingsPath, modelSettings, evoModel) != SETTINGS_OK)
        return Refuse(directory, "its settings file could not be loaded");

    // A run that saved the population after its last generation is over.
    const unsigned short genomeLength = evoModel->GetNNFactory()->GetGenomeLength();
    // Both values must be read after the load, as they belong to the run's settings and not to
    // those from before.
    const unsigned short limit = evoModel->GetNumGenerations();
    if (wxFileExists(PopulationFile(directory, limit)))
    {
        std::unique_ptr<Population> last(Population::LoadFromDisk(PopulationFile(directory, limit), genomeLength));
        // The file name alone is no proof: the population must load and carry the same number. If
        // it does not, the search below goes on with earlier generations.
        if (last && last->GetCurGeneration() == limit)
        {
            StatusLine("RunResume - The run in" + QuotedPath(directory) +
                       wxString::Format(" has already evaluated its %d generations.", (int)limit));
            return RESUME_FINISHED;
        }
    }

    // The last population that loads whole, with the generation of its name.
    for (unsigned short generation : candidates)
    {
        const wxString path = PopulationFile(directory, generation);
        std::unique_ptr<Population> population(Population::LoadFromDisk(path, genomeLength));
        // A damaged or misnamed file only moves the search to the next older one. With a limit of
        // 100, generation 100 is passed over too, as nothing would be left to evaluate.
        if (!population || population->GetCurGeneration() != generation || generation >= limit)
            continue;
        modelSettings->SetOutputDirectory(directory);
        // release() gives up ownership, so this function no longer deletes the population,
        // whatever the call returns.
        if (!evoModel->PrepareContinuation(population.release(), state))
            return Refuse(directory, "the driver cannot take its population");
        StatusLine("RunResume - Resuming the run in" + QuotedPath(directory) +
                   wxString::Format(" at generation %d from", (int)generation) + QuotedPath(path) + ".");
        return RESUME_READY;
    }
    return Refuse(directory, "none of its population files could be loaded (its settings are loaded now)");
}
