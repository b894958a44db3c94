#include "app/settingsfile.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "app/evomodel.h"
#include "app/modelsettings.h"
#include "comm/commlinkfactory.h"
#include "exp/experimentfactory.h"
#include "nn/neuralnetworkfactory.h"
#include "robot/robotfactory.h"
#include "utils/statusline.h"
#include "utils/xml/xmlelement.h"
#include "utils/xml/xmlfilereader.h"
#include "utils/xml/xmlloader.h"
#include "utils/xml/xmlsaver.h"

namespace
{

// One tag of the file as the check sees it.
struct Tag
{
    bool close = false;
    wxString name;
    wxString text;
};

// Reads the tags of a settings file one ahead, without reporting anything:
// the check must stay silent, since the load that follows shows every tag.
class TagScanner
{
public:
    explicit TagScanner(XMLReader& reader) : mReader(reader) { Advance(); }

    // The next tag, or null at the end of the data.
    const Tag* Peek() const { return mHasTag ? &mTag : nullptr; }

    Tag Take()
    {
        Tag tag = mTag;
        Advance();
        return tag;
    }

    // Consumes the element whose open tag is next, with everything nested in
    // it, and checks that every close tag closes the element opened last.
    // Iterative: the nesting depth of a file is outside input.
    bool SkipElement(wxString& reason)
    {
        std::vector<wxString> open;
        open.push_back(Take().name);
        while (!open.empty())
        {
            const Tag* tag = Peek();
            if (!tag)
            {
                reason = "the file ends inside <" + open.back() + ">";
                return false;
            }
            if (tag->name.empty())
            {
                reason = "the tag " + tag->text + " has no name";
                return false;
            }
            if (!tag->close)
            {
                open.push_back(Take().name);
                continue;
            }
            if (tag->name != open.back())
            {
                reason = "</" + tag->name + "> closes <" + open.back() + ">";
                return false;
            }
            Take();
            open.pop_back();
        }
        return true;
    }

private:
    void Advance()
    {
        mHasTag = false;
        if (mReader.IsDataLeft())
            return;
        wxString text = mReader.ReadNextTag();
        if (text.empty())
            return;
        mTag.text = text;
        mTag.close = text.StartsWith("</");
        // The name runs from after "<" or "</" to the first blank or ">".
        size_t start = mTag.close ? 2 : 1;
        size_t end = start;
        while (end < text.length() && text[end] != ' ' && text[end] != '>')
            ++end;
        mTag.name = text.Mid(start, end - start);
        mHasTag = true;
    }

    XMLReader& mReader;
    Tag mTag;
    bool mHasTag = false;
};

// Expects the open tag of an element of `kind` ("robot" for "robot-dummy")
// next; describes what is there instead, calling the element `label`.
bool ExpectOpen(const TagScanner& scanner, const wxString& kind, const wxString& label, const wxString& inside,
                wxString& reason)
{
    const Tag* tag = scanner.Peek();
    if (tag && !tag->close && tag->name.StartsWith(kind + "-"))
        return true;
    if (!tag)
        reason = "the file ends before the " + label + " element";
    else if (tag->close)
        reason = "no " + label + " element in <" + inside + ">";
    else
        reason = "no " + label + " element in <" + inside + "> (found <" + tag->name + ">)";
    return false;
}

// Expects the close tag of `name` next.
bool ExpectClose(TagScanner& scanner, const wxString& name, wxString& reason)
{
    const Tag* tag = scanner.Peek();
    if (!tag)
    {
        reason = "the file ends inside <" + name + ">";
        return false;
    }
    if (!tag->close)
    {
        reason = "unexpected element <" + tag->name + "> in <" + name + ">";
        return false;
    }
    if (tag->name != name)
    {
        reason = "</" + tag->name + "> closes <" + name + ">";
        return false;
    }
    scanner.Take();
    return true;
}

// The model settings element: an optional link, the robot and an
// experiment of that robot, each of a registered type.
bool CheckModelSettings(TagScanner& scanner, wxString& reason)
{
    const wxString self = ModelSettings::GetStaticXMLType();
    const Tag* tag = scanner.Peek();
    if (!tag || tag->close || tag->name != self)
    {
        reason = tag ? "the file does not start with <" + self + ">" : "the file holds no settings";
        return false;
    }
    scanner.Take();

    // The link may be missing: a file saved without one keeps the current link.
    tag = scanner.Peek();
    if (tag && !tag->close && tag->name.StartsWith("commlink-"))
    {
        int linkId = 0;
        if (!CommLinkFactory::mEngine.GetIDByXMLName(tag->name, linkId))
        {
            reason = "<" + tag->name + "> is not a known link type";
            return false;
        }
        if (!scanner.SkipElement(reason))
            return false;
    }

    if (!ExpectOpen(scanner, "robot", "robot", self, reason))
        return false;
    const wxString robotName = scanner.Peek()->name;
    int robotId = 0;
    if (!RobotFactory::mEngine.GetIDByXMLName(robotName, robotId))
    {
        reason = "<" + robotName + "> is not a known robot type";
        return false;
    }
    if (!scanner.SkipElement(reason))
        return false;

    if (!ExpectOpen(scanner, "experiment", "experiment", self, reason))
        return false;
    const wxString experimentName = scanner.Peek()->name;
    DualID experimentId(0, 0);
    if (!ExperimentFactory::mEngine.GetIDByXMLName(experimentName, experimentId))
    {
        reason = "<" + experimentName + "> is not a known experiment type";
        return false;
    }
    if (experimentId.mSecond != robotId)
    {
        reason = "<" + experimentName + "> is not an experiment of <" + robotName + ">";
        return false;
    }
    if (!scanner.SkipElement(reason))
        return false;

    return ExpectClose(scanner, self, reason);
}

// The evolution settings element with the element of the network factory
// that its "factory_type" selects (or the current one, which a missing or
// unusable type keeps).
bool CheckEvoModel(TagScanner& scanner, const wxString& currentNetwork, wxString& reason)
{
    const wxString self = EvoModel::GetStaticXMLType();
    const Tag* tag = scanner.Peek();
    if (!tag || tag->close || tag->name != self)
    {
        reason = tag ? "<" + tag->name + "> where <" + self + "> should follow" : "the file ends before <" + self + ">";
        return false;
    }
    wxString expected = currentNetwork;
    {
        // Parsing reports a malformed tag, which the load will do as well.
        std::unique_ptr<XMLElement> element(XMLElement::Parse(tag->text));
        long type = 0;
        const bool usable = element && element->ReadLong("factory_type", type) && type >= 1 &&
                            type <= (long)NeuralNetworkFactory::GetNumTypes();
        if (usable && !SettingsFile::NetworkElementName(type).empty())
            expected = SettingsFile::NetworkElementName(type);
    }
    scanner.Take();

    if (!ExpectOpen(scanner, "nn", "network", self, reason))
        return false;
    const wxString network = scanner.Peek()->name;
    if (network != expected)
    {
        reason = "<" + network + "> does not match the network factory <" + expected + ">";
        return false;
    }
    if (!scanner.SkipElement(reason))
        return false;

    return ExpectClose(scanner, self, reason);
}

// While it exists, passes every status line on to the sink that was
// installed before and counts the reports of attributes missing from an
// element, so that the file can be named once with the number of values kept.
class MissingAttributeCounter : public IStatusSink
{
public:
    MissingAttributeCounter() : mCount(0) { mPrevious = SetStatusSink(this); }
    ~MissingAttributeCounter() override { SetStatusSink(mPrevious); }
    MissingAttributeCounter(const MissingAttributeCounter&) = delete;
    MissingAttributeCounter& operator=(const MissingAttributeCounter&) = delete;

    void PostStatusLine(const wxString& text) override
    {
        // The report of XMLElement::ReportMissing.
        if (text.StartsWith("XMLElement - Attribute \"") && text.Contains("\" missing in <"))
            ++mCount;
        if (mPrevious)
            mPrevious->PostStatusLine(text);
        else
            std::fprintf(stderr, "%s\n", (const char*)text.utf8_str());
    }
    void PostStatusLineErr(const wxString& text, signed char error) override
    {
        if (mPrevious)
            mPrevious->PostStatusLineErr(text, error);
        else
            std::fprintf(stderr, "%s\n", (const char*)FormatStatusLineErr(text, error).utf8_str());
    }

    // Lines are only counted on the thread that loads; a worker does not run
    // while settings are loaded.
    unsigned int Count() const { return mCount; }

private:
    IStatusSink* mPrevious;
    unsigned int mCount;
};

} // namespace

wxString SettingsFile::NetworkElementName(long type)
{
    switch (type)
    {
    case NN_PERCEPTRON:
        return "nn-perceptron";
    case NN_SIGMOID:
        return "nn-sigmoid";
    case NN_SPIKING:
        return "nn-spiking";
    case NN_PIC:
        return "nn-pic";
    case NN_PIC_SIGM:
        return "nn-pic-sigm";
    default:
        return wxString();
    }
}

signed char SettingsFile::Check(const wxString& path, const wxString& currentNetwork, wxString& reason)
{
    XMLFileReader reader(path);
    if (!reader.Ok())
    {
        reason = "the file cannot be opened";
        return SETTINGS_CANT_OPEN;
    }
    TagScanner scanner(reader);
    if (!CheckModelSettings(scanner, reason) || !CheckEvoModel(scanner, currentNetwork, reason))
        return SETTINGS_INVALID;
    // Whatever follows the evolution settings is not read.
    return SETTINGS_OK;
}

signed char SettingsFile::Load(const wxString& path, ModelSettings* modelSettings, EvoModel* evoModel)
{
    if (!modelSettings || !evoModel)
        return SETTINGS_INVALID;
    wxString reason;
    const wxString currentNetwork = evoModel->GetNNFactory() ? evoModel->GetNNFactory()->GetXMLName() : wxString();
    signed char code = Check(path, currentNetwork, reason);
    if (code == SETTINGS_CANT_OPEN)
    {
        StatusLine("SettingsFile - Couldn't open file" + QuotedPath(path) +
                   " for reading, the current settings are kept.");
        return code;
    }
    if (code != SETTINGS_OK)
    {
        StatusLine("SettingsFile - Couldn't load settings from" + QuotedPath(path) + ": " + reason +
                   ". The current settings are kept.");
        return code;
    }

    // The check reads the file's structure, not every value; should the
    // load still fail part way, the settings from before are put back from
    // this copy, so that a refused file never leaves half of itself behind.
    wxString backup;
    {
        wxLogNull quiet;
        backup = wxFileName::CreateTempFileName("moravel-settings");
    }
    const bool haveBackup = !backup.empty() && Save(backup, modelSettings, evoModel, true);

    MissingAttributeCounter counter;
    bool loaded = false;
    {
        XMLLoader loader(path);
        if (loader.Ok())
        {
            // The check has made sure that both elements are complete and
            // name registered types, so the model settings install the new
            // link, robot and experiment and the evolution settings follow.
            loaded = loader.Load(nullptr, modelSettings);
            loaded = loader.Load(nullptr, evoModel) && loaded;
        }
    }
    if (!loaded && haveBackup)
    {
        XMLLoader restore(backup);
        if (restore.Ok())
        {
            restore.Load(nullptr, modelSettings);
            restore.Load(nullptr, evoModel);
        }
    }
    if (!backup.empty())
    {
        wxLogNull quiet;
        wxRemoveFile(backup);
    }
    if (!loaded)
    {
        StatusLine("SettingsFile - Couldn't load settings from" + QuotedPath(path) +
                   (haveBackup ? ", the current settings are kept." : "."));
        return SETTINGS_CANT_OPEN;
    }
    if (counter.Count() > 0)
        StatusLine(wxString::Format("SettingsFile - %u setting(s) missing in", counter.Count()) + QuotedPath(path) +
                   ", their current values are kept.");
    return SETTINGS_OK;
}

bool SettingsFile::Save(const wxString& path, ModelSettings* modelSettings, EvoModel* evoModel, bool quiet)
{
    if (!modelSettings || !evoModel || path.empty())
        return false;
    // The saver writes beside the file and replaces it only when complete,
    // so a failing write cannot leave a truncated file in the place of a
    // good one.
    XMLSaver saver(path);
    saver.SetQuiet(quiet);
    saver.SaveObject(modelSettings);
    saver.SaveObject(evoModel);
    const bool ok = saver.Close();
    if (!ok)
        StatusLineErr("SettingsFile - Couldn't save settings to" + QuotedPath(path) + ".", 1);
    return ok;
}
