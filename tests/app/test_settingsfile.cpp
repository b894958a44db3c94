/*
 * Saves the settings of a model and its evolution driver to a file, loads them back and checks
 * that a load either takes over everything or changes nothing. The fixture offers two experiments
 * with different values: a file is written from the Mirabel one, then the Dummy one becomes
 * current, so any value that slips through from a refused file shows up. Files are broken by
 * cutting or replacing text in a good one. A snapshot of object pointers and saved text is taken
 * before a load and compared after it, and the captured status messages must give the file and the
 * reason.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>

#include "app/evomodel.h"
#include "app/modelsettings.h"
#include "app/register.h"
#include "app/settingsfile.h"
#include "comm/commlink.h"
#include "exp/dummyexperiment.h"
#include "exp/experimentfactory.h"
#include "exp/mirabelexperiment.h"
#include "ga/crossover.h"
#include "ga/genome.h"
#include "ga/igenoperator.h"
#include "ga/mutation.h"
#include "ga/population.h"
#include "nn/perceptron/perceptronfactory.h"
#include "robot/robot.h"
#include "robot/robotfactory.h"
#include "support/batchhelpers.h"
#include "support/capturestatus.h"
#include "support/fulldisk.h"
#include "support/tempdir.h"

namespace
{

// The search goes on behind the inserted text, so `to` may contain `from`: replacing
// "</modelsettings>" with an extra element followed by "</modelsettings>" ends after one step.
// `from` must not be empty, because an empty string is found at every position.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

// `text` without the element that starts with `open` and ends with `close`.
std::string Cut(const std::string& text, const std::string& open, const std::string& close)
{
    // The first match of each is taken, so `close` has to follow `open`. `open` is given without
    // its ">" so that a tag with attributes is found too.
    size_t begin = text.find(open);
    size_t end = text.find(close);
    if (begin == std::string::npos || end == std::string::npos)
        return text;
    return text.substr(0, begin) + text.substr(end + close.size());
}

// The real model settings and evolution driver, with the settings of an
// experiment that differs from the defaults in every saved value.
class SettingsFileTest : public ::testing::Test
{
protected:
    // The registration comes first because the robots and experiments are later created through
    // factories by their IDs. The evolution driver is built on the settings object and therefore
    // comes last.
    void SetUp() override
    {
        Register::RegisterAll();
        mSettings = std::make_unique<ModelSettings>(nullptr, mDir.Path());
        mEvo = std::make_unique<EvoModel>(mSettings.get());
    }
    void TearDown() override
    {
        // The driver was given a plain pointer to the settings, so it goes first.
        mEvo.reset();
        mSettings.reset();
    }

    // Mirabel with its experiment; seed 4242, 17 generations, 3 epochs of
    // 12 s at 250 ms, simulation, mutation only, 5 bits per weight.
    void ChooseMirabelExperiment()
    {
        // The robot is built on the link the settings hold at this moment. A failed ASSERT leaves
        // only this helper and not the calling test.
        Robot* robot = RobotFactory::Create(ROBOT_ID_MIRABEL, mSettings->GetCommLink());
        ASSERT_NE(nullptr, robot);
        robot->Initialize();
        mSettings->SetRobot(robot);
        MirabelExperiment* experiment =
            dynamic_cast<MirabelExperiment*>(ExperimentFactory::Create(EXPERIMENT_ID_MIRABEL, ROBOT_ID_MIRABEL));
        ASSERT_NE(nullptr, experiment);
        // The motor scale is a value of the experiment itself, so the round trip also covers what
        // an experiment saves on its own.
        experiment->SetMotorScale(77);
        mSettings->SetExperiment(experiment);
        mEvo->SetSeed(4242);
        mEvo->SetNumGenerations(17);
        mEvo->SetNumEpochs(3);
        mEvo->SetLifetime(12);
        mEvo->SetCycleTime(250);
        mEvo->SetEvoMode(SIMULATION);
        // The array and its operators are handed over to the driver; nothing in the tests deletes
        // them.
        IGenOperator** operators = new IGenOperator*[1];
        operators[0] = new Mutation(Mutation::DEFAULT_RATE);
        mEvo->SetGenOperators(1, operators);
        Perceptron()->SetWeightNumBits(5);
        // The number of bits per weight changes the genome length. The driver has to be told after
        // the change so that its population fits the network again.
        mEvo->OnGenomeLengthChanged();
    }

    // The Dummy robot and experiment with other values everywhere.
    void ChooseDummyExperiment()
    {
        Robot* robot = RobotFactory::Create(ROBOT_ID_DUMMY, mSettings->GetCommLink());
        ASSERT_NE(nullptr, robot);
        robot->Initialize();
        mSettings->SetRobot(robot);
        mSettings->SetExperiment(ExperimentFactory::Create(EXPERIMENT_ID_DUMMY, ROBOT_ID_DUMMY));
        mEvo->SetSeed(99);
        mEvo->SetNumGenerations(55);
        mEvo->SetNumEpochs(1);
        mEvo->SetLifetime(40);
        mEvo->SetCycleTime(100);
        mEvo->SetEvoMode(NORMAL);
        // Two operators here against one in the Mirabel settings, so a load has to change the size
        // of the list and not just its content.
        IGenOperator** operators = new IGenOperator*[2];
        operators[0] = new Crossover(Crossover::DEFAULT_RATE);
        operators[1] = new Mutation(Mutation::DEFAULT_RATE);
        mEvo->SetGenOperators(2, operators);
        Perceptron()->SetWeightNumBits(8);
        mEvo->OnGenomeLengthChanged();
    }

    // Gives null when the current factory is not a PerceptronFactory. The two helpers above use
    // the result unchecked, so such a factory must be set when they are called.
    PerceptronFactory* Perceptron() { return dynamic_cast<PerceptronFactory*>(mEvo->GetNNFactory()); }

    // The settings as a file would hold them now.
    std::string CurrentText()
    {
        // Each call overwrites the same file in the test's directory, so a check of the directory
        // listing has to come before the first call. EXPECT is used below because ASSERT cannot
        // stand in a function that returns a value.
        const wxString path = mDir.File("current.iconf");
        EXPECT_TRUE(SettingsFile::Save(path, mSettings.get(), mEvo.get()));
        return TempDir::Read(path);
    }

    // Everything a failed load must leave alone: the objects themselves and
    // every value the settings file holds.
    struct State
    {
        // The pointers are only compared and not owned. They reveal a load that replaced an object
        // by an equal one, which the text alone would not show.
        Robot* robot;
        Experiment* experiment;
        CommLink* link;
        NeuralNetworkFactory* factory;
        std::string text;
    };
    State Current()
    {
        return State{mSettings->GetRobot(), mSettings->GetExperiment(), mSettings->GetCommLink(), mEvo->GetNNFactory(),
                     CurrentText()};
    }
    // Comparing the text means saving again, so every value that the file format holds is covered
    // without a list of them here.
    void ExpectUnchanged(const State& before)
    {
        EXPECT_EQ(before.robot, mSettings->GetRobot());
        EXPECT_EQ(before.experiment, mSettings->GetExperiment());
        EXPECT_EQ(before.link, mSettings->GetCommLink());
        EXPECT_EQ(before.factory, mEvo->GetNNFactory());
        EXPECT_EQ(before.text, CurrentText());
    }

    // A file saved from the Mirabel experiment; the current settings are
    // then the Dummy ones.
    std::string GoodText()
    {
        // The order matters: the text has to be taken before the Dummy settings replace the
        // Mirabel ones. Afterwards the file says seed 4242 and the model says 99.
        ChooseMirabelExperiment();
        std::string text = CurrentText();
        ChooseDummyExperiment();
        return text;
    }

    CaptureStatus mStatus;
    TempDir mDir;
    std::unique_ptr<ModelSettings> mSettings;
    std::unique_ptr<EvoModel> mEvo;
};

TEST_F(SettingsFileTest, SaveThenLoadRestoresEveryChoice)
{
    ChooseMirabelExperiment();
    const wxString path = mDir.File("mirabel.iconf");
    ASSERT_TRUE(SettingsFile::Save(path, mSettings.get(), mEvo.get()));
    const std::string saved = TempDir::Read(path);
    // Only the saved file may be left, so a helper file used while saving must be gone.
    EXPECT_EQ(std::set<std::string>{"mirabel.iconf"}, batchtest::Listing(mDir.Path()));
    // The settings may have no link. An empty name then stands for "none", both here and after the
    // load.
    const wxString linkName = mSettings->GetCommLink() ? mSettings->GetCommLink()->GetXMLName() : wxString();

    // All values are changed first, so the expected ones below can come only from the file.
    ChooseDummyExperiment();
    // Messages from choosing the experiments are dropped; what is checked later comes from the
    // load alone.
    mStatus.Clear();
    ASSERT_EQ(SETTINGS_OK, SettingsFile::Load(path, mSettings.get(), mEvo.get())) << mStatus.Dump();

    EXPECT_EQ(linkName, mSettings->GetCommLink() ? mSettings->GetCommLink()->GetXMLName() : wxString());
    EXPECT_EQ(ROBOT_ID_MIRABEL, mSettings->GetRobotID());
    ASSERT_NE(nullptr, mSettings->GetExperiment());
    EXPECT_EQ(EXPERIMENT_ID_MIRABEL, mSettings->GetExperiment()->GetID().mFirst);
    MirabelExperiment* experiment = dynamic_cast<MirabelExperiment*>(mSettings->GetExperiment());
    ASSERT_NE(nullptr, experiment);
    EXPECT_EQ(77, experiment->GetMotorScale());
    EXPECT_EQ(4242u, mEvo->GetSeed());
    EXPECT_EQ(17, mEvo->GetNumGenerations());
    EXPECT_EQ(3, mEvo->GetNumEpochs());
    EXPECT_EQ(12u, mEvo->GetLifetime());
    EXPECT_EQ(250u, mEvo->GetCycleTime());
    EXPECT_EQ(SIMULATION, mEvo->GetEvoMode());
    ASSERT_EQ(1, mEvo->GetNumGenOperators());
    EXPECT_EQ(MUTATION, mEvo->GetGenOperator(0)->GetType());
    ASSERT_NE(nullptr, Perceptron());
    EXPECT_EQ(5, Perceptron()->GetWeightNumBits());
    // The population follows the loaded genome length.
    EXPECT_EQ(Perceptron()->GetGenomeLength(), mEvo->GetPopulation()->GetIndividual(0)->GetGenome()->GetLength());
    // A complete file must not cause any message, not even the one about missing settings.
    EXPECT_FALSE(mStatus.Contains("SettingsFile - ")) << mStatus.Dump();

    // Nothing was lost or added on the way.
    EXPECT_EQ(saved, CurrentText());
}

TEST_F(SettingsFileTest, TheEmbeddedSigmoidNetworkIsSavedAndLoadedByItsNumber)
{
    ChooseMirabelExperiment();
    mEvo->SetNNFactoryByType(NN_PIC_SIGM);
    const wxString path = mDir.File("picsigm.iconf");
    ASSERT_TRUE(SettingsFile::Save(path, mSettings.get(), mEvo.get()));
    const std::string saved = TempDir::Read(path);
    // The type is stored as a number, so files that exist already depend on it staying 5.
    EXPECT_NE(std::string::npos, saved.find("factory_type=\"5\"")) << saved;
    EXPECT_NE(std::string::npos, saved.find("<nn-pic-sigm>")) << saved;

    // Going back to the perceptron makes sure that the sigmoid type found after the load was read
    // from the file.
    mEvo->SetNNFactoryByType(NN_PERCEPTRON, true);
    ChooseDummyExperiment();
    mStatus.Clear();
    ASSERT_EQ(SETTINGS_OK, SettingsFile::Load(path, mSettings.get(), mEvo.get())) << mStatus.Dump();
    EXPECT_EQ(NN_PIC_SIGM, mEvo->GetNNFactory()->GetType());
    EXPECT_EQ(72, mEvo->GetPopulation()->GetIndividual(0)->GetGenome()->GetLength());
    EXPECT_EQ(saved, CurrentText());
}

TEST_F(SettingsFileTest, FileThatCannotBeOpenedChangesNothing)
{
    // Called only for its effect of leaving the Dummy settings in place; the text is not needed.
    GoodText();
    const State before = Current();
    const wxString missing = mDir.File("nowhere.iconf");
    // One path does not exist, the other exists but is a directory. Both must count as a file that
    // cannot be opened.
    for (const wxString& path : {missing, mDir.Path()})
    {
        mStatus.Clear();
        EXPECT_EQ(SETTINGS_CANT_OPEN, SettingsFile::Load(path, mSettings.get(), mEvo.get()));
        EXPECT_TRUE(mStatus.Has("SettingsFile - Couldn't open file" + QuotedPath(path) +
                                " for reading, the current settings are kept."))
            << mStatus.Dump();
        ExpectUnchanged(before);
    }
}

TEST_F(SettingsFileTest, EveryTruncationOfAGoodFileIsRefusedWithoutChange)
{
    const std::string good = GoodText();
    const State before = Current();
    const wxString path = mDir.File("cut.iconf");
    // With an empty or tiny text the loop below would prove next to nothing.
    ASSERT_GT(good.size(), 100u);
    // The lengths run from 0, an empty file, to one byte less than the whole, so the loss of the
    // very last byte must be noticed too.
    for (size_t length = 0; length < good.size(); ++length)
    {
        ASSERT_TRUE(TempDir::Write(path, good.substr(0, length)));
        mStatus.Clear();
        ASSERT_EQ(SETTINGS_INVALID, SettingsFile::Load(path, mSettings.get(), mEvo.get())) << "cut at " << length;
        ASSERT_TRUE(mStatus.Contains("SettingsFile - Couldn't load settings from" + QuotedPath(path) + ": "))
            << mStatus.Dump();
        // The pointers are compared after each cut, which tells at which length an object was
        // replaced. The full comparison saves a file and runs once after the loop, where a value
        // changed by any of the cuts would still show.
        ASSERT_EQ(before.robot, mSettings->GetRobot()) << "cut at " << length;
        ASSERT_EQ(before.experiment, mSettings->GetExperiment()) << "cut at " << length;
    }
    ExpectUnchanged(before);

    // The whole file loads.
    ASSERT_TRUE(TempDir::Write(path, good));
    EXPECT_EQ(SETTINGS_OK, SettingsFile::Load(path, mSettings.get(), mEvo.get()));
    EXPECT_EQ(ROBOT_ID_MIRABEL, mSettings->GetRobotID());
}

struct BrokenFile
{
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    std::string (*change)(const std::string& good);
    // The reason stands without the path before it and the full stop after it; the test adds both.
    const char* reason;
};

// Replace and Cut return the text unchanged when they find nothing. Such a file would load, and
// the case would fail instead of passing without having tested anything.
const BrokenFile BROKEN_FILES[] = {
    {"unknown robot", [](const std::string& t) { return Replace(t, "robot-mirabel", "robot-rocket"); },
     "<robot-rocket> is not a known robot type"},
    {"unknown experiment", [](const std::string& t) { return Replace(t, "experiment-mirabel", "experiment-nothing"); },
     "<experiment-nothing> is not a known experiment type"},
    {"experiment of another robot",
     [](const std::string& t) { return Replace(t, "experiment-mirabel", "experiment-dummy"); },
     "<experiment-dummy> is not an experiment of <robot-mirabel>"},
    {"no robot", [](const std::string& t) { return Cut(t, "<robot-mirabel", "</robot-mirabel>"); },
     "no robot element in <modelsettings> (found <experiment-mirabel>)"},
    {"no experiment", [](const std::string& t) { return Cut(t, "<experiment-mirabel", "</experiment-mirabel>"); },
     "no experiment element in <modelsettings>"},
    {"no network", [](const std::string& t) { return Cut(t, "<nn-perceptron", "</nn-perceptron>"); },
     "no network element in <evomodel>"},
    {"no evolution settings", [](const std::string& t) { return Cut(t, "<evomodel", "</evomodel>"); },
     "the file ends before <evomodel>"},
    {"network of another type", [](const std::string& t) { return Replace(t, "nn-perceptron", "nn-sigmoid"); },
     "<nn-sigmoid> does not match the network factory <nn-perceptron>"},
    {"close tag of another element",
     [](const std::string& t) { return Replace(t, "</experiment-mirabel>", "</robot-mirabel>"); },
     "</robot-mirabel> closes <experiment-mirabel>"},
    {"one element too many",
     [](const std::string& t) { return Replace(t, "</modelsettings>", "<robot-dummy></robot-dummy></modelsettings>"); },
     "unexpected element <robot-dummy> in <modelsettings>"},
    {"evolution settings first",
     [](const std::string& t) {
         // The file is split where the evolution settings begin and the halves change places, so
         // both elements stay complete and only their order is wrong.
         size_t split = t.find("<evomodel");
         return t.substr(split) + t.substr(0, split);
     },
     "the file does not start with <modelsettings>"},
    {"empty", [](const std::string&) { return std::string(); }, "the file holds no settings"},
    {"not a settings file", [](const std::string&) { return std::string("Moravel\nsettings\n"); },
     "the file holds no settings"},
    {"deeply nested robot",
     [](const std::string& t) {
         std::string deep;
         // None of the 100000 elements is closed, so the closing robot tag meets an open <a>. A
         // reader that calls itself for each level would go just as deep, and this must end in a
         // message and not in a stack overflow.
         for (int i = 0; i < 100000; ++i)
             deep += "<a>";
         return Replace(t, "</robot-mirabel>", deep + "</robot-mirabel>");
     },
     "</robot-mirabel> closes <a>"},
};

class BrokenSettingsFile : public SettingsFileTest, public ::testing::WithParamInterface<BrokenFile>
{
};

TEST_P(BrokenSettingsFile, IsRefusedWithItsReasonAndChangesNothing)
{
    // The snapshot has to follow this call, since GoodText() itself changes the current settings.
    const std::string good = GoodText();
    const State before = Current();
    const wxString path = mDir.File("broken.iconf");
    ASSERT_TRUE(TempDir::Write(path, GetParam().change(good)));
    mStatus.Clear();
    EXPECT_EQ(SETTINGS_INVALID, SettingsFile::Load(path, mSettings.get(), mEvo.get()));
    EXPECT_TRUE(mStatus.Has("SettingsFile - Couldn't load settings from" + QuotedPath(path) + ": " +
                            GetParam().reason + ". The current settings are kept."))
        << mStatus.Dump();
    ExpectUnchanged(before);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenSettingsFile, ::testing::ValuesIn(BROKEN_FILES),
                         [](const ::testing::TestParamInfo<BrokenFile>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "unknown robot" becomes "unknown_robot".
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum((unsigned char)c))
                                     c = '_';
                             return name;
                         });

TEST_F(SettingsFileTest, MissingAttributesKeepTheirValuesAndAreCountedWithTheFileName)
{
    std::string text = GoodText();
    // The blank before the attribute goes with it, so the tag stays well formed. The values must
    // match those set in ChooseMirabelExperiment(), otherwise nothing is removed and the count
    // below is not 2.
    text = Replace(text, " seed=\"4242\"", "");
    text = Replace(text, " num_generations=\"17\"", "");
    const wxString path = mDir.File("partial.iconf");
    ASSERT_TRUE(TempDir::Write(path, text));
    mStatus.Clear();
    ASSERT_EQ(SETTINGS_OK, SettingsFile::Load(path, mSettings.get(), mEvo.get())) << mStatus.Dump();

    // The two missing values stay as they were (the Dummy settings) ...
    EXPECT_EQ(99u, mEvo->GetSeed());
    EXPECT_EQ(55, mEvo->GetNumGenerations());
    // ... and everything else is loaded.
    EXPECT_EQ(ROBOT_ID_MIRABEL, mSettings->GetRobotID());
    // The Dummy settings have 1 epoch and 100 ms, so 3 and 250 prove that the load went on after
    // the missing attributes.
    EXPECT_EQ(3, mEvo->GetNumEpochs());
    EXPECT_EQ(250u, mEvo->GetCycleTime());
    EXPECT_TRUE(mStatus.Has("SettingsFile - 2 setting(s) missing in" + QuotedPath(path) +
                            ", their current values are kept."))
        << mStatus.Dump();
}

TEST_F(SettingsFileTest, FailedSaveReportsAndLeavesAnExistingFileWhole)
{
    // The directory does not exist, so the file cannot even be created.
    const wxString nowhere = mDir.File("no/such/dir/a.iconf");
    EXPECT_FALSE(SettingsFile::Save(nowhere, mSettings.get(), mEvo.get()));
    EXPECT_TRUE(mStatus.Has("SettingsFile - Couldn't save settings to" + QuotedPath(nowhere) + ". Error code: 1"))
        << mStatus.Dump();

    // A write that fails half-way must not replace a good file: the file is
    // written beside it first, and the disk is full.
    FullDisk disk;
    // GoodText() saves in the test's own directory and not on the small disk. It also leaves the
    // Dummy settings current, so a save that did go through would change the text of the file.
    const std::string good = GoodText();
    const wxString path = disk.File("keep.iconf");
    ASSERT_TRUE(TempDir::Write(path, good));
    // The disk is filled only after the good file is on it; the other way round there would be no
    // room for that file.
    ASSERT_TRUE(disk.LeaveFree(0));
    mStatus.Clear();
    EXPECT_FALSE(SettingsFile::Save(path, mSettings.get(), mEvo.get()));
    EXPECT_TRUE(mStatus.Contains("No space left on device")) << mStatus.Dump();
    EXPECT_EQ(good, TempDir::Read(path));
    // Besides the good file only the files that fill the disk may remain, so the half-written one
    // must have been removed.
    for (const std::string& name : batchtest::Listing(disk.Path()))
        EXPECT_TRUE(name == "keep.iconf" || FullDisk::IsFiller(name)) << name;
}

} // namespace
