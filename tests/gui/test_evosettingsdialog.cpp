// The evolution settings dialog: its rows and the transfers to and from the
// evolution driver (GUI tests: run under a display).
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "app/evomodel.h"
#include "app/modelsettings.h"
#include "app/register.h"
#include "controllerfixture.h"
#include "exp/dummyexperiment.h"
#include "ga/crossover.h"
#include "ga/igenoperator.h"
#include "ga/mutation.h"
#include "gui/evosettingsdialog.h"
#include "robot/dummy.h"
#include "support/capturestatus.h"
#include "support/guitest.h"
#include "support/tempdir.h"

namespace
{

// A driver with known settings and a dialog on it, not shown.
class EvoSettingsDialogTest : public ::testing::Test
{
protected:
    // Builds from the inside out: the registry first, then settings with a robot and an
    // experiment, then the driver on those settings, and last the dialog on the driver. Each
    // driver value differs from what the tests later type into the fields (seed 4242 against 99,
    // 200 generations against 17), so a kept setting can be told from an applied one.
    EvoSettingsDialogTest()
    {
        Register::RegisterAll();
        settings.reset(new ModelSettings(nullptr, dir.Path()));
        settings->SetRobot(new Dummy);
        settings->SetExperiment(new DummyExperiment);
        evo.reset(new EvoModel(settings.get()));
        evo->SetSeed(4242);
        evo->SetNumGenerations(200);
        evo->SetNumEpochs(2);
        evo->SetLifetime(40);
        evo->SetCycleTime(100);
        evo->SetEvoMode(NORMAL);
        frame = new wxFrame(nullptr, wxID_ANY, "dialog test");
        dialog = new EvoSettingsDialog(frame, evo.get());
    }
    // Stop and CleanUp end a job that a test left running before the windows go. Destroy on a
    // top-level window defers the deletion, so the wait lets it happen while the driver, whose raw
    // pointer the dialog was given, still exists. The driver goes before the settings it was built
    // on.
    ~EvoSettingsDialogTest() override
    {
        evo->Stop();
        evo->CleanUp();
        dialog->Destroy();
        frame->Destroy();
        WaitForDestruction(frame, 5000);
        evo.reset();
    }

    // The array has two slots, and count says how many of them are filled, without gaps: with
    // (false, true) the mutation lands in slot 0 and count is 1. Crossover comes before mutation
    // when both are wanted. Nothing here frees the array or the operators after the call.
    void SetOperators(bool crossover, bool mutation)
    {
        IGenOperator** operators = new IGenOperator*[2];
        unsigned char count = 0;
        if (crossover)
            operators[count++] = new Crossover(0.3f);
        if (mutation)
            operators[count++] = new Mutation(0.2f);
        evo->SetGenOperators(count, operators);
    }

    // The five fields as the user fills them in.
    void Fill(const wxString& seed, const wxString& generations, const wxString& epochs, const wxString& lifetime,
              const wxString& cycleTime)
    {
        // ChangeValue sets the text without sending a text event, which SetValue would send.
        dialog->GetSeedText()->ChangeValue(seed);
        dialog->GetGenerationsText()->ChangeValue(generations);
        dialog->GetEpochsText()->ChangeValue(epochs);
        dialog->GetLifetimeText()->ChangeValue(lifetime);
        dialog->GetCycleTimeText()->ChangeValue(cycleTime);
    }

    // Members are destroyed in reverse order, so the status capture and the temporary folder
    // outlive the settings and the driver declared below them.
    CaptureStatus status;
    TempDir dir;
    std::unique_ptr<ModelSettings> settings;
    std::unique_ptr<EvoModel> evo;
    // The two windows are raw pointers because wxWidgets deletes them after Destroy; they must not
    // be deleted directly.
    wxFrame* frame = nullptr;
    EvoSettingsDialog* dialog = nullptr;
};

TEST_F(EvoSettingsDialogTest, RowsInOrderWithTheirControls)
{
    EXPECT_EQ(dialog->GetTitle(), "Evolution settings");
    wxSizer* sizer = dialog->GetSizer();
    ASSERT_NE(sizer, nullptr);
    const struct
    {
        const char* label;
        wxWindow* control;
    } rows[] = {
        {"Random generator seed:", dialog->GetSeedText()},
        {"Max. number of generations:", dialog->GetGenerationsText()},
        {"Number of epochs:", dialog->GetEpochsText()},
        {"Life time (in seconds):", dialog->GetLifetimeText()},
        {"Cycle time (in ms):", dialog->GetCycleTimeText()},
        {"Evolution mode:", dialog->GetEvoModeChoice()},
        {"Reproduction method:", dialog->GetReproductionChoice()},
        {"Use crossover:", dialog->GetCrossoverBox()},
        {"Use mutation:", dialog->GetMutationBox()},
    };
    const wxSizerItemList& items = sizer->GetChildren();
    // Nine rows of label and control, plus the row of buttons.
    ASSERT_EQ(items.size(), 10u);
    size_t i = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.label);
        wxSizer* rowSizer = items[i++]->GetSizer();
        ASSERT_NE(rowSizer, nullptr);
        ASSERT_EQ(rowSizer->GetChildren().size(), 2u);
        // The cast picks the overload that takes an index; a plain 0 would also convert to the
        // window and sizer pointers of the other overloads and be ambiguous.
        wxSizerItem* labelItem = rowSizer->GetItem((size_t)0);
        wxSizerItem* controlItem = rowSizer->GetItem((size_t)1);
        wxStaticText* label = dynamic_cast<wxStaticText*>(labelItem->GetWindow());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetLabel(), row.label);
        EXPECT_EQ(controlItem->GetWindow(), row.control);
        for (wxSizerItem* item : {labelItem, controlItem})
        {
            EXPECT_EQ(item->GetBorder(), 5);
            // wxALL combines four bits, one for each side. Comparing the masked flags with the
            // whole of wxALL demands a border on all four, where a plain non-zero test would
            // accept a single side.
            EXPECT_EQ(item->GetFlag() & wxALL, wxALL);
        }
    }

    wxRadioBox* modes = dialog->GetEvoModeChoice();
    EXPECT_TRUE(modes->GetLabel().empty());
    ASSERT_EQ(modes->GetCount(), 3u);
    EXPECT_EQ(modes->GetString(0), "Normal");
    EXPECT_EQ(modes->GetString(1), "Simulation");
    EXPECT_EQ(modes->GetString(2), "Embedded-NN");
    EXPECT_EQ(modes->GetColumnCount(), 1u); // one below the other

    wxChoice* reproduction = dialog->GetReproductionChoice();
    ASSERT_EQ(reproduction->GetCount(), 1u);
    EXPECT_EQ(reproduction->GetString(0), "Truncation");
    EXPECT_EQ(reproduction->GetSelection(), 0);

    // The buttons, centred below the rows.
    wxSizerItem* buttonRow = items[i];
    // The loop has moved i past the nine rows, so it is now 9 and names the tenth item.
    ASSERT_NE(buttonRow->GetSizer(), nullptr);
    EXPECT_TRUE(buttonRow->GetFlag() & wxALIGN_CENTER_HORIZONTAL);
    // 5100 and 5101 are the values of wxID_OK and wxID_CANCEL, the ids by which other tests here
    // look up the same buttons.
    wxButton* ok = dynamic_cast<wxButton*>(dialog->FindWindow(5100));
    wxButton* cancel = dynamic_cast<wxButton*>(dialog->FindWindow(5101));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->GetLabel(), "Ok");
    EXPECT_EQ(cancel->GetLabel(), "Cancel");
    EXPECT_EQ(buttonRow->GetSizer()->GetItem(ok)->GetWindow(), ok);
}

TEST_F(EvoSettingsDialogTest, ShowsTheDriversValues)
{
    evo->SetEvoMode(SIMULATION);
    // This seed is above 2147483647, the largest signed 32-bit number. Formatted as signed it
    // would read -294967296, so the expected text shows that the field treats it as unsigned.
    evo->SetSeed(4000000000u);
    ASSERT_TRUE(dialog->TransferDataToWindow());
    EXPECT_EQ(dialog->GetSeedText()->GetValue(), "4000000000");
    EXPECT_EQ(dialog->GetGenerationsText()->GetValue(), "200");
    EXPECT_EQ(dialog->GetEpochsText()->GetValue(), "2");
    EXPECT_EQ(dialog->GetLifetimeText()->GetValue(), "40");
    EXPECT_EQ(dialog->GetCycleTimeText()->GetValue(), "100");
    // The radio box is compared by position: 0 is normal, 1 simulation and 2 embedded, in the
    // order of the labels checked above.
    EXPECT_EQ(dialog->GetEvoModeChoice()->GetSelection(), 1);

    evo->SetEvoMode(EMBEDDED_NN);
    ASSERT_TRUE(dialog->TransferDataToWindow());
    EXPECT_EQ(dialog->GetEvoModeChoice()->GetSelection(), 2);
}

TEST_F(EvoSettingsDialogTest, TheBoxesFollowTheOperatorList)
{
    const struct
    {
        bool crossover, mutation;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "crossover " << c.crossover << ", mutation " << c.mutation);
        // Replaces the driver's whole operator list, so no case depends on the one before it.
        SetOperators(c.crossover, c.mutation);
        // Start from the opposite ticks: the transfer clears both first.
        dialog->GetCrossoverBox()->SetValue(!c.crossover);
        dialog->GetMutationBox()->SetValue(!c.mutation);
        ASSERT_TRUE(dialog->TransferDataToWindow());
        EXPECT_EQ(dialog->GetCrossoverBox()->GetValue(), c.crossover);
        EXPECT_EQ(dialog->GetMutationBox()->GetValue(), c.mutation);
    }
}

TEST_F(EvoSettingsDialogTest, OkAppliesEveryField)
{
    ASSERT_TRUE(dialog->TransferDataToWindow());
    // 4294967295 is the largest unsigned 32-bit value and must still be accepted. One more is
    // among the bad fields further down.
    Fill("4294967295", "17", "3", "5", "250");
    dialog->GetEvoModeChoice()->SetSelection(1);
    dialog->GetCrossoverBox()->SetValue(false);
    dialog->GetMutationBox()->SetValue(true);
    ASSERT_TRUE(dialog->TransferDataFromWindow());

    EXPECT_EQ(evo->GetSeed(), 4294967295u);
    EXPECT_EQ(evo->GetNumGenerations(), 17);
    EXPECT_EQ(evo->GetNumEpochs(), 3);
    EXPECT_EQ(evo->GetLifetime(), 5u);
    EXPECT_EQ(evo->GetCycleTime(), 250u);
    EXPECT_EQ(evo->GetEvoMode(), SIMULATION);
    // With crossover unticked the mutation moves up to index 0; positions in the list are not
    // reserved for a kind of operator.
    ASSERT_EQ(evo->GetNumGenOperators(), 1);
    Mutation* mutation = dynamic_cast<Mutation*>(evo->GetGenOperator(0));
    ASSERT_NE(mutation, nullptr);
    EXPECT_FLOAT_EQ(mutation->GetRate(), Mutation::DEFAULT_RATE);
    // A transfer in which every field is usable reports nothing.
    EXPECT_TRUE(status.Lines().empty()) << status.Dump();
}

TEST_F(EvoSettingsDialogTest, BothBoxesGiveCrossoverThenMutationAndNoneAnEmptyList)
{
    // The driver starts with a mutation alone, so ticking crossover must put the new operator in
    // front of it and not append it. The rates are compared with the class defaults, although this
    // mutation was made with 0.2.
    SetOperators(false, true);
    ASSERT_TRUE(dialog->TransferDataToWindow());
    dialog->GetCrossoverBox()->SetValue(true);
    dialog->GetMutationBox()->SetValue(true);
    ASSERT_TRUE(dialog->TransferDataFromWindow());
    ASSERT_EQ(evo->GetNumGenOperators(), 2);
    Crossover* crossover = dynamic_cast<Crossover*>(evo->GetGenOperator(0));
    Mutation* mutation = dynamic_cast<Mutation*>(evo->GetGenOperator(1));
    ASSERT_NE(crossover, nullptr);
    ASSERT_NE(mutation, nullptr);
    EXPECT_FLOAT_EQ(crossover->GetRate(), Crossover::DEFAULT_RATE);
    EXPECT_FLOAT_EQ(mutation->GetRate(), Mutation::DEFAULT_RATE);

    dialog->GetCrossoverBox()->SetValue(false);
    dialog->GetMutationBox()->SetValue(false);
    ASSERT_TRUE(dialog->TransferDataFromWindow());
    EXPECT_EQ(evo->GetNumGenOperators(), 0);
    // Asking for an operator beyond the end of the list is expected to give null, here with index
    // 0 on an empty list.
    EXPECT_EQ(evo->GetGenOperator(0), nullptr);
}

// A field whose text cannot be used: that setting stays, the others are
// applied; only a non-empty text is reported.
struct BadField
{
    // Becomes the last part of the test's name, so it may hold just letters, digits and
    // underscores and must be unique among the cases.
    const char* name;
    int field; // 0 seed, 1 generations, 2 epochs, 3 lifetime, 4 cycle time
    const char* text;
    bool reported;
};

// GoogleTest finds this overload through the namespace of BadField and prints the case's name in
// its messages instead of the raw bytes of the struct.
void PrintTo(const BadField& c, std::ostream* os)
{
    *os << c.name;
}

// The base fixture already derives from testing::Test, so only the parameter interface is added.
// Each case gets its own driver and dialog.
class EvoSettingsDialogBadField : public EvoSettingsDialogTest, public ::testing::WithParamInterface<BadField>
{
};

// Fills five usable texts, replaces the one at the case's index and applies them all. For "70000"
// in field 1 the generations stay at 200, while the seed becomes 99, the epochs 3, the lifetime 5
// and the cycle time 250.
TEST_P(EvoSettingsDialogBadField, LeavesThatSettingUnchanged)
{
    const BadField& c = GetParam();
    ASSERT_TRUE(dialog->TransferDataToWindow());
    wxString texts[5] = {"99", "17", "3", "5", "250"};
    texts[c.field] = c.text;
    Fill(texts[0], texts[1], texts[2], texts[3], texts[4]);
    // One unusable field does not make the transfer fail; it still returns true.
    ASSERT_TRUE(dialog->TransferDataFromWindow());

    EXPECT_EQ(evo->GetSeed(), c.field == 0 ? 4242u : 99u);
    EXPECT_EQ(evo->GetNumGenerations(), c.field == 1 ? 200 : 17);
    EXPECT_EQ(evo->GetNumEpochs(), c.field == 2 ? 2 : 3);
    EXPECT_EQ(evo->GetLifetime(), c.field == 3 ? 40u : 5u);
    EXPECT_EQ(evo->GetCycleTime(), c.field == 4 ? 100u : 250u);
    // Compares both ways: an unusable text must leave a message, and an empty one must leave none.
    EXPECT_EQ(status.Contains("EvoSettingsDialog - "), c.reported) << status.Dump();
    if (c.reported)
    {
        EXPECT_TRUE(status.Contains(c.text)) << status.Dump();
    }
}

// Several texts lie just past a limit or would pass a lenient parser. 4294967296 is 2 to the power
// 32 and 65536 is 2 to the power 16; 70000 cut to 16 bits would become 4464. A parser that stops
// at the first bad character would read "12abc" as 12 and "1.5" as 1, and one that skips blanks
// would take " 7". A cycle time of 0 is a number but is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvoSettingsDialogBadField,
    ::testing::Values(BadField{"seed_letters", 0, "12abc", true}, BadField{"seed_empty", 0, "", false},
                      BadField{"seed_too_large", 0, "4294967296", true},
                      BadField{"generations_letters", 1, "12abc", true},
                      BadField{"generations_empty", 1, "", false},
                      BadField{"generations_beyond_16_bits", 1, "70000", true},
                      BadField{"epochs_negative", 2, "-3", true}, BadField{"epochs_empty", 2, "", false},
                      BadField{"epochs_65536", 2, "65536", true}, BadField{"lifetime_blank", 3, " 7", true},
                      BadField{"lifetime_fraction", 3, "1.5", true}, BadField{"lifetime_empty", 3, "", false},
                      BadField{"cycle_time_letters", 4, "12abc", true},
                      BadField{"cycle_time_zero", 4, "0", true}, BadField{"cycle_time_empty", 4, "", false}),
    [](const ::testing::TestParamInfo<BadField>& info) { return std::string(info.param.name); });

TEST_F(EvoSettingsDialogTest, NothingChangesWhileAJobRuns)
{
    // A real-time evaluation of 40 s keeps the worker busy.
    ASSERT_EQ(0, evo->Start());
    ASSERT_TRUE(evo->IsRunning());
    // Showing the driver's values is still allowed during a job; applying them is what gets
    // refused.
    ASSERT_TRUE(dialog->TransferDataToWindow());
    Fill("1", "2", "3", "4", "5");
    dialog->GetCrossoverBox()->SetValue(false);
    dialog->GetMutationBox()->SetValue(false);
    dialog->GetEvoModeChoice()->SetSelection(1);

    wxWindow* ok = dialog->FindWindow(wxID_OK);
    // Sends the update event at once, so the button's state can be checked without waiting for
    // idle time. The same call is needed after the job ends, before the button is enabled again.
    ok->UpdateWindowUI();
    EXPECT_FALSE(ok->IsEnabled());
    EXPECT_FALSE(dialog->TransferDataFromWindow());
    EXPECT_TRUE(status.Contains("EvoSettingsDialog - A job is running")) << status.Dump();
    EXPECT_EQ(evo->GetSeed(), 4242u);
    EXPECT_EQ(evo->GetNumGenerations(), 200);
    EXPECT_EQ(evo->GetCycleTime(), 100u);
    EXPECT_EQ(evo->GetEvoMode(), NORMAL);
    // Both boxes were cleared, so a list of two shows that the operators the driver was created
    // with are still in place.
    EXPECT_EQ(evo->GetNumGenOperators(), 2);

    // Once the job has ended the settings can be changed again.
    evo->Stop();
    evo->CleanUp();
    ASSERT_FALSE(evo->IsRunning());
    ok->UpdateWindowUI();
    EXPECT_TRUE(ok->IsEnabled());
    // The texts and ticks entered during the job are still in the dialog, so this second attempt
    // applies them: seed 1 and no operators.
    EXPECT_TRUE(dialog->TransferDataFromWindow());
    EXPECT_EQ(evo->GetSeed(), 1u);
    EXPECT_EQ(evo->GetNumGenOperators(), 0);
}

// The dialog of the real window's Evolution > Settings command.
class SettingsMenuTest : public ControllerTest
{
protected:
    // The timer goes first because its handler uses this fixture and the test's callback. Deleting
    // it is harmless when no test created one, as the pointer is then null.
    void TearDown() override
    {
        delete mTimer;
        ControllerTest::TearDown();
    }

    // Acts on the modal settings dialog as soon as it shows.
    void WhenTheDialogShows(const std::function<void(EvoSettingsDialog*)>& act)
    {
        // Call this before posting the menu command. A modal dialog runs its own event loop, and
        // the timer keeps firing inside it, which is how the test reaches the dialog while the
        // command is still waiting for it to close.
        mTimer = new wxTimer();
        // The callback is captured by value because the parameter is gone by the time the timer
        // fires. Whatever the callback itself captured by reference must live until the dialog has
        // closed.
        mTimer->Bind(wxEVT_TIMER, [this, act](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows)
            {
                EvoSettingsDialog* dialog = dynamic_cast<EvoSettingsDialog*>(window);
                if (dialog && dialog->IsModal() && dialog->IsShownOnScreen())
                {
                    // Stopped before acting, because the callback may pump events: a pause of 200
                    // ms would let a 20 ms timer fire again and run the callback a second time on
                    // the same dialog.
                    mTimer->Stop();
                    mShown = true;
                    act(dialog);
                    // Leaves the loop at once, since the callback may have closed the dialog and
                    // changed the list being walked.
                    return;
                }
            }
        });
        mTimer->Start(20);
    }

    wxTimer* mTimer = nullptr;
    bool mShown = false;
};

TEST_F(SettingsMenuTest, OkSetsTheNewSettings)
{
    EvoModel* evo = mController->GetEvoModel();
    evo->SetNumGenerations(200);
    evo->SetNumEpochs(2);
    wxString shownGenerations;
    // Copies the shown text out for checking later, when the dialog may no longer exist. One field
    // gets a usable value and another an unusable one, so a single Ok covers both outcomes.
    WhenTheDialogShows([&](EvoSettingsDialog* dialog) {
        shownGenerations = dialog->GetGenerationsText()->GetValue();
        dialog->GetGenerationsText()->ChangeValue("12");
        dialog->GetEpochsText()->ChangeValue("12abc");
        dialog->GetMutationBox()->SetValue(false);
        // Gives the dialog time to paint before the screenshot is taken.
        PumpEventsFor(200);
        EXPECT_FALSE(SaveScreenshot(dialog, "evosettingsdialog").empty());
        // The user's click on "Ok".
        wxWindow* ok = dialog->FindWindow(wxID_OK);
        // The simulator works in screen coordinates, so the click goes to the middle of the
        // button's screen rectangle: a left edge at 100 and a width of 80 give x = 140.
        const wxRect rect = ok->GetScreenRect();
        wxUIActionSimulator mouse;
        mouse.MouseMove(rect.GetX() + rect.GetWidth() / 2, rect.GetY() + rect.GetHeight() / 2);
        // Lets the pointer's move be handled before the button is pressed.
        wxYield();
        mouse.MouseClick(wxMOUSE_BTN_LEFT);
    });
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_SETTINGS));
    // The log line marks the end of the command; the driver is not checked before it appears or
    // ten seconds have passed.
    ASSERT_TRUE(PumpEventsUntil([this] { return LogText().Contains("New evolution settings have been set."); }, 10000))
        << LogText();
    EXPECT_TRUE(mShown);
    EXPECT_EQ(shownGenerations, "200");
    EXPECT_EQ(evo->GetNumGenerations(), 12);
    // "12abc" was refused, so the epochs keep the 2 set above, while the generations from the same
    // dialog were applied.
    EXPECT_EQ(evo->GetNumEpochs(), 2);
    ASSERT_EQ(evo->GetNumGenOperators(), 1);
    EXPECT_EQ(evo->GetGenOperator(0)->GetType(), CROSSOVER);
    EXPECT_TRUE(LogText().Contains("\"12abc\" is not an unsigned decimal number")) << LogText();
    EXPECT_FALSE(LogText().Contains("Evolution settings unchanged."));
}

TEST_F(SettingsMenuTest, CancelChangesNothing)
{
    EvoModel* evo = mController->GetEvoModel();
    // Read from the driver, as this test sets no seed of its own, and compared again after the
    // dialog has closed.
    const unsigned int seed = evo->GetSeed();
    WhenTheDialogShows([&](EvoSettingsDialog* dialog) {
        dialog->GetSeedText()->ChangeValue("17");
        dialog->GetCrossoverBox()->SetValue(false);
        dialog->GetMutationBox()->SetValue(false);
        // Hands the dialog a button event directly instead of moving the mouse. The event carries
        // the Cancel id and the button as its source, as a real click would.
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(dialog->FindWindow(wxID_CANCEL));
        dialog->GetEventHandler()->ProcessEvent(click);
    });
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_SETTINGS));
    ASSERT_TRUE(PumpEventsUntil([this] { return LogText().Contains("Evolution settings unchanged."); }, 10000))
        << LogText();
    EXPECT_TRUE(mShown);
    EXPECT_EQ(evo->GetSeed(), seed);
    // Both boxes were cleared before cancelling, so two remaining operators show that the ticks
    // were dropped along with the text.
    EXPECT_EQ(evo->GetNumGenOperators(), 2);
    EXPECT_FALSE(LogText().Contains("New evolution settings have been set."));
}

} // namespace
