// The window as a window manager shows it: the title bar's close button (a
// WM_DELETE_WINDOW request) with and without a running job, and the real
// program's start on a decorated display.
#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "app/evomodel.h"
#include "app/modelsettings.h"
#include "utils/factoryengine.h"
#include "controllerfixture.h"
#include "support/tempdir.h"
#include "support/windowmanager.h"

namespace
{

const char* const kTitle = "Moravel 1.0";

class WindowManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mManager.IsRunning()) << "openbox did not start on the display";
        mCwd = std::make_unique<WorkingDirectory>(mTemp.Path());
        mController = new Controller(&mPrompt);
        mController->Show(true);
        ASSERT_TRUE(PumpEventsUntil([&] { return (mWindow = FindTopLevelWindow(kTitle)) != 0; }, 5000));
        // The window manager has decorated and mapped it.
        PumpEventsFor(100);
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

    // A run of the Dummy robot that lasts until it is stopped.
    void StartLongRun()
    {
        // Its first experiment may ask for a data set: not given.
        mPrompt.CancelUnscripted();
        ChooseItem(ID_MENU_OPTIONS_ROBOT, "Dummy [no communication]");
        ASSERT_TRUE(PumpEventsUntil([&] { return mController->GetModelSettings()->GetRobotID() == FourCC("Dumm"); },
                                    5000));
        ChooseItem(ID_MENU_OPTIONS_EXPERIMENT, "Dummy");
        PumpEventsFor(100);
        EvoModel* model = mController->GetEvoModel();
        model->SetEvoMode(SIMULATION);
        model->SetLifetime(1);
        model->SetNumGenerations(60000);
        ASSERT_TRUE(PostMenuCommand(mController, ID_MENU_EVOLUTION_RUN));
        ASSERT_TRUE(PumpEventsUntil([&] { return model->IsRunning(); }, 5000));
    }

    // Chooses the item `label` of the Options submenu `submenu`.
    void ChooseItem(int submenu, const wxString& label)
    {
        for (wxMenuItem* item : mController->GetMenuBar()->FindItem(submenu)->GetSubMenu()->GetMenuItems())
            if (item->GetItemLabelText() == label)
            {
                ASSERT_TRUE(PostMenuCommand(mController, item->GetId()));
                return;
            }
        FAIL() << "no item " << label;
    }

    TestWindowManager mManager;
    TempDir mTemp;
    std::unique_ptr<WorkingDirectory> mCwd;
    RecordingPrompt mPrompt;
    wxWeakRef<Controller> mController;
    unsigned long mWindow = 0;
};

TEST_F(WindowManagerTest, TheCloseButtonClosesAnIdleWindowAtTheFirstClick)
{
    ASSERT_TRUE(SendCloseRequest(mWindow));
    EXPECT_TRUE(WaitForDestruction(mController, 2000));
    // Nothing was asked: no job ran.
    EXPECT_TRUE(mPrompt.Asked().empty());
}

TEST_F(WindowManagerTest, DuringARunTheCloseButtonAsksAndNoKeepsTheWindow)
{
    StartLongRun();
    mPrompt.Answer(ScriptedPrompt::MESSAGE, wxNO);
    ASSERT_TRUE(SendCloseRequest(mWindow));
    ASSERT_TRUE(PumpEventsUntil([&] { return mPrompt.lastMessage == Controller::CLOSE_QUESTION; }, 5000));
    EXPECT_EQ(wxYES_NO, mPrompt.lastStyle & wxYES_NO);
    PumpEventsFor(300);
    ASSERT_TRUE(mController);
    EXPECT_TRUE(mController->GetEvoModel()->IsRunning());
    EXPECT_EQ(MENU_MODE_EVOLUTION, mController->GetMenuMode());

    // Yes stops the run and closes the window.
    mPrompt.Answer(ScriptedPrompt::MESSAGE, wxYES);
    ASSERT_TRUE(SendCloseRequest(mWindow));
    EXPECT_TRUE(WaitForDestruction(mController, 10000));
    int asked = 0;
    for (const wxString& question : mPrompt.Asked())
        asked += question.StartsWith("message: Quit Moravel: ") ? 1 : 0;
    EXPECT_EQ(2, asked);
}

// The real program on a display with a window manager: its standard error
// holds no GTK complaint once the window is up, and the close button ends it.
TEST(ProgramStartTest, NoGtkCriticalLineAtStart)
{
    TestWindowManager manager;
    ASSERT_TRUE(manager.IsRunning());
    // A window of an earlier test of this process may still be going.
    ASSERT_TRUE(PumpEventsUntil([] { return FindTopLevelWindow(kTitle) == 0; }, 5000))
        << "another window of the program is open";
    TempDir dir;
    const std::string err(dir.File("stderr.txt").utf8_str());
    const std::string cwd(dir.Path().utf8_str());
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_WRONLY);
        if (e < 0 || null < 0 || chdir(cwd.c_str()) != 0)
            _exit(126);
        dup2(null, 1);
        dup2(e, 2);
        execl(MORAVEL_EXE, MORAVEL_EXE, (char*)nullptr);
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    unsigned long window = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(window = FindTopLevelWindow(kTitle)) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(0u, window);
    // Long enough for the window manager's decoration and the first layout.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(SendCloseRequest(window));
    int status = -1;
    for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waitpid(pid, &status, WNOHANG) == 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the program did not end on the close request";
    }
    const std::string errors = TempDir::Read(dir.File("stderr.txt"));
    EXPECT_EQ(std::string::npos, errors.find("Gtk-CRITICAL")) << errors;
    EXPECT_EQ(std::string::npos, errors.find("Gtk-WARNING")) << errors;
}

} // namespace
