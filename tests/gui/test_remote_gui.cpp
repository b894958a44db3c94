// The window's Control menu for manual control and the remote-control
// server, driven as a user would: the window serves its serial link to a
// Khepera played by moravel-arena, and a second program (moravel-batch on
// the TCP/IP link) evolves through it; manual control without a joystick
// steers the simulated Khepera with the arrow keys while the view shows its
// sensors.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/ffile.h>
#include <wx/socket.h>

#include "app/manualmodel.h"
#include "app/menuids.h"
#include "app/modelsettings.h"
#include "app/servermodel.h"
#include "comm/serialport.h"
#include "comm/simulatedarena.h"
#include "comm/tcpip/commlinkserver.h"
#include "gui/manualview.h"
#include "robot/khepera.h"
#include "controllerfixture.h"
#include "support/arenaprocess.h"
#include "support/batchhelpers.h"
#include "support/scriptedjoystick.h"
#include "support/tempdir.h"

namespace
{
// A port nobody listens on right now.
unsigned short FreePort()
{
    // Port 0 lets the system pick an unused port, and GetLocal reads back which one it picked. The
    // probe closes on return, so a server can then bind that port. If the probe fails the result
    // is 0, which no server can be reached on, so a test that needs the port checks for it.
    wxIPV4address address;
    address.Hostname("127.0.0.1");
    address.Service(0);
    wxSocketServer probe(address, wxSOCKET_REUSEADDR);
    wxIPV4address local;
    return probe.IsOk() && probe.GetLocal(local) ? local.Service() : 0;
}

std::string ReadFile(const wxString& path)
{
    // A file that can't be opened gives an empty string, so the function can also be used inside
    // failure messages.
    wxFFile file(path, "rb");
    wxString text;
    if (file.IsOpened())
        file.ReadAll(&text);
    return std::string(text.utf8_str());
}

bool WriteFile(const wxString& path, const std::string& text)
{
    // Comparing the written count with the size turns a short write into false. The file is closed
    // on return, before a child process reads it.
    wxFFile file(path, "wb");
    return file.IsOpened() && file.Write(text.data(), text.size()) == text.size();
}

// The obstacle-avoidance settings, shortened to one generation of one
// one-second epoch, on the link element `link`.
std::string ObstacleAvoidance(const std::string& link)
{
    // Everything but the link is fixed, the seed included, so two runs that differ only in `link`
    // can be compared generation by generation.
    return " <modelsettings> " + link +
           " <robot-khepera sensormask=\"-121\"> <khepimpl-basic> </khepimpl-basic> </robot-khepera>"
           " <experiment-khepera motor_scale=\"20\"> </experiment-khepera> </modelsettings>"
           " <evomodel seed=\"1\" num_generations=\"1\" num_epochs=\"1\" life_time=\"1\" cycle_time=\"100\""
           " evomode=\"1\" num_gen_operators=\"2\" crossover=\"1\" mutation=\"1\" factory_type=\"1\">"
           " <nn-perceptron weight_num_bits=\"6\"> </nn-perceptron> </evomodel>";
}

// The generation lines of a run's evorun.log (without their times).
std::string GenerationLine(const wxString& log)
{
    // rfind with start 0 is a prefix test: "0\t5.2%17" matches and is cut to "0\t5.2", while
    // "10\t5.2%17" doesn't match because it starts with 1. A line without a percent sign is
    // returned whole, since find then gives npos.
    for (const std::string& line : batchtest::SplitLines(ReadFile(log)))
        if (line.rfind("0\t", 0) == 0)
            return line.substr(0, line.find('%'));
    // An empty result means that generation 0 was never logged. Two such results would compare
    // equal, so a caller has to rule out the empty case first.
    return std::string();
}

class RemoteGuiTest : public ControllerTest
{
protected:
    // wxWidgets wants its sockets initialised from the main thread before another thread uses
    // them, and the server runs in a thread.
    static void SetUpTestSuite() { wxSocketBase::Initialize(); }

    // Posts the command and then handles the queue, so the expectations after a call see what the
    // command did. Work that a command hands to a thread may still be going on; WaitForLog is for
    // that.
    bool Choose(int id)
    {
        if (!PostMenuCommand(mController, id))
            return false;
        return HandleQueuedEvents();
    }
    bool WaitForLog(const wxString& text, int timeoutMs)
    {
        // The search isn't limited to new lines: a text that is already in the log ends the wait
        // at once.
        return PumpEventsUntil([&] { return LogText().Contains(text); }, timeoutMs);
    }

    TempDir mTemp;
};
} // namespace

// Evolves twice with the same settings, first through the window's server and then straight on the
// arena's link, and compares the logged generation.
TEST_F(RemoteGuiTest, TheWindowServesItsSerialLinkToAnEvolutionInAnotherProgram)
{
    const std::string link = std::string(mTemp.File("khepera").utf8_str());
    ArenaProcess arena(MORAVEL_ARENA_EXE, {"--mode", "lockstep", "--seed", "1", "--link", link});
    // The link has to exist before the window's serial port, and later the direct run, are pointed
    // at it.
    ASSERT_TRUE(arena.WaitUntilLinked()) << "moravel-arena did not start";
    SerialPort* port = dynamic_cast<SerialPort*>(mController->GetModelSettings()->GetCommLink());
    ASSERT_NE(nullptr, port);
    port->SetCommPort(wxString::FromUTF8(link.c_str()));
    const unsigned short serverPort = FreePort();
    ASSERT_NE(0, serverPort);
    // The port is set before the server starts, and the same number goes into the batch program's
    // settings below.
    mController->SetServerPort(serverPort);

    ASSERT_TRUE(Choose(ID_MENU_CONTROL_SERVER_START));
    ASSERT_NE(nullptr, mController->GetServerModel()) << LogText();
    EXPECT_TRUE(LogText().Contains("Server thread started.")) << LogText();
    EXPECT_EQ(MENU_MODE_SERVER, mController->GetMenuMode());
    // Serving excludes manual control and a second server.
    ASSERT_TRUE(Choose(ID_MENU_CONTROL_MANUAL_START));
    EXPECT_TRUE(LogText().Contains("Server is running, can't start manual control.")) << LogText();
    EXPECT_EQ(nullptr, mController->GetManualModel());
    ASSERT_TRUE(Choose(ID_MENU_CONTROL_SERVER_START));
    EXPECT_TRUE(LogText().Contains("Server already running.")) << LogText();

    // The evolution in a second program, on the TCP/IP link.
    ASSERT_TRUE(WriteFile(mTemp.File("remote.iconf"),
                          ObstacleAvoidance(wxString::Format("<commlink-tcpip port=\"%d\"> </commlink-tcpip>",
                                                             (int)serverPort)
                                                .ToStdString())));
    {
        // The child runs in the temporary directory, so the relative settings and output names
        // resolve there.
        batchtest::ChildProcess batch({MORAVEL_BATCH_EXE, "--quiet", "remote.iconf", "--output", "remote"},
                                      mTemp.Path(), mTemp.File("remote.out"), mTemp.File("remote.err"));
        ASSERT_TRUE(batch.Started());
        EXPECT_EQ(0, batch.Wait(180000)) << ReadFile(mTemp.File("remote.out")) << ReadFile(mTemp.File("remote.err"));
    }
    // The child can exit before the server has noticed the closed connection. The direct run needs
    // the same arena link, so it waits until the relayed session is over.
    ASSERT_TRUE(WaitForLog("Disconnected.", 10000)) << LogText();
    EXPECT_TRUE(LogText().Contains("Accepting connection with topic \"remote control\".")) << LogText();
    const std::string relayed = GenerationLine(mTemp.File("remote/evorun.log"));
    // Without this, two runs that logged nothing would pass the comparison at the end.
    ASSERT_FALSE(relayed.empty()) << ReadFile(mTemp.File("remote/evorun.log"));
    EXPECT_TRUE(wxFileExists(mTemp.File("remote/best000.ind")));

    // The same run straight on the serial port gives the same generation:
    // the relay changed no byte.
    ASSERT_TRUE(WriteFile(mTemp.File("direct.iconf"),
                          ObstacleAvoidance("<commlink-serialport port=\"" + link + "\"> </commlink-serialport>")));
    {
        batchtest::ChildProcess batch({MORAVEL_BATCH_EXE, "--quiet", "direct.iconf", "--output", "direct"},
                                      mTemp.Path(), mTemp.File("direct.out"), mTemp.File("direct.err"));
        EXPECT_EQ(0, batch.Wait(180000)) << ReadFile(mTemp.File("direct.err"));
    }
    EXPECT_EQ(GenerationLine(mTemp.File("direct/evorun.log")), relayed);

    ASSERT_TRUE(Choose(ID_MENU_CONTROL_SERVER_STOP));
    EXPECT_EQ(nullptr, mController->GetServerModel());
    EXPECT_TRUE(LogText().Contains("Stopped server.")) << LogText();
    EXPECT_EQ(MENU_MODE_NORMAL, mController->GetMenuMode());
}

TEST_F(RemoteGuiTest, ServerModesAndOtherHostsFromTheOptionsMenu)
{
    mController->SetServerPort(FreePort());
    ASSERT_TRUE(Choose(ID_MENU_OPTIONS_SERVER_EVOLUTION));
    EXPECT_TRUE(LogText().Contains("Server mode remote evolution selected.")) << LogText();
    ASSERT_TRUE(Choose(ID_MENU_CONTROL_SERVER_START));
    // A refused start must leave no half-made server: no model, and the menu back in normal mode,
    // so that the next start can work.
    EXPECT_TRUE(LogText().Contains("ServerModel - Remote evolution mode not implemented yet.")) << LogText();
    EXPECT_TRUE(LogText().Contains("Couldn't launch server.")) << LogText();
    EXPECT_EQ(nullptr, mController->GetServerModel());
    EXPECT_EQ(MENU_MODE_NORMAL, mController->GetMenuMode());

    // Back to the mode that can be started, for the second half of the test.
    ASSERT_TRUE(Choose(ID_MENU_OPTIONS_SERVER_CONTROL));
    // The flag is static and outlives this window. The test expects it off at first and switches
    // it off again, so that later tests in this process find it unchanged.
    EXPECT_FALSE(ServerModel::GetAllowOtherHosts());
    ASSERT_TRUE(Choose(ID_MENU_OPTIONS_SERVER_OTHER_HOSTS));
    EXPECT_TRUE(ServerModel::GetAllowOtherHosts());
    EXPECT_TRUE(LogText().Contains("The server lets other hosts connect")) << LogText();
    ASSERT_TRUE(Choose(ID_MENU_OPTIONS_SERVER_OTHER_HOSTS));
    EXPECT_FALSE(ServerModel::GetAllowOtherHosts());

    ASSERT_TRUE(Choose(ID_MENU_CONTROL_SERVER_START));
    ASSERT_NE(nullptr, mController->GetServerModel()) << LogText();
    EXPECT_TRUE(mController->GetServerModel()->GetServer()->IsListening());
    // Depends on the flag having been switched off again above.
    EXPECT_TRUE(LogText().Contains("for this machine only")) << LogText();
    ASSERT_TRUE(Choose(ID_MENU_CONTROL_SERVER_STOP));
    EXPECT_EQ(nullptr, mController->GetServerModel());
}

TEST_F(RemoteGuiTest, ArrowKeysSteerTheSimulatedKheperaWhileTheViewShowsItsSensors)
{
    ModelSettings* settings = mController->GetModelSettings();
    // The pointer is kept because the last check asks the link itself whether it is still
    // connected.
    SimulatedArena* arena = new SimulatedArena();
    arena->SetSeed(2);
    settings->SetCommLink(arena);
    Khepera* khepera = dynamic_cast<Khepera*>(settings->GetRobot());
    ASSERT_NE(nullptr, khepera);
    // The drive check below reads the odometry, so this sensor has to be enabled before manual
    // control starts.
    khepera->SetSensorEnabled(SENSOR_DELTA_POSITION, true);
    // This machine has no joystick; the test makes sure of it.
    mController->SetJoystickMaker([] {
        return std::unique_ptr<IJoystick>(new ScriptedJoystick({}, false));
    });

    // A cancelled delay dialog starts nothing.
    mPrompt.Answer(ScriptedPrompt::NUMBER, -1);
    ASSERT_TRUE(Choose(ID_MENU_CONTROL_MANUAL_START));
    EXPECT_TRUE(LogText().Contains("Manual control not started.")) << LogText();
    EXPECT_EQ(nullptr, mController->GetManualModel());
    EXPECT_EQ(MENU_MODE_NORMAL, mController->GetMenuMode());

    mPrompt.Answer(ScriptedPrompt::NUMBER, 20);
    ASSERT_TRUE(Choose(ID_MENU_CONTROL_MANUAL_START));
    // Valid only while manual control runs; it must not be used after the stop command below.
    ManualModel* model = mController->GetManualModel();
    ASSERT_NE(nullptr, model) << LogText();
    EXPECT_EQ(MENU_MODE_MANUAL, mController->GetMenuMode());
    ASSERT_NE(nullptr, mController->GetManualView());
    ASSERT_TRUE(WaitForLog("the keyboard steers the robot", 5000)) << LogText();
    EXPECT_TRUE(LogText().Contains("Joystick doesn't work properly!")) << LogText();
    // Manual control excludes the server.
    ASSERT_TRUE(Choose(ID_MENU_CONTROL_SERVER_START));
    EXPECT_TRUE(LogText().Contains("Manual control is running, can't start server.")) << LogText();
    EXPECT_EQ(nullptr, mController->GetServerModel());

    // Forward at full stick and full throttle, as the arrow keys and Page Up
    // set it, through the window's key handling.
    for (int key : {WXK_UP, WXK_UP, WXK_UP, WXK_UP, WXK_PAGEUP, WXK_PAGEUP, WXK_PAGEUP, WXK_PAGEUP})
    {
        wxKeyEvent press(wxEVT_CHAR_HOOK);
        press.m_keyCode = key;
        press.SetEventObject(mController);
        // ProcessEvent handles the key before it returns, so the stick position can be checked
        // without pumping events.
        mController->GetEventHandler()->ProcessEvent(press);
    }
    // Forward is negative pitch: four Up presses reach the end at -1, and four Page Up presses
    // bring the throttle to 1.
    EXPECT_FLOAT_EQ(-1.0f, mController->GetKeyboardJoystick().GetPitch());
    // The robot drives forward: both wheels' odometry counts up.
    int travelled = 0;
    // Counts the checks at which both wheels show forward movement, five in all but not
    // necessarily in a row: a miss between two hits doesn't reset the count. The model must also
    // have taken over the full stick by then, as it doesn't read the key events itself.
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            if (khepera->GetDeltaPositionLeft() > 0 && khepera->GetDeltaPositionRight() > 0)
                ++travelled;
            return travelled >= 5 && model->GetPitchAxis() == -1.0f;
        },
        10000));
    EXPECT_FLOAT_EQ(1.0f, model->GetThrottleAxis());
    // The view has drawn the live sensors by now.
    PumpEventsFor(300);
    // An empty name means that no picture could be saved.
    EXPECT_FALSE(SaveScreenshot(mController, "manual-control-keyboard").empty());

    ASSERT_TRUE(Choose(ID_MENU_CONTROL_MANUAL_STOP));
    // Stopping finishes after the command returns, so the checks that the model and view are gone
    // have to wait for this message.
    ASSERT_TRUE(WaitForLog("Manual control stopped.", 10000)) << LogText();
    EXPECT_TRUE(LogText().Contains("Average loop time: ")) << LogText();
    EXPECT_EQ(nullptr, mController->GetManualModel());
    EXPECT_EQ(nullptr, mController->GetManualView());
    EXPECT_EQ(MENU_MODE_NORMAL, mController->GetMenuMode());
    // Stopping must release the link but keep the link object, which the settings still use.
    EXPECT_FALSE(arena->GetConnected());
}
