// The Options menus of the real window: built from the registries, ticked
// as radio groups, and choosing a robot rebuilds the experiment submenu.
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "app/evomodel.h"
#include "app/modelsettings.h"
#include "app/register.h"
#include "comm/commlinkfactory.h"
#include "comm/simulatedarena.h"
#include "controllerfixture.h"
#include "exp/experimentfactory.h"
#include "exp/mirabelexperiment.h"
#include "ga/genome.h"
#include "ga/population.h"
#include "nn/neuralnetworkfactory.h"
#include "robot/robot.h"
#include "robot/robotfactory.h"

namespace
{

// The registration tables of the whole system, in menu order. Classes that
// are not part of the program yet are not registered; those that are must
// appear in the menus in these relative positions.
const int kRobotTable[] = {FourCC("Khep"), FourCC("Koal"), FourCC("Dumm"),
                           FourCC("Sky2"), FourCC("Gldr"), FourCC("Mrbl")};
// The robot links, then the in-process simulated arena after all of them.
const int kLinkTable[] = {FourCC("Seri"), FourCC("BluT"), FourCC("Webo"), FourCC("TcpI"), FourCC("SimA")};

struct ItemState
{
    int id;
    wxString label;
    bool checkable;
    bool checked;
};

std::vector<ItemState> Items(wxMenu* menu)
{
    std::vector<ItemState> items;
    for (wxMenuItem* item : menu->GetMenuItems())
        items.push_back({item->GetId(), item->GetItemLabel(), item->IsCheckable(),
                         item->IsCheckable() && item->IsChecked()});
    return items;
}

class OptionsGuiTest : public ControllerTest
{
protected:
    wxMenu* Submenu(int id) const { return mController->GetMenuBar()->FindItem(id)->GetSubMenu(); }

    // Chooses the item as the user does and waits until its handler and the
    // status lines it caused have run.
    void Choose(int id)
    {
        ASSERT_TRUE(PostMenuCommand(mController, id)) << "item " << id << " cannot be chosen";
        ASSERT_TRUE(HandleQueuedEvents());
    }

    int RobotItem(int robotId) const
    {
        return ID_MENU_OPTIONS_ROBOT_FIRST + (int)RobotFactory::GetIndexByID(robotId);
    }

    // Exactly the items of the robot's experiments in sub-index order, the first ticked.
    void ExpectExperimentMenuOf(int robotId)
    {
        const std::vector<ItemState> items = Items(Submenu(ID_MENU_OPTIONS_EXPERIMENT));
        const unsigned int count = ExperimentFactory::GetNumTypes(robotId);
        ASSERT_EQ(items.size(), count);
        for (unsigned int i = 0; i < count; ++i)
        {
            EXPECT_EQ(items[i].id, ID_MENU_OPTIONS_EXPERIMENT_FIRST + (int)i);
            EXPECT_EQ(items[i].label, ExperimentFactory::GetIndexedDesc(i, robotId));
            EXPECT_TRUE(items[i].checkable);
            EXPECT_EQ(items[i].checked, i == 0) << "item " << i;
        }
    }

    int TickedCount(int first, int count) const
    {
        int ticked = 0;
        for (int id = first; id < first + count; ++id)
            ticked += mController->GetMenuBar()->IsChecked(id) ? 1 : 0;
        return ticked;
    }
};

// The table rows that are registered, in table order.
template <size_t N, class Lookup>
std::vector<int> RegisteredInTableOrder(const int (&table)[N], Lookup isRegistered)
{
    std::vector<int> ids;
    for (int id : table)
        if (isRegistered(id))
            ids.push_back(id);
    return ids;
}

} // namespace

TEST_F(OptionsGuiTest, RobotAndLinkMenusListTheRegistryInTableOrderWithTheFirstTicked)
{
    struct Group
    {
        int submenu;
        int first;
        std::vector<int> ids;
        unsigned int count;
        wxString (*desc)(int);
    };
    auto robotRegistered = [](int id) {
        unsigned int index = 0;
        return RobotFactory::mEngine.GetIndexByID(id, index);
    };
    auto linkRegistered = [](int id) {
        unsigned int index = 0;
        return CommLinkFactory::mEngine.GetIndexByID(id, index);
    };
    const Group groups[] = {
        {ID_MENU_OPTIONS_ROBOT, ID_MENU_OPTIONS_ROBOT_FIRST, RegisteredInTableOrder(kRobotTable, robotRegistered),
         RobotFactory::GetNumTypes(), [](int id) { return RobotFactory::GetDesc(id); }},
        {ID_MENU_OPTIONS_COMMLINK, ID_MENU_OPTIONS_COMMLINK_FIRST,
         RegisteredInTableOrder(kLinkTable, linkRegistered), CommLinkFactory::GetNumTypes(),
         [](int id) { return CommLinkFactory::GetDesc(id); }},
    };
    // The robots this issue brings are there.
    ASSERT_TRUE(robotRegistered(FourCC("Dumm")));
    ASSERT_TRUE(robotRegistered(FourCC("Mrbl")));

    for (const Group& g : groups)
    {
        SCOPED_TRACE(testing::Message() << "submenu " << g.submenu);
        // Nothing registered outside the table, and the menu follows it.
        ASSERT_EQ(g.ids.size(), g.count);
        const std::vector<ItemState> items = Items(Submenu(g.submenu));
        ASSERT_EQ(items.size(), g.ids.size());
        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ(items[i].id, g.first + (int)i);
            EXPECT_EQ(items[i].label, g.desc(g.ids[i]));
            EXPECT_TRUE(items[i].checkable);
            EXPECT_EQ(items[i].checked, i == 0) << "item " << i;
        }
    }
    // The current robot is the first one, and the experiment submenu is its.
    EXPECT_EQ(mController->GetModelSettings()->GetRobotID(), RobotFactory::GetIDByIndex(0));
    ExpectExperimentMenuOf(RobotFactory::GetIDByIndex(0));
}

// Extra experiments for the hovering robot, so that it has more than the
// dummy robot has: the rebuild must then drop the surplus items.
class RobotChangeTest : public OptionsGuiTest
{
protected:
    void SetUp() override
    {
        Register::RegisterAll();
        ExperimentFactory::Engine& engine = ExperimentFactory::mEngine;
        const struct
        {
            DualID id;
            const char* desc;
        } extras[] = {{DualID(FourCC("Tst1"), FourCC("Mrbl")), "Hover test 1"},
                      {DualID(FourCC("Tst2"), FourCC("Mrbl")), "Hover test 2"}};
        unsigned int index = 0;
        for (const auto& extra : extras)
            if (!engine.GetIndexByID(extra.id, index))
                engine.RegisterItem(
                    extra.id, []() -> Experiment* { return new MirabelExperiment(); }, extra.desc,
                    "experiment-hovertest");
        OptionsGuiTest::SetUp();
    }
};

TEST_F(RobotChangeTest, ChoosingARobotWithFewerExperimentsLeavesExactlyItsItems)
{
    const int mirabel = FourCC("Mrbl");
    const int dummy = FourCC("Dumm");
    ASSERT_GT(ExperimentFactory::GetNumTypes(mirabel), ExperimentFactory::GetNumTypes(dummy));
    const unsigned int robots = RobotFactory::GetNumTypes();

    Choose(RobotItem(mirabel));
    EXPECT_EQ(mController->GetModelSettings()->GetRobotID(), mirabel);
    ExpectExperimentMenuOf(mirabel);
    // Tick the last experiment, so that the first tick below comes from the rebuild.
    const int last = ID_MENU_OPTIONS_EXPERIMENT_FIRST + (int)ExperimentFactory::GetNumTypes(mirabel) - 1;
    Choose(last);
    EXPECT_TRUE(mController->GetMenuBar()->IsChecked(last));

    Log()->Clear();
    // A new robot starts with its first experiment, which configures itself:
    // the time-series experiment asks for its data set.
    if (ExperimentFactory::GetIndexedDesc(0, dummy) == "Time Series Analysis")
        mPrompt.Answer(ScriptedPrompt::FILE, wxString());
    Choose(RobotItem(dummy));
    EXPECT_EQ(mController->GetModelSettings()->GetRobotID(), dummy);
    ExpectExperimentMenuOf(dummy);
    // The removed ids are gone from the whole bar.
    for (int id = ID_MENU_OPTIONS_EXPERIMENT_FIRST + (int)ExperimentFactory::GetNumTypes(dummy); id <= last; ++id)
        EXPECT_EQ(mController->GetMenuBar()->FindItem(id), nullptr) << id;
    // The robot ticks follow the choice.
    for (unsigned int i = 0; i < robots; ++i)
        EXPECT_EQ(mController->GetMenuBar()->IsChecked(ID_MENU_OPTIONS_ROBOT_FIRST + (int)i),
                  ID_MENU_OPTIONS_ROBOT_FIRST + (int)i == RobotItem(dummy));

    // The first experiment of the new robot is installed and announced.
    Experiment* experiment = mController->GetModelSettings()->GetExperiment();
    ASSERT_NE(experiment, nullptr);
    EXPECT_EQ(experiment->GetID().mSecond, dummy);
    EXPECT_EQ(ExperimentFactory::GetIndexByID(experiment->GetID()), 0u);
    const wxString log = LogText();
    const wxString robotLine = "Robot " + RobotFactory::GetDesc(dummy) + " selected.\n";
    const wxString experimentLine = "Experiment " + ExperimentFactory::GetIndexedDesc(0, dummy) + " selected.\n";
    ASSERT_TRUE(log.Contains(robotLine)) << log;
    ASSERT_TRUE(log.Contains(experimentLine)) << log;
    EXPECT_LT(log.Find(robotLine), log.Find(experimentLine));
    EXPECT_TRUE(log.Contains("New genome length is ")) << log;
}

TEST_F(RobotChangeTest, ChoosingAnExperimentInstallsItAndMovesTheTick)
{
    const int mirabel = FourCC("Mrbl");
    Choose(RobotItem(mirabel));
    const int count = (int)ExperimentFactory::GetNumTypes(mirabel);
    ASSERT_GE(count, 3);
    for (int sub : {2, 1, 1, 0})
    {
        Log()->Clear();
        const int id = ID_MENU_OPTIONS_EXPERIMENT_FIRST + sub;
        Choose(id);
        Experiment* experiment = mController->GetModelSettings()->GetExperiment();
        ASSERT_NE(experiment, nullptr);
        EXPECT_EQ(ExperimentFactory::GetIndexByID(experiment->GetID()), (unsigned int)sub);
        EXPECT_EQ(TickedCount(ID_MENU_OPTIONS_EXPERIMENT_FIRST, count), 1) << "after " << sub;
        EXPECT_TRUE(mController->GetMenuBar()->IsChecked(id)) << "after " << sub;
        EXPECT_TRUE(LogText().Contains("Experiment " + ExperimentFactory::GetIndexedDesc(sub, mirabel) +
                                       " selected.\n"))
            << LogText();
    }
}

TEST_F(OptionsGuiTest, TheNetworkSubmenuAlwaysHasOneTickOnTheFactoryInPlace)
{
    const int count = NeuralNetworkFactory::GetNumTypes();
    ASSERT_EQ(count, 5);
    const char* names[] = {"perceptron", "sigmoid", "spiking", "pic-nn", "pic-sigmnn"};
    // The ticked item again, every other kind, and back.
    const int choices[] = {ID_MENU_OPTIONS_NN_PERCEPTRON, ID_MENU_OPTIONS_NN_SIGMOID, ID_MENU_OPTIONS_NN_SPIKING,
                           ID_MENU_OPTIONS_NN_PIC,        ID_MENU_OPTIONS_NN_PIC_SIGM, ID_MENU_OPTIONS_NN_PERCEPTRON,
                           ID_MENU_OPTIONS_NN_PERCEPTRON};
    // The network dialogs of the kinds that exist are answered with cancel.
    mPrompt.CancelUnscripted();
    for (int id : choices)
    {
        Log()->Clear();
        const NeuralNetworkType before = mController->GetEvoModel()->GetNNFactory()->GetType();
        Choose(id);
        SCOPED_TRACE(testing::Message() << "chose " << id);
        EXPECT_TRUE(LogText().StartsWith(wxString("Selected ") + names[id - ID_MENU_OPTIONS_NN_FIRST] +
                                         " neural network factory.\n"))
            << LogText();
        EXPECT_EQ(TickedCount(ID_MENU_OPTIONS_NN_FIRST, count), 1);
        NeuralNetworkFactory* factory = mController->GetEvoModel()->GetNNFactory();
        ASSERT_NE(factory, nullptr);
        EXPECT_TRUE(mController->GetMenuBar()->IsChecked(ID_MENU_OPTIONS_NN + (int)factory->GetType()));
        // The chosen kind is installed when it is available; otherwise the
        // factory in place stays.
        const int installed = ID_MENU_OPTIONS_NN + (int)factory->GetType();
        EXPECT_TRUE(installed == id || factory->GetType() == before) << "installed " << installed;
    }
    // Choosing the current kind still checks the genome length.
    EXPECT_TRUE(LogText().Contains("New genome length is ")) << LogText();
}

TEST_F(OptionsGuiTest, GenomeEncodingAsksTheFactoryAndKeepsThePopulationConsistent)
{
    EvoModel* model = mController->GetEvoModel();
    const unsigned short before = model->GetNNFactory()->GetGenomeLength();
    // The perceptron asks for the bits per weight; one bit more changes the length.
    mPrompt.Answer(ScriptedPrompt::NUMBER, 5);
    Choose(ID_MENU_OPTIONS_ENCODING);
    const unsigned short after = model->GetNNFactory()->GetGenomeLength();
    EXPECT_NE(after, before);
    Population* population = model->GetPopulation();
    ASSERT_NE(population, nullptr);
    ASSERT_NE(population->GetIndividual(0), nullptr);
    EXPECT_EQ(population->GetIndividual(0)->GetGenome()->GetLength(), after);
    const wxString log = LogText();
    EXPECT_TRUE(log.Contains(wxString::Format("New genome length is %d.\n", (int)after))) << log;
    EXPECT_TRUE(log.Contains("Created new population to satify constraints of new genome encoding.\n")) << log;
    EXPECT_TRUE(log.Contains("Configured genome encoding.\n")) << log;
}

TEST_F(OptionsGuiTest, ServerModeItemsAreARadioGroup)
{
    const struct
    {
        int id;
        const char* line;
    } cases[] = {
        {ID_MENU_OPTIONS_SERVER_EVOLUTION, "Server mode remote evolution selected.\n"},
        {ID_MENU_OPTIONS_SERVER_EVOLUTION, "Server mode remote evolution selected.\n"},
        {ID_MENU_OPTIONS_SERVER_CONTROL, "Server mode remote control selected.\n"},
    };
    for (const auto& c : cases)
    {
        Log()->Clear();
        Choose(c.id);
        EXPECT_TRUE(LogText().StartsWith(c.line)) << LogText();
        EXPECT_TRUE(mController->GetMenuBar()->IsChecked(c.id));
        EXPECT_EQ(TickedCount(ID_MENU_OPTIONS_SERVER_FIRST, 2), 1);
    }
}

namespace
{
// Gives every question its cancel answer: a link's configuration dialogs
// differ from link to link, and cancelled they keep the defaults.
class CancelEverythingPrompt : public IPrompt
{
public:
    int MessageBox(const wxString&, const wxString&, int style) override { return Count(CancelAnswer(style)); }
    bool GetText(const wxString&, const wxString&, wxString&) override { return Count(false); }
    long GetNumber(const wxString&, const wxString&, const wxString&, long, long, long) override { return Count(-1); }
    int GetSingleChoice(const wxString&, const wxString&, const wxArrayString&, int) override { return Count(-1); }
    wxString SelectFile(const wxString&, const wxString&, const wxString&, const wxString&, int) override
    {
        return Count(wxString());
    }
    wxString SelectDirectory(const wxString&, const wxString&) override { return Count(wxString()); }
    int questions = 0;

private:
    template <class T>
    T Count(T answer)
    {
        ++questions;
        return answer;
    }
};
} // namespace

TEST(OptionsLinkTest, ChoosingALinkInstallsItForTheRobotAndMovesTheTick)
{
    if (CommLinkFactory::GetNumTypes() == 0)
        Register::RegisterAll();
    ASSERT_GT(CommLinkFactory::GetNumTypes(), 0u) << "no link is registered";
    CancelEverythingPrompt prompt;
    wxWeakRef<Controller> controller = new Controller(&prompt);
    controller->Show(true);
    wxTextCtrl* log = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(ID_LOG_WINDOW, controller));
    ModelSettings* settings = controller->GetModelSettings();
    const int count = (int)CommLinkFactory::GetNumTypes();
    // The last link first, so that the tick moves away from the first item.
    for (int index : {count - 1, 0})
    {
        CommLink* before = settings->GetCommLink();
        const int id = ID_MENU_OPTIONS_COMMLINK_FIRST + index;
        log->Clear();
        ASSERT_TRUE(PostMenuCommand(controller, id));
        ASSERT_TRUE(PumpEventsUntil([&] { return settings->GetCommLink() != before; }, 5000));
        CommLink* link = settings->GetCommLink();
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->GetID(), CommLinkFactory::GetIDByIndex((unsigned int)index));
        EXPECT_EQ(settings->GetRobot()->GetCommLink(), link);
        EXPECT_TRUE(log->GetValue().StartsWith("CommLink " + CommLinkFactory::GetIndexedDesc((unsigned int)index) +
                                               " selected.\n"))
            << log->GetValue();
        for (int other = 0; other < count; ++other)
            EXPECT_EQ(controller->GetMenuBar()->IsChecked(ID_MENU_OPTIONS_COMMLINK_FIRST + other), other == index);
    }
    controller->Destroy();
    EXPECT_TRUE(WaitForDestruction(controller, 5000));
}

TEST_F(RobotChangeTest, AfterLoadingARobotTheExperimentMenuFollowsIt)
{
    // Loading settings replaces robot and experiment without the menus; the
    // window then rebuilds the experiment submenu and selects nothing itself.
    ModelSettings* settings = mController->GetModelSettings();
    const int oldRobot = settings->GetRobotID();
    const int mirabel = FourCC("Mrbl");
    ASSERT_NE(oldRobot, mirabel);
    ASSERT_TRUE(settings->SetRobotByID(mirabel));
    Experiment* experiment = settings->GetExperiment();
    ASSERT_TRUE(HandleQueuedEvents());
    Log()->Clear();

    mController->OnRobotLoad(oldRobot);
    ExpectExperimentMenuOf(mirabel);
    EXPECT_EQ(settings->GetExperiment(), experiment);
    ASSERT_TRUE(HandleQueuedEvents());
    EXPECT_FALSE(LogText().Contains("selected.")) << LogText();
}

// The in-process arena is chosen like any link: its item in the
// Communication menu installs it, asks its questions through the prompts,
// says what it set and moves the tick.
TEST_F(OptionsGuiTest, ChoosingTheSimulatedArenaAsksForItsOptionsAndTicksIt)
{
    const int simulated = FourCC("SimA");
    unsigned int index = 0;
    ASSERT_TRUE(CommLinkFactory::mEngine.GetIndexByID(simulated, index));
    const int item = ID_MENU_OPTIONS_COMMLINK_FIRST + (int)index;
    // World "empty" (the shipped worlds in name order: corridor, default,
    // empty), seed 9, step 40 ms, lockstep.
    mPrompt.Answer(ScriptedPrompt::CHOICE, 2)
        .Answer(ScriptedPrompt::NUMBER, 9)
        .Answer(ScriptedPrompt::NUMBER, 40)
        .Answer(ScriptedPrompt::MESSAGE, wxYES);
    Log()->Clear();
    Choose(item);
    SimulatedArena* link = dynamic_cast<SimulatedArena*>(mController->GetModelSettings()->GetCommLink());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ("empty", link->GetWorld());
    EXPECT_EQ(9u, link->GetSeed());
    EXPECT_EQ(40, link->GetStepMs());
    EXPECT_TRUE(link->GetLockstep());
    EXPECT_EQ(mController->GetModelSettings()->GetRobot()->GetCommLink(), link) << "the robot talks through it";
    EXPECT_TRUE(mController->GetMenuBar()->IsChecked(item));
    EXPECT_EQ(1, TickedCount(ID_MENU_OPTIONS_COMMLINK_FIRST, (int)CommLinkFactory::GetNumTypes()));
    EXPECT_TRUE(LogText().Contains("SimulatedArena - World set to \"empty\".")) << LogText();
}
