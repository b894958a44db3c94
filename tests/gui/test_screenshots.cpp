// Pictures of every page of the view and of the dialogs each menu command
// opens, at the window's default size (600 x 450) and full screen, with a
// window manager drawing the title bars. They go into the build's
// screenshot directory for a person to look at; the tests check that each
// picture was taken and that the dialogs show their whole title.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include "app/evomodel.h"
#include "app/modelsettings.h"
#include "controllerfixture.h"
#include "ga/population.h"
#include "gui/evoview.h"
#include "gui/guiprompt.h"
#include "support/scriptedprompt.h"
#include "support/tempdir.h"
#include "support/windowmanager.h"
#include "utils/factoryengine.h"

namespace
{

// While it exists, photographs every window other than the main window that
// the program shows, then closes it as the title bar's close button does (a
// cancel). It works from a thread of its own and through the X server only,
// so that it sees the window system's own dialogs (message boxes) too,
// whose modal loops run no timers of the program.
class DialogPhotographer
{
public:
    struct Picture
    {
        wxString title;
        wxString name; // empty when the picture could not be taken
        int width;     // of the dialog with its frame
    };

    explicit DialogPhotographer(const wxString& prefix)
        : mPrefix(prefix), mThread([this] { Watch(); })
    {
    }
    ~DialogPhotographer()
    {
        mStop = true;
        mThread.join();
    }

    std::vector<Picture> Pictures()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mPictures;
    }

private:
    void Watch()
    {
        std::set<unsigned long> done;
        while (!mStop)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (const auto& window : VisibleTopLevelWindows())
            {
                if (window.second.StartsWith("Moravel 1.0") || window.second == "openbox" || done.count(window.first))
                    continue;
                done.insert(window.first);
                // Painted once it has been up for a moment.
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                const wxRect area = FrameArea(window.first);
                Picture picture{window.second, wxString(), area.GetWidth()};
                {
                    std::lock_guard<std::mutex> lock(mMutex);
                    picture.name = wxString::Format("%s-%d", mPrefix, (int)mPictures.size() + 1);
                }
                if (SaveScreenArea(area, picture.name).empty())
                    picture.name.clear();
                SendCloseRequest(window.first);
                std::lock_guard<std::mutex> lock(mMutex);
                mPictures.push_back(picture);
            }
        }
    }

    wxString mPrefix;
    std::atomic<bool> mStop{false};
    std::mutex mMutex;
    std::vector<Picture> mPictures;
    std::thread mThread;
};

class ScreenshotTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mManager.IsRunning());
        ASSERT_TRUE(wxMkdir(mTemp.File("data")));
        mCwd = std::make_unique<WorkingDirectory>(mTemp.Path());
        mController = new Controller(&mPrompt);
        mController->Show(true);
        ASSERT_TRUE(PumpEventsUntil([&] { return FindTopLevelWindow("Moravel 1.0") != 0; }, 5000));
        if (FullScreen())
        {
            // The whole screen, as a maximised window has it.
            const wxRect screen = wxDisplay((unsigned int)0).GetClientArea();
            mController->SetSize(screen);
            PumpEventsUntil([&] { return mController->GetSize().GetWidth() > 1000; }, 3000);
        }
        PumpEventsFor(400);
        mSize = FullScreen() ? "full" : "600x450";
    }

    void TearDown() override
    {
        if (mController)
        {
            mController->Close(true);
            EXPECT_TRUE(WaitForDestruction(mController, 20000));
        }
        mCwd.reset();
    }

    bool FullScreen() const { return GetParam(); }

    // Chooses the menu item and photographs the dialogs it opens until the
    // command has been handled.
    std::vector<DialogPhotographer::Picture> Chain(const wxString& name, int id)
    {
        DialogPhotographer photographer(name + "-" + mSize);
        EXPECT_TRUE(PostMenuCommand(mController, id)) << name;
        bool reached = false;
        auto probe = [&](wxCommandEvent&) { reached = true; };
        mController->Bind(wxEVT_MENU, probe, wxID_HIGHEST + 90);
        wxQueueEvent(mController, new wxCommandEvent(wxEVT_MENU, wxID_HIGHEST + 90));
        EXPECT_TRUE(PumpEventsUntil([&] { return reached; }, 30000)) << name;
        mController->Unbind(wxEVT_MENU, probe, wxID_HIGHEST + 90);
        PumpEventsFor(100);
        const std::vector<DialogPhotographer::Picture> pictures = photographer.Pictures();
        for (const DialogPhotographer::Picture& picture : pictures)
        {
            EXPECT_FALSE(picture.name.empty()) << picture.title;
            // The title bar holds the title beside its buttons.
            EXPECT_GE(picture.width, mController->GetTextExtent(picture.title).GetWidth() + 100)
                << name << ": the dialog is too narrow for its title \"" << picture.title << "\"";
        }
        return pictures;
    }

    int ItemWithLabel(int submenu, const wxString& label) const
    {
        for (wxMenuItem* item : mController->GetMenuBar()->FindItem(submenu)->GetSubMenu()->GetMenuItems())
            if (item->GetItemLabelText() == label)
                return item->GetId();
        return 0;
    }

    void ShootPages(const wxString& state)
    {
        EvoView* view = mController->GetEvoView();
        ASSERT_NE(nullptr, view);
        for (int page = 1; page <= EvoView::NumModes; ++page)
        {
            PumpEventsFor(250);
            mController->Update();
            EXPECT_FALSE(SaveScreenshot(mController, wxString::Format("page%d-%s-%s", page, state, mSize)).empty());
            wxMouseEvent click(wxEVT_LEFT_DOWN);
            click.SetEventObject(view);
            view->GetEventHandler()->ProcessEvent(click);
        }
        EXPECT_EQ(1, view->GetMode());
    }

    TestWindowManager mManager;
    TempDir mTemp;
    std::unique_ptr<WorkingDirectory> mCwd;
    GuiPrompt mPrompt;
    wxWeakRef<Controller> mController;
    wxString mSize;
};

TEST_P(ScreenshotTest, EveryPageBeforeDuringAndAfterARun)
{
    ShootPages("start");
    // A short run of the Dummy robot; its first experiment's question for a
    // data set gets no answer.
    {
        ScriptedPrompt scripted;
        scripted.CancelUnscripted();
        ASSERT_TRUE(PostMenuCommand(mController, ItemWithLabel(ID_MENU_OPTIONS_ROBOT, "Dummy [no communication]")));
        PumpEventsFor(200);
        ASSERT_TRUE(PostMenuCommand(mController, ItemWithLabel(ID_MENU_OPTIONS_EXPERIMENT, "Dummy")));
        PumpEventsFor(200);
    }
    EvoModel* model = mController->GetEvoModel();
    model->SetEvoMode(SIMULATION);
    model->SetLifetime(1);
    model->SetNumGenerations(60000);
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_RUN));
    ASSERT_TRUE(PumpEventsUntil([&] { return model->GetFitnessHistory().GetSize() >= 3; }, 60000));
    ShootPages("running");
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_PAUSE));
    ASSERT_TRUE(PumpEventsUntil([&] { return model->IsPaused() && mController->GetMenuMode() == MENU_MODE_NORMAL; },
                                10000));
    EXPECT_EQ(1u, Chain("paused-question", ID_MENU_FILE_NEW_POP).size());
    ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_STOP));
    ASSERT_TRUE(PumpEventsUntil([&] { return mController->GetMenuMode() == MENU_MODE_NORMAL && !model->IsPaused(); },
                                10000));
    ShootPages("finished");
}

TEST_P(ScreenshotTest, TheDialogsOfTheMenus)
{
    const struct
    {
        const char* name;
        int id;
    } chains[] = {
        {"new-population", ID_MENU_FILE_NEW_POP},
        {"evolution-settings", ID_MENU_EVOLUTION_SETTINGS},
        {"link", ID_MENU_OPTIONS_COMMLINK_FIRST},
        {"robot-khepera", ItemWithLabel(ID_MENU_OPTIONS_ROBOT, "Khepera")},
        {"network-sigmoid", ID_MENU_OPTIONS_NN_SIGMOID},
        {"network-spiking", ID_MENU_OPTIONS_NN_SPIKING},
        {"genome-encoding", ID_MENU_OPTIONS_ENCODING},
        {"about", ID_MENU_HELP_ABOUT},
    };
    for (const auto& chain : chains)
    {
        SCOPED_TRACE(chain.name);
        if (chain.id == 0)
            continue;
        EXPECT_FALSE(Chain(chain.name, chain.id).empty());
    }
}

TEST_P(ScreenshotTest, TheHelpWindowOpensAtAReadableSize)
{
    {
        // The page is found relative to the working directory.
        WorkingDirectory source(MORAVEL_SOURCE_DIR);
        ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_HELP_HELP));
        ASSERT_TRUE(PumpEventsUntil([] { return FindTopLevelWindow("Moravel help") != 0; }, 5000));
    }
    PumpEventsFor(500);
    const unsigned long help = FindTopLevelWindow("Moravel help");
    const wxRect area = FrameArea(help);
    EXPECT_GE(area.GetWidth(), 700);
    EXPECT_GE(area.GetHeight(), 500);
    EXPECT_FALSE(SaveScreenArea(area, "help-" + mSize).empty());
    SendCloseRequest(help);
    PumpEventsUntil([] { return FindTopLevelWindow("Moravel help") == 0; }, 5000);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenshotTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "FullScreen" : "DefaultSize";
                         });

} // namespace
