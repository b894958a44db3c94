#ifndef MORAVEL_SETTINGSFILE_H
#define MORAVEL_SETTINGSFILE_H

#include <wx/string.h>

class EvoModel;
class ModelSettings;

// Result codes of SettingsFile::Load and SettingsFile::Check.
enum SettingsFileResult
{
    SETTINGS_OK = 0,
    SETTINGS_CANT_OPEN = 1, // the file cannot be opened
    SETTINGS_INVALID = 2    // the file does not hold a complete set of settings
};

// A settings file (*.iconf): the "modelsettings" element (link, robot and
// experiment) followed by the "evomodel" element (evolution parameters with
// the network factory as its child).
//
// Loading is all or nothing as far as objects go: before anything is
// installed the whole file is checked, so a file that cannot be opened, that
// ends early, whose tags do not nest, that lacks the robot, the experiment or
// the network element, or that names a type this program does not have,
// leaves every current object and value as it was. An attribute missing from
// an element that is there keeps just that value (the objects themselves see
// to that); the file's name is then reported with the number of settings kept.
//
// GUI thread only, while no worker runs.
class SettingsFile
{
public:
    // Writes the model settings, then the evolution settings. The file is
    // written beside `path` first and takes the place of an existing file
    // only once it is complete. False (with a status line naming the file)
    // when it could not be written. `quiet` leaves out the saver's progress
    // lines (for the copy a run keeps of its settings).
    static bool Save(const wxString& path, ModelSettings* modelSettings, EvoModel* evoModel, bool quiet = false);

    // Checks the file, then loads both objects from it. SETTINGS_OK, or the
    // code of the check with a status line naming the file and the reason
    // (nothing is changed then).
    static signed char Load(const wxString& path, ModelSettings* modelSettings, EvoModel* evoModel);

    // The check alone. `currentNetwork` is the element name of the current
    // network factory, which a file without a usable "factory_type" keeps.
    // On failure `reason` says what is wrong.
    static signed char Check(const wxString& path, const wxString& currentNetwork, wxString& reason);

    // The element name of the network factory of `type` ("nn-perceptron" for
    // 1 ... "nn-pic-sigm" for 5); empty for other numbers.
    static wxString NetworkElementName(long type);
};

#endif
