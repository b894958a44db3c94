/*
 * Checks the registries of links, robots and experiments, and the ModelSettings object that picks
 * its current objects from them. The registry tests walk expected tables in order and skip rows
 * whose class has no description, so an index is always counted over registered classes. The
 * settings tests start from the first registered entries, then replace, log, save and load them,
 * and compare object pointers to see what was kept and what was exchanged. Registration has to
 * come before any factory call or any ModelSettings, so both fixtures do it in SetUp.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/event.h>

#include "app/modelsettings.h"
#include "app/register.h"
#include "comm/commlinkfactory.h"
#include "comm/serialport.h"
#include "exp/dummyexperiment.h"
#include "exp/experimentfactory.h"
#include "exp/mirabelexperiment.h"
#include "robot/dummy.h"
#include "robot/mirabel.h"
#include "robot/robotfactory.h"
#include "support/capturestatus.h"
#include "support/scriptedlink.h"
#include "support/scriptedprompt.h"
#include "support/tempdir.h"
#include "utils/xml/xmlloader.h"
#include "utils/xml/xmlsaver.h"

namespace
{
// Occurrences of `part` in `text`.
int Count(const std::string& text, const std::string& part)
{
    // Matches don't overlap, since the search resumes behind the last one: "aa" in "aaa" counts
    // once, found at 0 and then sought from 2. The part must not be empty, or the search would
    // resume at the same place forever.
    int n = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + part.size()))
        ++n;
    return n;
}

// The registries as the whole system fills them, in registration order.
// Classes that are not part of the program yet are simply not registered;
// those that are must sit in the places of this table.
struct Row
{
    // The id and the XML name are two keys to the same class; the tests create robots and links by
    // name and compare the id they report.
    int id;
    const char* desc;
    const char* xmlName;
};
const Row LINKS[] = {
    {FourCC("Seri"), "Serial Port", "commlink-serialport"},
    {FourCC("BluT"), "Bluetooth", "commlink-bluetooth"},
    {FourCC("Webo"), "Webots", "commlink-webots"},
    {FourCC("TcpI"), "TCP/IP", "commlink-tcpip"},
    // After every robot link, so that their indices never move.
    {FourCC("SimA"), "Simulated arena", "commlink-simarena"},
};
const Row ROBOTS[] = {
    {FourCC("Khep"), "Khepera", "robot-khepera"},
    {FourCC("Koal"), "Koala", "robot-koala"},
    {FourCC("Dumm"), "Dummy [no communication]", "robot-dummy"},
    {FourCC("Sky2"), "Skyla II", "robot-skla2"},
    {FourCC("Gldr"), "Glidra", "robot-glidra"},
    {FourCC("Mrbl"), "Mirabel", "robot-mirabel"},
};
// An experiment is identified by its code and its robot's id together, the pair that DualID holds.
// The description alone doesn't do: "Default" stands for both the Mirabel and the Koala
// experiment.
struct ExperimentRow
{
    int code;
    int robot;
    const char* desc;
    const char* xmlName;
};
// Only the order among rows of the same robot matters, because sub-indices are counted per robot.
// "experiment-mirabel" is the ninth row but has sub-index 0, being the first one for its robot.
const ExperimentRow EXPERIMENTS[] = {
    {FourCC("KhEx"), FourCC("Khep"), "Infrared Braitenberg", "experiment-khepera"},
    {FourCC("KVEx"), FourCC("Khep"), "Vision-based navigation with Khepera", "experiment-kheperavision"},
    {FourCC("KVHE"), FourCC("Khep"), "Vision-based object distinction with hebbian learning",
     "experiment-kheperavisionhebb"},
    {FourCC("KVPE"), FourCC("Khep"), "Vision-based navigation with Khepera and PIC-NN", "experiment-kheperavisionpic"},
    {FourCC("KEgE"), FourCC("Khep"), "Vision-based egomotion estimation with Khepera", "experiment-kheperaegomotion"},
    {FourCC("KOAE"), FourCC("Khep"), "Vision-based avoidance of a moving obstacle", "experiment-kheperaobstacleavoid"},
    {FourCC("Sky2"), FourCC("Sky2"), "Vision-based navigation with SkylaII", "experiment-skyla2"},
    {FourCC("GlEx"), FourCC("Gldr"), "Vision-based navigation with Glidra", "experiment-glidra"},
    {FourCC("MiEx"), FourCC("Mrbl"), "Default", "experiment-mirabel"},
    {FourCC("TmSe"), FourCC("Dumm"), "Time Series Analysis", "experiment-timeseriesexperiment"},
    {FourCC("DuEx"), FourCC("Dumm"), "Dummy", "experiment-dummy"},
    {FourCC("KoEx"), FourCC("Koal"), "Default", "experiment-koala"},
};

// An empty description is the sign of an unregistered pair. GetIndexByID can't serve for this, as
// it gives 0 both for an unknown pair and for a robot's first experiment.
bool ExperimentPresent(int code, int robot)
{
    return !ExperimentFactory::GetDesc(code, robot).IsEmpty();
}

class RegistryTest : public ::testing::Test
{
protected:
    // Runs before every test on registries that outlive the fixture, so it relies on repeated
    // registration adding nothing, which RegisteringAgainAddsNothing checks.
    void SetUp() override { Register::RegisterAll(); }
};
}

// The table tests skip a class without a description, so one that dropped out of registration
// would go unnoticed there. These four must be present.
TEST_F(RegistryTest, TheClassesOfTheProgramAreRegistered)
{
    EXPECT_EQ("Dummy [no communication]", RobotFactory::GetDesc(ROBOT_ID_DUMMY));
    EXPECT_EQ("Mirabel", RobotFactory::GetDesc(ROBOT_ID_MIRABEL));
    EXPECT_EQ("Dummy", ExperimentFactory::GetDesc(EXPERIMENT_ID_DUMMY, ROBOT_ID_DUMMY));
    EXPECT_EQ("Default", ExperimentFactory::GetDesc(EXPERIMENT_ID_MIRABEL, ROBOT_ID_MIRABEL));
}

TEST_F(RegistryTest, LinksAndRobotsSitInTableOrder)
{
    // Robots made by index get this null link and must still report their id and description, so
    // creating one may not depend on having a link.
    CommLink* noLink = nullptr;
    ScriptedLink link;
    // Lets one loop check both factories; `robots` selects which one is asked. The counts come
    // from the array sizes, here 5 links and 6 robots, so a new row is covered without further
    // change.
    struct Table
    {
        const Row* rows;
        size_t count;
        bool robots;
    } tables[] = {{LINKS, sizeof LINKS / sizeof LINKS[0], false}, {ROBOTS, sizeof ROBOTS / sizeof ROBOTS[0], true}};
    for (const Table& t : tables)
    {
        // Advances only for registered rows, so the expected index closes up over gaps. With
        // Bluetooth unregistered, for instance, Webots would be expected at 1 instead of 2.
        unsigned int index = 0;
        for (size_t r = 0; r < t.count; ++r)
        {
            const Row& row = t.rows[r];
            const wxString desc = t.robots ? RobotFactory::GetDesc(row.id) : CommLinkFactory::GetDesc(row.id);
            if (desc.IsEmpty())
                continue; // not part of the program yet
            SCOPED_TRACE(row.xmlName);
            EXPECT_EQ(row.desc, desc);
            if (t.robots)
            {
                EXPECT_EQ(index, RobotFactory::GetIndexByID(row.id));
                EXPECT_EQ(row.id, RobotFactory::GetIDByIndex(index));
                EXPECT_EQ(row.desc, RobotFactory::GetIndexedDesc(index));
                // The link lives on the stack and is lent to one robot after another, so a robot
                // must not delete the link it is given.
                std::unique_ptr<Robot> byName(RobotFactory::Create(row.xmlName, &link));
                std::unique_ptr<Robot> byIndex(RobotFactory::CreateByIndex(index, noLink));
                ASSERT_TRUE(byName && byIndex);
                EXPECT_EQ(row.id, byName->GetID());
                EXPECT_EQ(row.xmlName, byName->GetXMLName());
                EXPECT_EQ(&link, byName->GetCommLink());
                EXPECT_EQ(row.id, byIndex->GetID());
                EXPECT_EQ(row.desc, byIndex->GetDesc());
            }
            else
            {
                EXPECT_EQ(index, CommLinkFactory::GetIndexByID(row.id));
                EXPECT_EQ(row.id, CommLinkFactory::GetIDByIndex(index));
                EXPECT_EQ(row.desc, CommLinkFactory::GetIndexedDesc(index));
                std::unique_ptr<CommLink> byName(CommLinkFactory::Create(row.xmlName));
                ASSERT_TRUE(byName);
                EXPECT_EQ(row.id, byName->GetID());
                EXPECT_EQ(row.xmlName, byName->GetXMLName());
            }
            ++index;
        }
        // Nothing is registered besides the table's classes.
        EXPECT_EQ(index, t.robots ? RobotFactory::GetNumTypes() : CommLinkFactory::GetNumTypes());
    }
}

TEST_F(RegistryTest, ExperimentSubIndicesFollowTableOrderPerRobot)
{
    unsigned int total = 0;
    for (const Row& robot : ROBOTS)
    {
        // Starts again at 0 for each robot: with all its rows registered, Khepera's experiments
        // take 0 to 5 and Koala's single one takes 0 again.
        unsigned int sub = 0;
        for (const ExperimentRow& row : EXPERIMENTS)
        {
            if (row.robot != robot.id || !ExperimentPresent(row.code, row.robot))
                continue;
            SCOPED_TRACE(row.xmlName);
            EXPECT_EQ(row.desc, ExperimentFactory::GetDesc(row.code, row.robot));
            EXPECT_EQ(sub, ExperimentFactory::GetIndexByID(DualID(row.code, row.robot)));
            EXPECT_TRUE(DualID(row.code, row.robot) == ExperimentFactory::GetIDByIndex(sub, row.robot));
            EXPECT_EQ(row.desc, ExperimentFactory::GetIndexedDesc(sub, row.robot));
            // Creation by sub-index and by code has to lead to the same class, so both objects are
            // compared with the same pair of ids.
            std::unique_ptr<Experiment> byIndex(ExperimentFactory::CreateByIndex(sub, row.robot));
            std::unique_ptr<Experiment> byCode(ExperimentFactory::Create(row.code, row.robot));
            ASSERT_TRUE(byIndex && byCode);
            EXPECT_TRUE(DualID(row.code, row.robot) == byIndex->GetID());
            EXPECT_TRUE(DualID(row.code, row.robot) == byCode->GetID());
            EXPECT_EQ(row.xmlName, byIndex->GetXMLName());
            ++sub;
        }
        EXPECT_EQ(sub, ExperimentFactory::GetNumTypes(robot.id)) << robot.xmlName;
        total += sub;
    }
    // The engine counts experiments across all robots. An experiment registered for a robot id
    // outside the ROBOTS table would be in this number but not in the sum.
    EXPECT_EQ(total, ExperimentFactory::mEngine.GetEntryNumber());
}

TEST_F(RegistryTest, DummysSecondExperimentDependsOnTheTimeSeriesExperiment)
{
    // The Dummy's experiments are, in order, "Time Series Analysis" and
    // "Dummy"; until the time-series experiment is part of the program the
    // Dummy experiment is sub-index 0 and there is no sub-index 1.
    const bool timeSeries = ExperimentPresent(EXPERIMENT_ID_TIMESERIES, ROBOT_ID_DUMMY);
    // Sub-index 1 exists only if both experiments are registered; otherwise the description is
    // empty, as for any index past the end.
    EXPECT_EQ(timeSeries ? "Dummy" : "", ExperimentFactory::GetIndexedDesc(1, ROBOT_ID_DUMMY));
    EXPECT_EQ(timeSeries ? "Time Series Analysis" : "Dummy", ExperimentFactory::GetIndexedDesc(0, ROBOT_ID_DUMMY));
    EXPECT_EQ(timeSeries ? 1u : 0u, ExperimentFactory::GetIndexByID(DualID(EXPERIMENT_ID_DUMMY, ROBOT_ID_DUMMY)));
}

TEST_F(RegistryTest, UnknownNamesIdsAndIndicesGiveNothing)
{
    ScriptedLink link;
    EXPECT_EQ(nullptr, RobotFactory::Create("robot-nosuch", &link));
    // Differs from a registered name only in the capital R, so names have to match in case too.
    EXPECT_EQ(nullptr, RobotFactory::Create("Robot-mirabel", &link));
    EXPECT_EQ(nullptr, RobotFactory::Create(FourCC("Nope"), &link));
    EXPECT_EQ(nullptr, CommLinkFactory::Create("commlink-nosuch"));
    EXPECT_EQ(nullptr, CommLinkFactory::Create(FourCC("Nope")));
    EXPECT_EQ(nullptr, ExperimentFactory::Create("experiment-nosuch", ROBOT_ID_DUMMY));
    // Both ids are known by themselves, but the Dummy's experiment isn't registered for Mirabel. A
    // lookup by code needs the whole pair to match.
    EXPECT_EQ(nullptr, ExperimentFactory::Create(EXPERIMENT_ID_DUMMY, ROBOT_ID_MIRABEL));
    // An unknown id gives 0, which is also the index of the first entry. Callers that must tell
    // the two apart have to ask for the description, which is empty for an unknown id.
    EXPECT_EQ(0u, RobotFactory::GetIndexByID(FourCC("Nope")));
    EXPECT_EQ(0u, CommLinkFactory::GetIndexByID(FourCC("Nope")));
    EXPECT_EQ(0u, ExperimentFactory::GetIndexByID(DualID(FourCC("Nope"), ROBOT_ID_DUMMY)));
    EXPECT_EQ(wxString(), RobotFactory::GetDesc(FourCC("Nope")));
    EXPECT_EQ(wxString(), CommLinkFactory::GetDesc(FourCC("Nope")));
    EXPECT_EQ(0u, ExperimentFactory::GetNumTypes(FourCC("Nope")));
    // The table has a single experiment for Koala, so sub-index 1 is past the end whether or not
    // that experiment is registered.
    EXPECT_EQ(wxString(), ExperimentFactory::GetIndexedDesc(1, ROBOT_ID_KOALA));
    EXPECT_EQ(nullptr, ExperimentFactory::CreateByIndex(1, ROBOT_ID_KOALA));

    // Indices past the entries, as a menu or a file might give them.
    for (unsigned int index : {RobotFactory::GetNumTypes(), 1000u, 0xFFFFFFFFu})
    {
        // The robot count is the first index past the robots, where an off-by-one bound would
        // show. The largest unsigned value is what -1 turns into, and adding 1 to it would wrap to
        // 0, so a bounds check must not do that sum.
        EXPECT_EQ(nullptr, RobotFactory::CreateByIndex(index, &link));
        EXPECT_EQ(wxString(), RobotFactory::GetIndexedDesc(index));
        EXPECT_EQ(0, RobotFactory::GetIDByIndex(index));
        EXPECT_EQ(nullptr, CommLinkFactory::CreateByIndex(index));
        EXPECT_EQ(wxString(), CommLinkFactory::GetIndexedDesc(index));
        EXPECT_EQ(nullptr, ExperimentFactory::CreateByIndex(index, ROBOT_ID_MIRABEL));
        // A default DualID is the pair's form of "no entry", as 0 is for a robot id.
        EXPECT_TRUE(DualID() == ExperimentFactory::GetIDByIndex(index, ROBOT_ID_MIRABEL));
    }
}

TEST_F(RegistryTest, ExperimentByNameIgnoresTheRobotId)
{
    // The XML name settles the class by itself: the Dummy's id is passed, yet the object reports
    // Mirabel's pair. A lookup by code would refuse this mix, so a caller reading names has to
    // compare the robot itself.
    std::unique_ptr<Experiment> experiment(ExperimentFactory::Create("experiment-mirabel", ROBOT_ID_DUMMY));
    ASSERT_TRUE(experiment);
    EXPECT_TRUE(DualID(EXPERIMENT_ID_MIRABEL, ROBOT_ID_MIRABEL) == experiment->GetID());
}

TEST_F(RegistryTest, RegisteringAgainAddsNothing)
{
    const unsigned int links = CommLinkFactory::GetNumTypes();
    const unsigned int robots = RobotFactory::GetNumTypes();
    // Taken from the engine since GetNumTypes counts the experiments of one robot only.
    const unsigned int experiments = ExperimentFactory::mEngine.GetEntryNumber();
    Register::RegisterAll();
    Register::RegisterRobots();
    Register::RegisterExperiments();
    EXPECT_EQ(links, CommLinkFactory::GetNumTypes());
    EXPECT_EQ(robots, RobotFactory::GetNumTypes());
    EXPECT_EQ(experiments, ExperimentFactory::mEngine.GetEntryNumber());
}

namespace
{
// Gives each test its own settings object, output directory and captured status lines. The
// settings hold a pointer to the controller, so that handler has to live longer than they do.
class ModelSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Register::RegisterAll();
        mSettings.reset(new ModelSettings(&mController, mDir.Path()));
    }
    // The settings go first, while the directory, the prompt and the status capture still exist,
    // because their destruction ends active logs and writes to files in that directory.
    void TearDown() override { mSettings.reset(); }

    // Saves the settings into `path` the way the settings file does.
    static void Save(ModelSettings& settings, const wxString& path)
    {
        // Closed before returning, as the caller reads the file back straight away.
        XMLSaver saver(path);
        saver.SaveObject(&settings);
        saver.Close();
    }

    TempDir mDir;
    wxEvtHandler mController;
    // The Dummy and Mirabel and their experiments ask nothing: any question fails.
    ScriptedPrompt mPrompt;
    CaptureStatus mStatus;
    std::unique_ptr<ModelSettings> mSettings;
};
}

TEST_F(ModelSettingsTest, StartsWithTheFirstEntriesOfTheRegistries)
{
    EXPECT_EQ(&mController, mSettings->GetController());
    EXPECT_EQ(mDir.Path(), mSettings->GetOutputDirectory());
    // No link is part of the program yet: the robot gets none.
    if (CommLinkFactory::GetNumTypes() == 0)
        EXPECT_EQ(nullptr, mSettings->GetCommLink());
    else
        EXPECT_EQ(CommLinkFactory::GetIDByIndex(0), mSettings->GetCommLink()->GetID());
    // Asserted rather than expected, because the lines below call methods on the robot and a null
    // pointer would crash the whole test program.
    ASSERT_TRUE(mSettings->GetRobot());
    EXPECT_EQ(RobotFactory::GetIDByIndex(0), mSettings->GetRobotID());
    // Holds without a link as well: both sides are then null.
    EXPECT_EQ(mSettings->GetCommLink(), mSettings->GetRobot()->GetCommLink());
    ASSERT_TRUE(mSettings->GetExperiment());
    EXPECT_TRUE(ExperimentFactory::GetIDByIndex(0, mSettings->GetRobotID()) == mSettings->GetExperiment()->GetID());
    EXPECT_FALSE(mSettings->GetObserveRobot());
    EXPECT_FALSE(mSettings->GetObserveExperiment());
    // The network sizes are the experiment's.
    EXPECT_EQ(mSettings->GetExperiment()->GetNumSensorNeurons(), mSettings->GetNumSensorNeurons());
    EXPECT_EQ(mSettings->GetExperiment()->GetNumOutputNeurons(), mSettings->GetNumOutputNeurons());

    mSettings->SetOutputDirectory("/elsewhere");
    EXPECT_EQ("/elsewhere", mSettings->GetOutputDirectory());
}

TEST_F(ModelSettingsTest, UnregisteredChoicesChangeNothing)
{
    // Each choice is a lambda without captures, which converts to a plain function pointer; the
    // settings therefore come in as an argument. Index 7 is past the end for any robot in the
    // table, as the longest list, Khepera's, ends at 5.
    struct Case
    {
        const char* what;
        bool (*choose)(ModelSettings&);
        const char* line;
    } cases[] = {
        {"robot", [](ModelSettings& s) { return s.SetRobotByID(FourCC("Nope")); },
         "ModelSettings - Invalid RobotType, RobotFactory returned null pointer!"},
        {"link", [](ModelSettings& s) { return s.SetCommLinkByID(FourCC("Nope")); },
         "ModelSettings - Invalid CommLink ID, CommLinkFactory returned null pointer!"},
        {"experiment", [](ModelSettings& s) { return s.SetExperimentByIndex(7); },
         "ModelSettings - Invalid ExperimentType, ExperimentFactory returned null pointer!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All three objects are remembered for each case, so a refused robot, say, may not disturb
        // the link or the experiment either.
        Robot* robot = mSettings->GetRobot();
        CommLink* link = mSettings->GetCommLink();
        Experiment* experiment = mSettings->GetExperiment();
        mStatus.Clear();
        EXPECT_FALSE(c.choose(*mSettings));
        EXPECT_TRUE(mStatus.Has(c.line)) << mStatus.Dump();
        EXPECT_EQ(robot, mSettings->GetRobot());
        EXPECT_EQ(link, mSettings->GetCommLink());
        EXPECT_EQ(experiment, mSettings->GetExperiment());
    }
}

TEST_F(ModelSettingsTest, ChoosingRobotAndExperimentByRegistry)
{
    // The test never deletes the links it makes, since SetCommLink takes them over.
    ScriptedLink* link = new ScriptedLink();
    mSettings->SetCommLink(link);
    EXPECT_EQ(link, mSettings->GetRobot()->GetCommLink());

    ASSERT_TRUE(mSettings->SetRobotByID(ROBOT_ID_MIRABEL));
    ASSERT_NE(nullptr, dynamic_cast<Mirabel*>(mSettings->GetRobot()));
    EXPECT_EQ(ROBOT_ID_MIRABEL, mSettings->GetRobotID());
    // Changing the robot keeps the link: the new robot is given the one already installed.
    EXPECT_EQ(link, mSettings->GetRobot()->GetCommLink());

    // Has to follow the choice of robot, because the index counts within the current robot's
    // experiments.
    ASSERT_TRUE(mSettings->SetExperimentByIndex(0));
    ASSERT_NE(nullptr, dynamic_cast<MirabelExperiment*>(mSettings->GetExperiment()));
    EXPECT_TRUE(DualID(EXPERIMENT_ID_MIRABEL, ROBOT_ID_MIRABEL) == mSettings->GetExperiment()->GetID());
    // Mirabel has one experiment only.
    EXPECT_FALSE(mSettings->SetExperimentByIndex(1));

    // A new link reaches the robot; the old one is gone.
    ScriptedLink* second = new ScriptedLink();
    mSettings->SetCommLink(second);
    EXPECT_EQ(second, mSettings->GetCommLink());
    EXPECT_EQ(second, mSettings->GetRobot()->GetCommLink());
    mSettings->SetCommLink(nullptr);
    // Clearing the link must reach the robot too, or it would keep a pointer to the link that was
    // just released.
    EXPECT_EQ(nullptr, mSettings->GetRobot()->GetCommLink());
}

TEST_F(ModelSettingsTest, ReplacingTheRobotReleasesItFromTheExperiment)
{
    // The driver binds the robot to the experiment at a run's start; a robot
    // chosen afterwards must not leave the experiment with a released one.
    mSettings->GetExperiment()->SetRobot(mSettings->GetRobot());
    ASSERT_TRUE(mSettings->SetRobotByID(ROBOT_ID_MIRABEL));
    // Null, and not the new robot: the binding is left open until the next run's start makes it
    // again.
    EXPECT_EQ(nullptr, mSettings->GetExperiment()->GetRobot());
}

TEST_F(ModelSettingsTest, ObservingTheRobotTwiceMakesOneLog)
{
    const wxString path = mDir.File("robot.log");
    mSettings->SetObserveRobot(false, path); // off while off
    EXPECT_FALSE(wxFileExists(path));

    mSettings->SetObserveRobot(true, path);
    // Asking again while a log is active is ignored, other path included: the second file isn't
    // created and the log stays where it was.
    mSettings->SetObserveRobot(true, mDir.File("other.log"));
    EXPECT_TRUE(mSettings->GetObserveRobot());
    // The log is attached as an observer of the robot. Two of them would record every notification
    // twice.
    EXPECT_EQ(1u, mSettings->GetRobot()->CountObservers());
    EXPECT_FALSE(wxFileExists(mDir.File("other.log")));

    mSettings->SetObserveRobot(false, "");
    mSettings->SetObserveRobot(false, "");
    EXPECT_FALSE(mSettings->GetObserveRobot());
    EXPECT_EQ(0u, mSettings->GetRobot()->CountObservers());
    // Read only after logging is off, because the end line is written at that point. One start and
    // one end also show that the repeated calls wrote nothing.
    const std::string log = TempDir::Read(path);
    EXPECT_EQ(1, Count(log, "%Log started at "));
    EXPECT_EQ(1, Count(log, "%ROBOT - " + std::string(mSettings->GetRobot()->GetDesc().utf8_str()) + "\n"));
    EXPECT_EQ(1, Count(log, "%Log ended at "));
}

TEST_F(ModelSettingsTest, ReplacingTheRobotWhileLoggingStartsANewBlock)
{
    const wxString path = mDir.File("robot.log");
    // Built before the exchange, as the first robot and its description are gone afterwards.
    const std::string firstHeader = "%ROBOT - " + std::string(mSettings->GetRobot()->GetDesc().utf8_str()) + "\n";
    mSettings->SetObserveRobot(true, path);
    ASSERT_TRUE(mSettings->SetRobotByID(ROBOT_ID_MIRABEL));
    Robot* robot = mSettings->GetRobot();
    EXPECT_EQ(1u, robot->CountObservers());
    // The log now records the new robot.
    robot->SetChanged();
    robot->NotifyObservers();
    mSettings->SetObserveRobot(false, "");

    const std::string log = TempDir::Read(path);
    EXPECT_EQ(2, Count(log, "%Log started at "));
    EXPECT_EQ(2, Count(log, "%Log ended at "));
    // Finds the first end line, which belongs to the old robot's block. The old header must stand
    // before it and the new one behind it, so the old block was closed before the new one was
    // opened.
    const size_t firstEnd = log.find("%Log ended at ");
    const size_t dummy = log.find(firstHeader);
    // Searched as one string, so the header, the column name and the first record have to follow
    // each other directly.
    const size_t mirabel = log.find("%ROBOT - Mirabel\naltitude\n0\n");
    ASSERT_NE(std::string::npos, dummy) << log;
    ASSERT_NE(std::string::npos, mirabel) << log;
    EXPECT_LT(dummy, firstEnd);
    EXPECT_GT(mirabel, firstEnd);
}

TEST_F(ModelSettingsTest, ReplacingTheExperimentWhileLoggingStartsANewBlock)
{
    const wxString path = mDir.File("experiment.log");
    mSettings->SetObserveExperiment(true, path);
    mSettings->SetObserveExperiment(true, path);
    Experiment* first = mSettings->GetExperiment();
    EXPECT_EQ(1u, first->CountObservers());
    // Chooses the type already in use, through its own index. It still counts as a replacement: a
    // new object is made and the log starts a new block.
    ASSERT_TRUE(mSettings->SetExperimentByIndex(ExperimentFactory::GetIndexByID(first->GetID())));
    // `first` is released by now and serves only as an address. The addresses are sure to differ
    // only if the new experiment is made before the old one is deleted; otherwise the memory could
    // be used again.
    EXPECT_NE(first, mSettings->GetExperiment());
    EXPECT_EQ(1u, mSettings->GetExperiment()->CountObservers());
    mSettings->SetObserveExperiment(false, "");
    mSettings->SetObserveExperiment(false, "");

    const std::string log = TempDir::Read(path);
    const std::string header = "%EXPERIMENT - " + std::string(mSettings->GetExperiment()->GetDesc().utf8_str()) + "\n";
    EXPECT_EQ(2, Count(log, "%Log started at "));
    // Old and new experiment are of the same type and write the same header, so the blocks are
    // told apart by counting alone.
    EXPECT_EQ(2, Count(log, header));
    EXPECT_EQ(2, Count(log, "%Log ended at "));
}

TEST_F(ModelSettingsTest, DestructionEndsTheActiveLogs)
{
    mSettings->SetObserveRobot(true, mDir.File("robot.log"));
    mSettings->SetObserveExperiment(true, mDir.File("experiment.log"));
    // Neither log is switched off beforehand, so the end lines can only come from the destructor.
    // TearDown resets the pointer once more, which does nothing on an empty one.
    mSettings.reset();
    for (const char* name : {"robot.log", "experiment.log"})
    {
        const std::string log = TempDir::Read(mDir.File(name));
        EXPECT_EQ(1, Count(log, "%Log started at ")) << name;
        EXPECT_EQ(1, Count(log, "%Log ended at ")) << name;
    }
}

TEST_F(ModelSettingsTest, SaveAndLoadRestoreRobotAndExperiment)
{
    ASSERT_TRUE(mSettings->SetRobotByID(ROBOT_ID_MIRABEL));
    ASSERT_TRUE(mSettings->SetExperimentByIndex(0));
    // 0x15 is 21, or binary 10101: bits 0, 2 and 4 are set and those between are clear, so a
    // shifted or cut mask would not compare equal after loading.
    mSettings->GetRobot()->SetSensorMask(0x15);
    static_cast<MirabelExperiment*>(mSettings->GetExperiment())->SetMotorScale(77);
    const wxString path = mDir.File("settings.iconf");
    Save(*mSettings, path);

    // The settings element holds the link, the robot and the experiment, in that order.
    const std::string file = TempDir::Read(path);
    // The leading spaces belong to the match: one before the settings element, two before its
    // children. A change in how the saver indents shows up here.
    const size_t open = file.find(" <modelsettings>");
    // Nothing was chosen for the link, so this is the first registered one, the serial port.
    const size_t linkAt = file.find("  <commlink-serialport ");
    const size_t robot = file.find("  <robot-mirabel ");
    const size_t experiment = file.find("  <experiment-mirabel motor_scale=\"77\">  </experiment-mirabel>");
    const size_t close = file.find(" </modelsettings>");
    // Has to come before the order check, because npos is the largest size_t: with the closing tag
    // missing, `experiment < close` would still hold.
    ASSERT_TRUE(open != std::string::npos && linkAt != std::string::npos && robot != std::string::npos &&
                experiment != std::string::npos && close != std::string::npos)
        << file;
    EXPECT_TRUE(open < linkAt && linkAt < robot && robot < experiment && experiment < close) << file;

    ModelSettings loaded(&mController, mDir.Path());
    // Makes sure the second settings don't start with Mirabel, so that finding it after loading
    // proves it came from the file.
    ASSERT_EQ(RobotFactory::GetIDByIndex(0), loaded.GetRobotID());
    CommLink* link = loaded.GetCommLink();
    {
        XMLLoader loader(path);
        ASSERT_TRUE(loader.Load(nullptr, &loaded));
        // No element may be left over: loading has to consume the settings element up to and
        // including its closing tag.
        EXPECT_EQ(wxString(), loader.GetNextElementName());
    }
    ASSERT_NE(nullptr, dynamic_cast<Mirabel*>(loaded.GetRobot()));
    EXPECT_EQ(ROBOT_ID_MIRABEL, loaded.GetRobotID());
    EXPECT_EQ(0x15u, loaded.GetRobot()->GetSensorMask());
    // A new link object of the saved type is installed and handed to the robot.
    EXPECT_NE(link, loaded.GetCommLink());
    EXPECT_NE(nullptr, dynamic_cast<SerialPort*>(loaded.GetCommLink()));
    EXPECT_EQ(loaded.GetCommLink(), loaded.GetRobot()->GetCommLink());
    auto* mirabelExperiment = dynamic_cast<MirabelExperiment*>(loaded.GetExperiment());
    ASSERT_NE(nullptr, mirabelExperiment);
    EXPECT_EQ(77, mirabelExperiment->GetMotorScale());
    // The menus tick what the registries give for the loaded objects.
    EXPECT_EQ(RobotFactory::GetIndexByID(ROBOT_ID_MIRABEL), RobotFactory::GetIndexByID(loaded.GetRobotID()));
    // An unknown pair would give 0 as well, but the type of the loaded experiment was checked
    // above.
    EXPECT_EQ(0u, ExperimentFactory::GetIndexByID(loaded.GetExperiment()->GetID()));
}

TEST_F(ModelSettingsTest, AFileWithoutLinkKeepsTheCurrentLink)
{
    // A link of this class would not come from the file, so finding the same pointer afterwards
    // shows that the link was left alone.
    ScriptedLink* link = new ScriptedLink();
    mSettings->SetCommLink(link);
    const wxString path = mDir.File("nolink.iconf");
    ASSERT_TRUE(TempDir::Write(path, " <modelsettings>  <robot-mirabel sensormask=\"3\" hover=\"1\">  </robot-mirabel>"
                                     "  <experiment-mirabel motor_scale=\"9\">  </experiment-mirabel> </modelsettings>"));
    XMLLoader loader(path);
    ASSERT_TRUE(loader.Load(nullptr, mSettings.get()));
    auto* mirabel = dynamic_cast<Mirabel*>(mSettings->GetRobot());
    ASSERT_NE(nullptr, mirabel);
    EXPECT_TRUE(mirabel->GetHover());
    EXPECT_EQ(link, mSettings->GetCommLink());
    // The robot is a new object made from the file, so it has to be handed the current link just
    // as after SetRobotByID.
    EXPECT_EQ(link, mirabel->GetCommLink());
}

TEST_F(ModelSettingsTest, ABadSettingsElementKeepsEverything)
{
    // Both elements are good by themselves and serve twice: as the sound part of a bad settings
    // element, and together as the good element after it. What gets a case refused is therefore
    // the part that is unknown, missing or mismatched.
    const std::string mirabel = "  <robot-mirabel sensormask=\"3\" hover=\"1\">  </robot-mirabel>";
    const std::string experiment = "  <experiment-mirabel motor_scale=\"9\">  </experiment-mirabel>";
    struct Case
    {
        // One bad child rejects the whole element. In the first case robot and experiment are
        // fine, yet neither may be installed because the link is unknown.
        std::string children;
        const char* line;
    } cases[] = {
        {"  <commlink-nosuch port=\"x\">  </commlink-nosuch>" + mirabel + experiment,
         "ModelSettings - Unknown link type \"commlink-nosuch\" in settings file, keeping the current settings."},
        {"  <robot-nosuch>  </robot-nosuch>" + experiment,
         "ModelSettings - Unknown robot type \"robot-nosuch\" in settings file, keeping the current settings."},
        {mirabel + "  <experiment-nosuch>  </experiment-nosuch>",
         "ModelSettings - Unknown experiment type \"experiment-nosuch\" in settings file, keeping the current "
         "settings."},
        {mirabel,
         "ModelSettings - Missing experiment element in settings file, keeping the current settings."},
        {"  <robot-dummy sensormask=\"3\">  </robot-dummy>" + experiment,
         "ModelSettings - Experiment type \"experiment-mirabel\" does not belong to robot type \"robot-dummy\" in "
         "settings file, keeping the current settings."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // A second settings element after the bad one is still read in its place.
        const wxString path = mDir.File("bad.iconf");
        ASSERT_TRUE(TempDir::Write(path, " <modelsettings>" + c.children + " </modelsettings> <modelsettings>" +
                                             mirabel + experiment + " </modelsettings>"));
        Robot* robot = mSettings->GetRobot();
        CommLink* link = mSettings->GetCommLink();
        Experiment* current = mSettings->GetExperiment();
        // The pointers alone would not show whether values from the file had been written into the
        // current robot, so its mask is compared too.
        const unsigned int mask = robot->GetSensorMask();
        mStatus.Clear();

        XMLLoader loader(path);
        // The result isn't checked; the case is judged by its status line and by the objects that
        // stay in place.
        loader.Load(nullptr, mSettings.get());
        EXPECT_TRUE(mStatus.Has(c.line)) << mStatus.Dump();
        EXPECT_EQ(robot, mSettings->GetRobot());
        EXPECT_EQ(link, mSettings->GetCommLink());
        EXPECT_EQ(current, mSettings->GetExperiment());
        EXPECT_EQ(mask, mSettings->GetRobot()->GetSensorMask());

        ModelSettings next(&mController, mDir.Path());
        // Uses the same loader, which goes on where the first call stopped; a new one would begin
        // with the bad element again. This works only if the rejected element was read to its
        // closing tag and not left halfway.
        ASSERT_TRUE(loader.Load(nullptr, &next));
        EXPECT_EQ(ROBOT_ID_MIRABEL, next.GetRobotID());
    }
}
