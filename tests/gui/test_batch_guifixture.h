#ifndef MORAVEL_TESTS_APP_TEST_BATCH_GUIFIXTURE_H
#define MORAVEL_TESTS_APP_TEST_BATCH_GUIFIXTURE_H

// The real window for the settings-file and batch tests: menu commands are
// chosen as a user does, and the status log is read once the window has
// handled everything queued before.

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "app/evomodel.h"
#include "app/modelsettings.h"
#include "controllerfixture.h"
#include "ga/population.h"

class BatchWindowTest : public ControllerTest
{
protected:
    static constexpr int MARKER_COMMAND = 3999;

    wxMenuBar* Bar() const { return mController->GetMenuBar(); }
    ModelSettings* Settings() const { return mController->GetModelSettings(); }
    EvoModel* Model() const { return mController->GetEvoModel(); }

    // Queues a command behind everything queued so far and waits until the
    // window has handled it; the status lines handled by then are in the log.
    bool HandleQueued()
    {
        bool reached = false;
        auto probe = [&](wxCommandEvent&) { reached = true; };
        mController->Bind(wxEVT_MENU, probe, MARKER_COMMAND);
        wxQueueEvent(mController, new wxCommandEvent(wxEVT_MENU, MARKER_COMMAND));
        const bool done = PumpEventsUntil([&] { return reached; }, 60000);
        mController->Unbind(wxEVT_MENU, probe, MARKER_COMMAND);
        PumpEventsFor(150);
        return done;
    }

    void Choose(int id)
    {
        ASSERT_TRUE(PostMenuCommand(mController, id)) << "item " << id << " cannot be chosen";
        ASSERT_TRUE(HandleQueued());
    }

    // A small population keeps the status log of a run short enough to be
    // shown line by line; clean-ups and new genome lengths keep the size.
    void SmallPopulation()
    {
        mPrompt.Answer(ScriptedPrompt::NUMBER, 4);
        Choose(ID_MENU_FILE_NEW_POP);
        ASSERT_EQ(4, Model()->GetPopulation()->GetSize());
    }

    int ItemWithLabel(int submenu, const wxString& label) const
    {
        for (wxMenuItem* item : Bar()->FindItem(submenu)->GetSubMenu()->GetMenuItems())
            if (item->GetItemLabelText() == label)
                return item->GetId();
        return 0;
    }
};

#endif
