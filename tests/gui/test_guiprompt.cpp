/*
 * Runs the real wxWidgets dialogs behind GuiPrompt and checks what each call returns for the
 * button pressed. A modal dialog blocks the calling test, so a DialogAnswer is set up first and
 * its timer works inside the dialog's own event loop: it finds the dialog, fills in or measures
 * its controls and presses a button. The prompt call then returns, and the test compares the
 * result with what the answer object recorded. The file flags are checked without opening a
 * dialog.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/choicdlg.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/numdlg.h>
#include <wx/spinctrl.h>
#include <wx/textdlg.h>
#include <wx/timer.h>

#include "gui/guiprompt.h"
#include "support/guitest.h"

namespace
{

// Answers the next modal dialog of type T: once it shows, `fill` may change
// its controls, then its button `button` is pressed as a user would press it.
template <class T>
class DialogAnswer
{
public:
    // Must be constructed before the prompt call that opens the dialog, and must outlive it,
    // because the timer handler keeps a pointer to this object.
    DialogAnswer(int button, std::function<void(T*)> fill = nullptr)
    {
        mTimer.Bind(wxEVT_TIMER, [this, button, fill](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows)
            {
                T* dialog = dynamic_cast<T*>(window);
                // A dialog that exists but is not modal yet is passed over and met again on a
                // later tick.
                if (!dialog || !dialog->IsModal())
                    continue;
                // The timer repeats, so it is stopped before anything else. Otherwise another tick
                // during `fill` or the closing could press the button twice.
                mTimer.Stop();
                mShown = true;
                // Taken while the dialog is still open. It only asks that the dialog covers the
                // middle of the display, not that the two centres coincide.
                mCentred = dialog->GetScreenRect().Contains(wxGetDisplaySize().x / 2, wxGetDisplaySize().y / 2);
                if (fill)
                    fill(dialog);
                wxCommandEvent click(wxEVT_BUTTON, button);
                click.SetEventObject(dialog);
                // Handled synchronously, so the dialog has reacted to the button by the time this
                // returns.
                dialog->GetEventHandler()->ProcessEvent(click);
                // One object answers one dialog. Leaving here also avoids walking on through a
                // window list that the closing may have changed.
                return;
            }
        });
        // Polls every 20 ms until a matching dialog appears. If none does, Shown() stays false,
        // which is why the tests check it.
        mTimer.Start(20);
    }

    bool Shown() const { return mShown; }
    bool Centred() const { return mCentred; }

private:
    wxTimer mTimer;
    bool mShown = false;
    bool mCentred = false;
};

} // namespace

TEST(GuiPromptTest, TextEntryGivesTheTypedTextOnOk)
{
    GuiPrompt prompt;
    DialogAnswer<wxTextEntryDialog> answer(wxID_OK, [](wxTextEntryDialog* d) { d->SetValue("0.25"); });
    wxString value = "1.000000";
    EXPECT_TRUE(prompt.GetText("Threshold?", "Settings", value));
    EXPECT_TRUE(answer.Shown());
    EXPECT_TRUE(answer.Centred());
    EXPECT_EQ(value, "0.25");
}

TEST(GuiPromptTest, CancelledTextEntryKeepsTheValue)
{
    GuiPrompt prompt;
    // Text is typed before cancelling, so the test would notice if GetText copied it out
    // regardless of the button.
    DialogAnswer<wxTextEntryDialog> answer(wxID_CANCEL, [](wxTextEntryDialog* d) { d->SetValue("typed"); });
    wxString value = "kept";
    EXPECT_FALSE(prompt.GetText("Name?", "Settings", value));
    EXPECT_TRUE(answer.Shown());
    EXPECT_EQ(value, "kept");
}

TEST(GuiPromptTest, NumberEntryGivesTheNumberOrMinusOne)
{
    struct Case
    {
        int button;
        long expected;
    };
    // -1 can't be mistaken for an entered number, since the range asked for below is 1 to 500.
    const Case cases[] = {{wxID_OK, 123}, {wxID_CANCEL, -1}};
    for (const Case& c : cases)
    {
        GuiPrompt prompt;
        DialogAnswer<wxNumberEntryDialog> answer(c.button, [](wxNumberEntryDialog* d) {
            wxSpinCtrl* spin = nullptr;
            for (wxWindow* child : d->GetChildren())
                if (!spin)
                    spin = dynamic_cast<wxSpinCtrl*>(child);
            // A failed ASSERT leaves only this lambda. The button is still pressed afterwards, so
            // the dialog closes and the test doesn't hang.
            ASSERT_NE(spin, nullptr);
            // Differs from the initial 60, so a result of 123 has to come from the control.
            spin->SetValue(123);
        });
        EXPECT_EQ(prompt.GetNumber("Please specify the size for the new population.", "Number of individuals:",
                                   "New population...", 60, 1, 500),
                  c.expected)
            << "button " << c.button;
        EXPECT_TRUE(answer.Shown());
    }
}

TEST(GuiPromptTest, SingleChoiceGivesTheChosenIndexOrMinusOne)
{
    const wxArrayString choices = wxSplit("first,second,third", ',');
    struct Case
    {
        int button;
        int expected;
    };
    const Case cases[] = {{wxID_OK, 2}, {wxID_CANCEL, -1}};
    for (const Case& c : cases)
    {
        GuiPrompt prompt;
        // Item 2 is selected in both cases while 0 is the preselection, so OK must return the new
        // choice and cancel must ignore it.
        DialogAnswer<wxSingleChoiceDialog> answer(c.button, [](wxSingleChoiceDialog* d) { d->SetSelection(2); });
        EXPECT_EQ(prompt.GetSingleChoice("Which one?", "Choice", choices, 0), c.expected) << "button " << c.button;
        EXPECT_TRUE(answer.Shown());
    }
    // Nothing to choose from: no dialog, the cancel answer.
    EXPECT_EQ(GuiPrompt().GetSingleChoice("Which one?", "Choice", wxArrayString(), 0), -1);
}

TEST(GuiPromptTest, MessageBoxesGiveTheirButtonsAnswerAndShowTheirWholeTitle)
{
    const wxString longTitle = "Configure the extension board of the Khepera robot";
    struct Case
    {
        int style;
        int button;
        int expected;
    };
    // The button ids (wxID_YES) and the answers of a message box (wxYES) are different constants,
    // and the prompt has to translate between them.
    const Case cases[] = {
        {wxYES_NO, wxID_YES, wxYES},
        {wxYES_NO, wxID_NO, wxNO},
        {wxOK, wxID_OK, wxOK},
        {wxOK | wxCANCEL, wxID_CANCEL, wxCANCEL},
    };
    for (const Case& c : cases)
    {
        GuiPrompt prompt;
        int width = 0, titleWidth = 0;
        // With T = wxDialog the first modal dialog of whatever kind matches. The widths are read
        // here because the dialog is no longer open once MessageBox returns.
        DialogAnswer<wxDialog> answer(c.button, [&](wxDialog* d) {
            width = d->GetSize().GetWidth();
            titleWidth = d->GetTextExtent(d->GetTitle()).GetWidth();
        });
        EXPECT_EQ(c.expected, prompt.MessageBox("Is the floor sensor available?", longTitle, c.style))
            << "style " << c.style << " button " << c.button;
        EXPECT_TRUE(answer.Shown());
        EXPECT_GT(width, titleWidth + 100);
    }
}

TEST(GuiPromptTest, AChoiceListShowsEveryItem)
{
    const wxArrayString choices = wxSplit("9600,19200,38400,57600,115200,230400,460800,921600", ',');
    GuiPrompt prompt;
    int perPage = 0;
    DialogAnswer<wxSingleChoiceDialog> answer(wxID_CANCEL, [&](wxSingleChoiceDialog* d) {
        // If no list box is found, perPage stays 0 and the comparison with the eight rates fails.
        for (wxWindow* child : d->GetChildren())
            if (wxListBox* list = dynamic_cast<wxListBox*>(child))
                perPage = list->GetCountPerPage();
    });
    prompt.GetSingleChoice("Please select the baud rate.", "Configure serial port", choices, 0);
    ASSERT_TRUE(answer.Shown());
    EXPECT_GE(perPage, (int)choices.size());
}

TEST(GuiPromptTest, FileFlagsBecomeDialogStyles)
{
    struct Case
    {
        int flags;
        long style;
    };
    const Case cases[] = {
        {PROMPT_FILE_OPEN, wxFD_OPEN},
        {PROMPT_FILE_OPEN | PROMPT_FILE_MUST_EXIST, wxFD_OPEN | wxFD_FILE_MUST_EXIST},
        {PROMPT_FILE_SAVE, wxFD_SAVE},
        {PROMPT_FILE_SAVE | PROMPT_FILE_OVERWRITE, wxFD_SAVE | wxFD_OVERWRITE_PROMPT},
        {0, wxFD_OPEN},
    };
    // The last row passes no flags and must still give an open dialog.
    for (const Case& c : cases)
        EXPECT_EQ(GuiPrompt::FileDialogStyle(c.flags), c.style) << "flags " << c.flags;
}
