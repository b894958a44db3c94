// Settings files through the real window: File > Save settings, File > Load
// settings (with the Options menus ticked to match) and File > Set data dir,
// every choice made with the window's own menu commands.
#include <memory>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "app/evomodel.h"
#include "app/modelsettings.h"
#include "comm/commlink.h"
#include "comm/commlinkfactory.h"
#include "exp/experiment.h"
#include "exp/experimentfactory.h"
#include "ga/igenoperator.h"
#include "ga/mutation.h"
#include "nn/neuralnetworkfactory.h"
#include "nn/perceptron/perceptronfactory.h"
#include "robot/robot.h"
#include "robot/robotfactory.h"
#include "support/tempdir.h"
#include "test_batch_guifixture.h"
#include "utils/xml/xmlelement.h"

namespace
{

class SettingsFileGuiTest : public BatchWindowTest
{
protected:
    // The link's settings as its element shows them.
    wxString LinkTag() const
    {
        if (!Settings()->GetCommLink())
            return wxString();
        std::unique_ptr<XMLElement> element(Settings()->GetCommLink()->SaveSelf());
        return element->GetOpenTag();
    }

    // Chooses the first link with the scripted answers of its dialogs: the
    // serial port asks for the port (cancelled: the default) and the baud
    // rate (the item `baudItem`).
    void ChooseSerialLink(int baudItem)
    {
        if (CommLinkFactory::GetNumTypes() == 0)
            return;
        mPrompt.Answer(ScriptedPrompt::CHOICE, -1).Answer(ScriptedPrompt::CHOICE, baudItem);
        Choose(ID_MENU_OPTIONS_COMMLINK_FIRST);
    }

    void ChooseRobot(const wxString& label)
    {
        const int item = ItemWithLabel(ID_MENU_OPTIONS_ROBOT, label);
        ASSERT_NE(0, item) << label;
        // A new robot starts with its first experiment, which configures
        // itself: the time-series experiment asks for its data set.
        const int robotId = RobotFactory::GetIDByIndex(item - ID_MENU_OPTIONS_ROBOT_FIRST);
        if (ExperimentFactory::GetIndexedDesc(0, robotId) == "Time Series Analysis")
            mPrompt.Answer(ScriptedPrompt::FILE, wxString());
        Choose(item);
    }

    // The one ticked item among first ... first + count - 1; 0 when not exactly one.
    int Ticked(int first, int count) const
    {
        int ticked = 0;
        int found = 0;
        for (int id = first; id < first + count; ++id)
            if (Bar()->FindItem(id) && Bar()->IsChecked(id))
            {
                ++found;
                ticked = id;
            }
        return found == 1 ? ticked : 0;
    }

    TempDir mDir;
};

TEST_F(SettingsFileGuiTest, SaveThenLoadRestoresTheChoicesAndTheirTicks)
{
    // The choices to save: the Dummy robot with its "Dummy" experiment (after
    // the time-series experiment when that is registered), the serial link at
    // the second baud rate, the perceptron with 5 bits per weight, and
    // evolution parameters other than the defaults.
    ChooseSerialLink(1);
    ChooseRobot("Dummy [no communication]");
    const int dummyExperiment = ItemWithLabel(ID_MENU_OPTIONS_EXPERIMENT, "Dummy");
    ASSERT_NE(0, dummyExperiment);
    Choose(dummyExperiment);
    Choose(ID_MENU_OPTIONS_NN_FIRST);
    mPrompt.Answer(ScriptedPrompt::NUMBER, 5);
    Choose(ID_MENU_OPTIONS_ENCODING);
    Model()->SetSeed(31337);
    Model()->SetNumGenerations(23);
    Model()->SetNumEpochs(4);
    Model()->SetLifetime(9);
    Model()->SetCycleTime(300);
    Model()->SetEvoMode(SIMULATION);
    IGenOperator** operators = new IGenOperator*[1];
    operators[0] = new Mutation(Mutation::DEFAULT_RATE);
    Model()->SetGenOperators(1, operators);

    const wxString savedLink = LinkTag();
    const int robotId = Settings()->GetRobotID();
    const DualID experimentId = Settings()->GetExperiment()->GetID();
    const wxString path = mDir.File("saved.iconf");
    mPrompt.Answer(ScriptedPrompt::FILE, path);
    Choose(ID_MENU_FILE_SAVE_SETTINGS);
    EXPECT_TRUE(LogText().Contains("Saved settings to " + path + "\n")) << LogText();
    EXPECT_EQ(mController->GetOutputDirectory(), mPrompt.lastFileDir);
    EXPECT_EQ("*.iconf", mPrompt.lastWildcard);
    ASSERT_TRUE(wxFileExists(path));

    // Everything changed again.
    ChooseSerialLink(0);
    ChooseRobot("Mirabel");
    mPrompt.Answer(ScriptedPrompt::NUMBER, 8);
    Choose(ID_MENU_OPTIONS_ENCODING);
    Model()->SetSeed(1);
    Model()->SetNumGenerations(200);
    Model()->SetNumEpochs(2);
    Model()->SetLifetime(40);
    Model()->SetCycleTime(100);
    Model()->SetEvoMode(NORMAL);
    ASSERT_NE(robotId, Settings()->GetRobotID());

    Log()->Clear();
    mPrompt.Answer(ScriptedPrompt::FILE, path);
    Choose(ID_MENU_FILE_LOAD_SETTINGS);
    EXPECT_TRUE(LogText().Contains("Loaded settings from " + path + "\n")) << LogText();
    EXPECT_EQ(PROMPT_FILE_OPEN, mPrompt.lastFileFlags & PROMPT_FILE_OPEN);

    // The objects ...
    EXPECT_EQ(savedLink, LinkTag());
    EXPECT_EQ(robotId, Settings()->GetRobotID());
    EXPECT_EQ(experimentId.mFirst, Settings()->GetExperiment()->GetID().mFirst);
    EXPECT_EQ(NN_PERCEPTRON, Model()->GetNNFactory()->GetType());
    EXPECT_EQ(5, dynamic_cast<PerceptronFactory*>(Model()->GetNNFactory())->GetWeightNumBits());
    EXPECT_EQ(31337u, Model()->GetSeed());
    EXPECT_EQ(23, Model()->GetNumGenerations());
    EXPECT_EQ(4, Model()->GetNumEpochs());
    EXPECT_EQ(9u, Model()->GetLifetime());
    EXPECT_EQ(300u, Model()->GetCycleTime());
    EXPECT_EQ(SIMULATION, Model()->GetEvoMode());
    ASSERT_EQ(1, Model()->GetNumGenOperators());
    EXPECT_EQ(MUTATION, Model()->GetGenOperator(0)->GetType());

    // ... and the ticks of every Options submenu.
    EXPECT_EQ(ID_MENU_OPTIONS_ROBOT_FIRST + (int)RobotFactory::GetIndexByID(robotId),
              Ticked(ID_MENU_OPTIONS_ROBOT_FIRST, RobotFactory::GetNumTypes()));
    if (Settings()->GetCommLink())
    {
        const int linkItem =
            ID_MENU_OPTIONS_COMMLINK_FIRST + (int)CommLinkFactory::GetIndexByID(Settings()->GetCommLink()->GetID());
        EXPECT_EQ(linkItem, Ticked(ID_MENU_OPTIONS_COMMLINK_FIRST, CommLinkFactory::GetNumTypes()));
    }
    // The experiment submenu is the loaded robot's, with the loaded experiment ticked.
    EXPECT_EQ(ExperimentFactory::GetNumTypes(robotId),
              Bar()->FindItem(ID_MENU_OPTIONS_EXPERIMENT)->GetSubMenu()->GetMenuItemCount());
    EXPECT_EQ(dummyExperiment, Ticked(ID_MENU_OPTIONS_EXPERIMENT_FIRST, ExperimentFactory::GetNumTypes(robotId)));
    EXPECT_EQ(ID_MENU_OPTIONS_NN_FIRST, Ticked(ID_MENU_OPTIONS_NN_FIRST, NeuralNetworkFactory::GetNumTypes()));
}

TEST_F(SettingsFileGuiTest, BrokenSettingsFileChangesNeitherObjectsNorTicks)
{
    ChooseRobot("Mirabel");
    Robot* robot = Settings()->GetRobot();
    const int robotTick = Ticked(ID_MENU_OPTIONS_ROBOT_FIRST, RobotFactory::GetNumTypes());
    const wxString path = mDir.File("broken.iconf");
    ASSERT_TRUE(TempDir::Write(path, " <modelsettings>  <robot-dummy sensormask=\"0\">  </robot-dummy>"));

    Log()->Clear();
    mPrompt.Answer(ScriptedPrompt::FILE, path);
    Choose(ID_MENU_FILE_LOAD_SETTINGS);
    EXPECT_TRUE(LogText().Contains("SettingsFile - Couldn't load settings from" + QuotedPath(path) + ": "))
        << LogText();
    EXPECT_FALSE(LogText().Contains("Loaded settings from")) << LogText();
    EXPECT_EQ(robot, Settings()->GetRobot());
    EXPECT_EQ(robotTick, Ticked(ID_MENU_OPTIONS_ROBOT_FIRST, RobotFactory::GetNumTypes()));

    // A cancelled dialog loads nothing.
    Log()->Clear();
    mPrompt.Answer(ScriptedPrompt::FILE, wxString());
    Choose(ID_MENU_FILE_LOAD_SETTINGS);
    EXPECT_FALSE(LogText().Contains("settings")) << LogText();
}

TEST_F(SettingsFileGuiTest, SetDataDirChangesWhereOutputGoes)
{
    const wxString before = mController->GetOutputDirectory();
    mPrompt.Answer(ScriptedPrompt::DIRECTORY, wxString());
    Choose(ID_MENU_FILE_OUTPUT_DIR);
    EXPECT_TRUE(LogText().Contains("Output directory unchanged: " + before + "\n")) << LogText();
    EXPECT_EQ(before, Settings()->GetOutputDirectory());

    mPrompt.Answer(ScriptedPrompt::DIRECTORY, mDir.Path());
    Choose(ID_MENU_FILE_OUTPUT_DIR);
    EXPECT_TRUE(LogText().Contains("Output directory set to " + mDir.Path() + "\n")) << LogText();
    EXPECT_EQ(mDir.Path(), mController->GetOutputDirectory());
    EXPECT_EQ(mDir.Path(), Settings()->GetOutputDirectory());
    const std::vector<wxString> asked = mPrompt.Asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ("directory: Select output directory: ", asked.back());
}

TEST_F(SettingsFileGuiTest, SaveAddsTheExtensionAndTheTitleNamesTheFile)
{
    EXPECT_EQ("Moravel 1.0", mController->GetTitle());
    const struct
    {
        const char* typed;
        const char* written;
    } cases[] = {{"plain", "plain.iconf"}, {"kept.iconf", "kept.iconf"}, {"other.xml", "other.xml"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        mPrompt.Answer(ScriptedPrompt::FILE, mDir.File(c.typed));
        Choose(ID_MENU_FILE_SAVE_SETTINGS);
        EXPECT_TRUE(wxFileExists(mDir.File(c.written)));
        EXPECT_TRUE(LogText().Contains("Saved settings to " + mDir.File(c.written) + "\n")) << LogText();
        EXPECT_EQ(wxString("Moravel 1.0 - ") + c.written, mController->GetTitle());
    }
    EXPECT_FALSE(wxFileExists(mDir.File("plain")));
    EXPECT_FALSE(wxFileExists(mDir.File("other.xml.iconf")));

    // The status log gets ".log", and a file that name would replace is
    // asked about first (No keeps it).
    ASSERT_TRUE(TempDir::Write(mDir.File("status.log"), "earlier"));
    mPrompt.Answer(ScriptedPrompt::FILE, mDir.File("status")).Answer(ScriptedPrompt::MESSAGE, wxNO);
    Choose(ID_MENU_OBSERVE_SAVE_LOG_AS);
    EXPECT_EQ("earlier", TempDir::Read(mDir.File("status.log")));
    mPrompt.Answer(ScriptedPrompt::FILE, mDir.File("fresh"));
    Choose(ID_MENU_OBSERVE_SAVE_LOG_AS);
    EXPECT_TRUE(wxFileExists(mDir.File("fresh.log")));
}

} // namespace
