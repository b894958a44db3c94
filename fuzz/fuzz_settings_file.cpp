// Settings files loaded into the program's real objects. A file that the
// check refuses must leave the current settings as they were, byte for
// byte in what a save writes; a file that loads is undone by loading the
// starting settings again.
#include <memory>
#include <string>

#include "app/evomodel.h"
#include "app/modelsettings.h"
#include "app/register.h"
#include "app/settingsfile.h"
#include "support/fuzzsupport.h"

namespace
{
struct Objects
{
    Objects()
    {
        Register::RegisterAll();
        modelSettings = std::make_unique<ModelSettings>(nullptr, wxString("/nonexistent-output"));
        evoModel = std::make_unique<EvoModel>(modelSettings.get());
        evoModel->SetSeed(1);
        baseline = fuzzsupport::WriteScratch(nullptr, 0, 1);
        if (!SettingsFile::Save(baseline, modelSettings.get(), evoModel.get()))
            fuzzsupport::Fail("couldn't save the starting settings");
    }

    std::string Saved()
    {
        const wxString path = fuzzsupport::WriteScratch(nullptr, 0, 2);
        if (!SettingsFile::Save(path, modelSettings.get(), evoModel.get()))
            fuzzsupport::Fail("couldn't save the current settings");
        return fuzzsupport::ReadFile(path);
    }

    std::unique_ptr<ModelSettings> modelSettings;
    std::unique_ptr<EvoModel> evoModel;
    wxString baseline;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Init();
    static Objects objects;
    const std::string before = objects.Saved();
    const wxString path = fuzzsupport::WriteScratch(data, size);
    const signed char code = SettingsFile::Load(path, objects.modelSettings.get(), objects.evoModel.get());
    if (code != SETTINGS_OK)
    {
        if (objects.Saved() != before)
            fuzzsupport::Fail("a refused settings file changed the current settings");
        return 0;
    }
    if (SettingsFile::Load(objects.baseline, objects.modelSettings.get(), objects.evoModel.get()) != SETTINGS_OK)
        fuzzsupport::Fail("the starting settings no longer load");
    return 0;
}
