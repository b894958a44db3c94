/*
 * Compares the menu bar of a live controller window with a table of expected entries, and checks
 * how menu modes and radio-style ticks change it. ExpectedMenus holds a flat list in which each
 * row names its top-level menu and its submenu. RowsOf cuts out the rows of one menu, and
 * ExpectMenuMatches walks them beside the real items and calls itself for submenus. The mode tests
 * set a mode on the controller and then read the enabled states back from the bar. The tick tests
 * call CheckMenu directly instead of sending menu commands.
 */
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "controllerfixture.h"

namespace
{

// Decides which checks a row gets: a separator is only tested for being one, a CHECK row also for
// its tick, and a SUB row usually leads into the submenu's own rows.
enum Kind
{
    NORMAL,
    CHECK,
    SUB,
    SEPARATOR
};

// One entry of a menu, in menu order. `parent` is the id of the submenu that
// holds it, or 0 for an entry of the top-level menu at `top`.
struct MenuRow
{
    int top;
    int parent;
    // For a SUB row this is also the value its children carry in `parent`, which is how the flat
    // table forms a tree.
    int id;
    const char* label;
    const char* help;
    Kind kind;
    // Compared for CHECK rows only; the other kinds leave it false.
    bool checked;
    bool enabled;
};

// Template for Sep(), which fills in the place. The id and texts are placeholders, as separators
// are not compared on them.
const MenuRow kSep = {0, 0, 0, "", "", SEPARATOR, false, true};

// A separator needs its place like any other row. Without the right `top` and `parent`, RowsOf
// would count it in another menu and both entry counts would be off.
MenuRow Sep(int top, int parent = 0)
{
    MenuRow row = kSep;
    row.top = top;
    row.parent = parent;
    return row;
}

const std::vector<MenuRow>& ExpectedMenus()
{
    // Built once, on the first call, and then shared by reference. Only the order among rows with
    // the same `top` and `parent` matters, so a submenu's rows may stand between those of its
    // parent menu. A new menu entry needs its row here at the same position, or the count check
    // for that menu fails.
    static const std::vector<MenuRow> rows = {
        {MENU_POS_FILE, 0, ID_MENU_FILE_NEW_POP, "&New population...", "Create a new population to evolve.", NORMAL, false, true},
        {MENU_POS_FILE, 0, ID_MENU_FILE_LOAD_POP, "Load &population...", "Load a population from disk.", NORMAL, false, true},
        Sep(MENU_POS_FILE),
        {MENU_POS_FILE, 0, ID_MENU_FILE_OUTPUT_DIR, "Set &data dir...", "Choose the default data directory (where all output will be saved).", NORMAL, false, true},
        Sep(MENU_POS_FILE),
        {MENU_POS_FILE, 0, ID_MENU_FILE_LOAD_SETTINGS, "&Load settings...\tCtrl+O", "Load all general settings.", NORMAL, false, true},
        {MENU_POS_FILE, 0, ID_MENU_FILE_SAVE_SETTINGS, "&Save settings...\tCtrl+S", "Save all general settings.", NORMAL, false, true},
        Sep(MENU_POS_FILE),
        {MENU_POS_FILE, 0, ID_MENU_FILE_LOAD_BATCH, "&Load batch file...", "Load and run a set of experiment.", NORMAL, false, true},
        Sep(MENU_POS_FILE),
        {MENU_POS_FILE, 0, ID_MENU_FILE_EXIT, "E&xit\tCtrl+Q", "Au revoir...", NORMAL, false, true},

        {MENU_POS_EVOLUTION, 0, ID_MENU_EVOLUTION_RUN, "&Run\tCtrl+R", "Perform an evolutionary run.", NORMAL, false, true},
        {MENU_POS_EVOLUTION, 0, ID_MENU_EVOLUTION_RESUME_RUN, "Res&ume run...", "Continue a stopped run from the files in its folder.", NORMAL, false, true},
        {MENU_POS_EVOLUTION, 0, ID_MENU_EVOLUTION_PAUSE, "&Pause", "Pause evolution.", NORMAL, false, true},
        {MENU_POS_EVOLUTION, 0, ID_MENU_EVOLUTION_STOP, "&Stop", "Stop evolution.", NORMAL, false, true},
        {MENU_POS_EVOLUTION, 0, ID_MENU_EVOLUTION_STOP_BATCH, "&Stop Batch", "Stop all evolutions.", NORMAL, false, false},
        Sep(MENU_POS_EVOLUTION),
        {MENU_POS_EVOLUTION, 0, ID_MENU_EVOLUTION_TEST_POP, "Test p&opulation...", "Test a saved population.", NORMAL, false, true},
        {MENU_POS_EVOLUTION, 0, ID_MENU_EVOLUTION_TEST_IND, "&Test individual...", "Test a saved individual.", NORMAL, false, true},
        Sep(MENU_POS_EVOLUTION),
        {MENU_POS_EVOLUTION, 0, ID_MENU_EVOLUTION_SETTINGS, "Se&ttings...", "Set evolution parameters.", NORMAL, false, true},

        {MENU_POS_CONTROL, 0, ID_MENU_CONTROL_MANUAL, "&Manual", "", SUB, false, true},
        {MENU_POS_CONTROL, ID_MENU_CONTROL_MANUAL, ID_MENU_CONTROL_MANUAL_START, "St&art", "Start manual control of the robot.", NORMAL, false, true},
        {MENU_POS_CONTROL, ID_MENU_CONTROL_MANUAL, ID_MENU_CONTROL_MANUAL_STOP, "S&top", "Stop manual control of the robot.", NORMAL, false, true},
        {MENU_POS_CONTROL, 0, ID_MENU_CONTROL_SERVER, "&Server", "", SUB, false, true},
        {MENU_POS_CONTROL, ID_MENU_CONTROL_SERVER, ID_MENU_CONTROL_SERVER_START, "St&art", "Start TCP/IP server.", NORMAL, false, true},
        {MENU_POS_CONTROL, ID_MENU_CONTROL_SERVER, ID_MENU_CONTROL_SERVER_STOP, "S&top", "Stop TCP/IP server.", NORMAL, false, true},

        {MENU_POS_OBSERVE, 0, ID_MENU_OBSERVE_VIEW, "Show &view", "Enable/disable display of the main view.", CHECK, true, true},
        Sep(MENU_POS_OBSERVE),
        {MENU_POS_OBSERVE, 0, ID_MENU_OBSERVE_SENSOR, "Log &sensor data", "Enable/disable logging of sensor data.", CHECK, false, true},
        {MENU_POS_OBSERVE, 0, ID_MENU_OBSERVE_EXPERIMENT, "Log &experiment data", "Enable/disable logging of experiment data.", CHECK, false, true},
        Sep(MENU_POS_OBSERVE),
        {MENU_POS_OBSERVE, 0, ID_MENU_OBSERVE_DETAILED_LOG, "&Detailed status log", "Show every individual's evaluation in the status log.", CHECK, true, true},
        {MENU_POS_OBSERVE, 0, ID_MENU_OBSERVE_CLEAR_LOG, "&Clear status log", "Clear the status log window.", NORMAL, false, true},
        {MENU_POS_OBSERVE, 0, ID_MENU_OBSERVE_SAVE_LOG_AS, "Save status log &as...", "Save the contents of the status log window.", NORMAL, false, true},

        // The robot, link and experiment submenus are filled from the registries.
        {MENU_POS_OPTIONS, 0, ID_MENU_OPTIONS_ROBOT, "&Robot", "", SUB, false, true},
        {MENU_POS_OPTIONS, 0, ID_MENU_OPTIONS_COMMLINK, "&Communication", "", SUB, false, true},
        Sep(MENU_POS_OPTIONS),
        {MENU_POS_OPTIONS, 0, ID_MENU_OPTIONS_EXPERIMENT, "&Experiment", "", SUB, false, true},
        Sep(MENU_POS_OPTIONS),
        {MENU_POS_OPTIONS, 0, ID_MENU_OPTIONS_NN, "&Neural network", "", SUB, false, true},
        {MENU_POS_OPTIONS, ID_MENU_OPTIONS_NN, 2801, "&Perceptron", "", CHECK, true, true},
        {MENU_POS_OPTIONS, ID_MENU_OPTIONS_NN, 2802, "Si&gmoid", "", CHECK, false, true},
        {MENU_POS_OPTIONS, ID_MENU_OPTIONS_NN, 2803, "&Spiking", "", CHECK, false, true},
        {MENU_POS_OPTIONS, ID_MENU_OPTIONS_NN, 2804, "&Pic-NN", "", CHECK, false, true},
        {MENU_POS_OPTIONS, ID_MENU_OPTIONS_NN, 2805, "P&ic-SigmNN", "", CHECK, false, true},
        {MENU_POS_OPTIONS, 0, ID_MENU_OPTIONS_ENCODING, "&Genome encoding...", "", NORMAL, false, true},
        Sep(MENU_POS_OPTIONS),
        {MENU_POS_OPTIONS, 0, ID_MENU_OPTIONS_SERVER, "&Server", "", SUB, false, true},
        {MENU_POS_OPTIONS, ID_MENU_OPTIONS_SERVER, 2901, "Control", "", CHECK, true, true},
        {MENU_POS_OPTIONS, ID_MENU_OPTIONS_SERVER, 2902, "Evolution", "", CHECK, false, true},
        Sep(MENU_POS_OPTIONS, ID_MENU_OPTIONS_SERVER),
        {MENU_POS_OPTIONS, ID_MENU_OPTIONS_SERVER, ID_MENU_OPTIONS_SERVER_OTHER_HOSTS, "Allow &other hosts",
         "Let other machines connect to the server (only this machine may, unless ticked).", CHECK, false, true},

        {MENU_POS_HELP, 0, ID_MENU_HELP_HELP, "&Help", "Help me...", NORMAL, false, true},
        Sep(MENU_POS_HELP),
        {MENU_POS_HELP, 0, ID_MENU_HELP_ABOUT, "&About...", "About Moravel", NORMAL, false, true},
    };
    return rows;
}

// The expected rows of one menu (a top-level menu or a submenu), in order.
std::vector<MenuRow> RowsOf(int top, int parent)
{
    // Keeps table order, which is what the comparison relies on. For the Options menu and its
    // Server submenu it gives four rows: Control, Evolution, a separator and "Allow &other hosts".
    std::vector<MenuRow> rows;
    for (const MenuRow& row : ExpectedMenus())
        if (row.top == top && row.parent == parent)
            rows.push_back(row);
    return rows;
}

// Checks one menu level against its rows and descends into submenus. `parent` is 0 for the
// top-level menu itself, otherwise the id of the submenu item that `menu` hangs from.
void ExpectMenuMatches(wxMenu* menu, int top, int parent)
{
    const std::vector<MenuRow> expected = RowsOf(top, parent);
    const wxMenuItemList& items = menu->GetMenuItems();
    // Guards the indexing below: with equal sizes, expected[i++] can't run past the end. A
    // mismatch abandons this menu only, and the caller goes on with its other entries.
    ASSERT_EQ(items.size(), expected.size()) << "entries of menu " << top << " / submenu " << parent;
    size_t i = 0;
    for (wxMenuItem* item : items)
    {
        // The increment comes before the trace message is built, so failures number entries from
        // 1, separators included.
        const MenuRow& row = expected[i++];
        SCOPED_TRACE(testing::Message() << "menu " << top << ", entry " << i << " (" << row.label << ")");
        if (row.kind == SEPARATOR)
        {
            EXPECT_TRUE(item->IsSeparator());
            continue;
        }
        EXPECT_EQ(item->GetId(), row.id);
        // The full label is compared, with the mnemonic "&" and the accelerator after the tab, so
        // a changed shortcut such as Ctrl+O fails here too.
        EXPECT_EQ(item->GetItemLabel(), row.label);
        EXPECT_EQ(item->GetHelp(), row.help);
        EXPECT_EQ(item->IsCheckable(), row.kind == CHECK);
        EXPECT_EQ(item->IsSubMenu(), row.kind == SUB);
        // A tick has meaning only for checkable items, so it isn't asked of the others.
        if (row.kind == CHECK)
        {
            EXPECT_EQ(item->IsChecked(), row.checked);
        }
        EXPECT_EQ(item->IsEnabled(), row.enabled);
        // The robot, link and experiment submenus follow the registries; the
        // Options tests check them.
        const bool fromRegistry = row.id == ID_MENU_OPTIONS_ROBOT || row.id == ID_MENU_OPTIONS_COMMLINK ||
                                  row.id == ID_MENU_OPTIONS_EXPERIMENT;
        // The submenu item's id becomes the `parent` of the next level. Submenus filled from the
        // registries have no rows in the table, so descending into them would compare their items
        // with an empty list.
        if (row.kind == SUB && !fromRegistry)
            ExpectMenuMatches(item->GetSubMenu(), top, row.id);
    }
}

// Enabled states of the six top-level menus and the two logging items.
struct ModeRow
{
    MenuMode mode;
    // Indexed by menu position, so the values must follow the order of the MENU_POS_ constants. A
    // missing value would silently become false.
    bool top[MENU_POS_COUNT];
    // Kept apart from `top` because the items can be disabled while the Observe menu itself stays
    // open, as in server mode.
    bool logging;
};

// Reads the menus by position and the logging items by id. The two are independent: an item can
// count as enabled although its menu is disabled, which the wait mode test depends on.
void ExpectModeState(wxMenuBar* bar, const ModeRow& row)
{
    for (int pos = 0; pos < MENU_POS_COUNT; ++pos)
        EXPECT_EQ(bar->IsEnabledTop(pos), row.top[pos]) << "menu " << pos << " in mode " << row.mode;
    EXPECT_EQ(bar->IsEnabled(ID_MENU_OBSERVE_SENSOR), row.logging) << "mode " << row.mode;
    EXPECT_EQ(bar->IsEnabled(ID_MENU_OBSERVE_EXPERIMENT), row.logging) << "mode " << row.mode;
}

using MenuBarTest = ControllerTest;

} // namespace

TEST_F(MenuBarTest, TopLevelMenusInOrder)
{
    wxMenuBar* bar = mController->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    const char* labels[] = {"&File", "&Evolution", "&Control", "&Observe", "&Options", "&Help"};
    // Must hold before the loop, which uses the same position to index both the bar and the six
    // labels.
    ASSERT_EQ(bar->GetMenuCount(), (size_t)MENU_POS_COUNT);
    for (int pos = 0; pos < MENU_POS_COUNT; ++pos)
        EXPECT_EQ(bar->GetMenuLabel(pos), labels[pos]) << "position " << pos;
}

TEST_F(MenuBarTest, EveryItemHasItsIdLabelHelpKindAndState)
{
    wxMenuBar* bar = mController->GetMenuBar();
    // Starts each menu at its top level with parent 0; the submenus are reached by recursion.
    for (int pos = 0; pos < MENU_POS_COUNT; ++pos)
        ExpectMenuMatches(bar->GetMenu(pos), pos, 0);
}

TEST_F(MenuBarTest, ModesEnableTheirMenus)
{
    // The order matters twice. Row 1 is also used below as the expected state of a fresh window,
    // and the final normal row follows server mode to show that the logging items are enabled
    // again.
    const ModeRow rows[] = {
        //                    File   Evol.  Ctrl   Obs.  Opts   Help   logging
        {MENU_MODE_EVOLUTION, {false, true, false, true, false, true}, true},
        {MENU_MODE_NORMAL, {true, true, true, true, true, true}, true},
        {MENU_MODE_MANUAL, {false, false, true, true, false, true}, true},
        {MENU_MODE_SERVER, {false, false, true, true, false, true}, false},
        {MENU_MODE_NORMAL, {true, true, true, true, true, true}, true},
    };
    wxMenuBar* bar = mController->GetMenuBar();
    EXPECT_EQ(mController->GetMenuMode(), MENU_MODE_NORMAL);
    // Checks the starting state before this test has set a mode, so it covers what the window
    // itself set up.
    ExpectModeState(bar, rows[1]);
    for (const ModeRow& row : rows)
    {
        mController->SetMenuMode(row.mode);
        EXPECT_EQ(mController->GetMenuMode(), row.mode);
        ExpectModeState(bar, row);
    }
}

TEST_F(MenuBarTest, WaitModeDisablesEverythingAndKeepsTheLoggingItems)
{
    // Entered from a mode with the logging items on, and from one with them off.
    const MenuMode before[] = {MENU_MODE_NORMAL, MENU_MODE_SERVER};
    wxMenuBar* bar = mController->GetMenuBar();
    for (MenuMode mode : before)
    {
        mController->SetMenuMode(mode);
        // Read before waiting starts: true when coming from normal mode, false from server mode.
        // The same value is expected afterwards, so wait mode may neither enable nor disable these
        // items.
        const bool logging = bar->IsEnabled(ID_MENU_OBSERVE_SENSOR);
        mController->SetMenuMode(MENU_MODE_WAIT);
        EXPECT_EQ(mController->GetMenuMode(), MENU_MODE_WAIT);
        ExpectModeState(bar, {MENU_MODE_WAIT, {false, false, false, false, false, false}, logging});
    }
}

TEST_F(MenuBarTest, CheckMenuTicksExactlyOneItemOfItsGroup)
{
    struct Group
    {
        int first;
        int count;
    };
    // Each group is a run of consecutive ids, given by its first id and its length. The network
    // group comes first because the check after the loops looks at what it was left with.
    const Group groups[] = {{ID_MENU_OPTIONS_NN_FIRST, 5}, {ID_MENU_OPTIONS_SERVER_FIRST, 2}};
    wxMenuBar* bar = mController->GetMenuBar();
    for (const Group& g : groups)
    {
        // Every item gets its turn as the selected one, and after each call the whole group is
        // read back. For the five network items that makes 25 checks, covering the new tick as
        // well as the removal of the old one.
        for (int selected = g.first; selected < g.first + g.count; ++selected)
        {
            mController->CheckMenu(g.first, g.count, selected);
            for (int id = g.first; id < g.first + g.count; ++id)
                EXPECT_EQ(bar->IsChecked(id), id == selected) << "item " << id << ", selected " << selected;
        }
    }
    // Ticking in one group leaves the others as they were: the network group
    // keeps its last choice after the server group changed, and Show view stays.
    EXPECT_TRUE(bar->IsChecked(ID_MENU_OPTIONS_NN_FIRST + 4));
    // This item belongs to neither group and is ticked from the start, so it would reveal a
    // CheckMenu that clears items beyond the given range.
    EXPECT_TRUE(bar->IsChecked(ID_MENU_OBSERVE_VIEW));
}

TEST_F(MenuBarTest, ChoosingTheTickedItemAgainKeepsItTicked)
{
    wxMenuBar* bar = mController->GetMenuBar();
    // Puts the tick on the spiking item first, so that the second call below selects what is
    // already the current choice.
    mController->CheckMenu(ID_MENU_OPTIONS_NN_FIRST, 5, ID_MENU_OPTIONS_NN_SPIKING);
    // Choosing a ticked check item unticks it before the command arrives; the
    // handler's CheckMenu ticks it again.
    bar->Check(ID_MENU_OPTIONS_NN_SPIKING, false);
    // Same arguments as before, but the item is now unticked. CheckMenu has to set the tick again
    // even though the selection hasn't changed.
    mController->CheckMenu(ID_MENU_OPTIONS_NN_FIRST, 5, ID_MENU_OPTIONS_NN_SPIKING);
    int ticked = 0;
    for (int id = ID_MENU_OPTIONS_NN_FIRST; id < ID_MENU_OPTIONS_NN_FIRST + 5; ++id)
        ticked += bar->IsChecked(id) ? 1 : 0;
    // Counting over the group shows that no second item was ticked; the next line shows that the
    // single tick is on the right one.
    EXPECT_EQ(ticked, 1);
    EXPECT_TRUE(bar->IsChecked(ID_MENU_OPTIONS_NN_SPIKING));
}
