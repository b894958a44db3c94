// The moving-obstacle experiment prepares its epochs over real links to a
// Khepera with the extension board: the position reset EE EE goes over the
// simulator link (a loopback socket), where it means a reset, and never
// over the Serial Port link (a pseudo-terminal), where the board would read
// it as a packet.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/socket.h>

#include "comm/serialport.h"
#include "comm/webots.h"
#include "exp/kheperaobstacleavoidexperiment.h"
#include "robot/khepera.h"
#include "robot/khepera/tervixkhep.h"
#include "support/capturestatus.h"
#include "support/scriptedboard.h"

namespace
{
using Packets = std::vector<std::string>;

// Runs the same epoch preparation once over a pseudo-terminal and once over a loopback socket,
// against a scripted board that records the packets it receives. The test parameter picks the
// transport, and with it the link object, the scripted replies and the expected packet list. The
// replies must be registered before the board starts and the robot must be connected before
// InitRobot. The two packet lists differ in the reset EE EE alone.
class ObstacleAvoidLinkTest : public ::testing::TestWithParam<ScriptedBoard::Transport>
{
protected:
    // wxWidgets wants its socket layer initialised from the main thread before sockets are used in
    // other threads. Once for the whole suite is enough.
    static void SetUpTestSuite() { wxSocketBase::Initialize(); }
    bool Socket() const { return GetParam() == ScriptedBoard::SOCKET; }
};
} // namespace

TEST_P(ObstacleAvoidLinkTest, ThePositionResetGoesOnlyOverTheSimulatorLink)
{
    CaptureStatus status;
    ScriptedBoard board(GetParam());
    ASSERT_TRUE(board.IsOk());
    // Both links are created but just one is configured. They are declared before the robot, so
    // they outlive the robot that points to one of them.
    SerialPort serial;
    Webots webots;
    CommLink* link;
    if (Socket())
    {
        webots.SetPort(board.Port());
        webots.SetReceiveTimeout(500);
        link = &webots;
    }
    else
    {
        serial.SetCommPort(board.DevicePath());
        link = &serial;
    }
    Khepera robot;
    // The implementation has to be selected first, because the static_casts below do not check
    // what GetImpl returns.
    ASSERT_TRUE(robot.SetImpl(KHEPERA_TERVIX));
    static_cast<TervixKhep*>(robot.GetImpl())->SetVisionMode(KTervix_TSL3301);
    // 40 is 28 in hexadecimal, the last byte of the expected packet 11 01 28.
    static_cast<TervixKhep*>(robot.GetImpl())->SetTSL3301ExpTime(40);
    robot.SetCommLink(link);
    robot.Initialize();

    board.On("FF 00", "FF 00").On("11 01 28", "11 00").On("25 00", "25 01 80");
    // The reset gets no reply, so the script must note it as expected without answering.
    if (Socket())
        board.SilentOn("EE EE");
    // rfind with position 0 tests for a prefix: requests that begin with 30 02 get a reply,
    // whatever data follows.
    board.On("01 01 01", "01 00").Otherwise([](const std::string& request) {
        return request.rfind("30 02", 0) == 0 ? std::string("30 00") : std::string();
    });
    board.Start();
    ASSERT_EQ(0, robot.Connect()) << status.Dump();

    KheperaObstacleAvoidExperiment experiment;
    experiment.SetMotion(false);
    experiment.SetRobot(&robot);
    ASSERT_EQ(0, experiment.InitRobot()) << status.Dump();
    // InitRobot succeeds over both links, but it reports the missing simulator link when the
    // serial port is in use.
    EXPECT_EQ(!Socket(), status.Contains("not reached through the simulator link")) << status.Dump();
    EXPECT_EQ(1, experiment.InitEpoch(0));
    EXPECT_EQ(0, experiment.InitEpoch(1));
    const Packets expected = Socket() ? Packets{"FF 00", "11 01 28", "25 00", "EE EE", "01 01 01"}
                                      : Packets{"FF 00", "11 01 28", "25 00", "01 01 01"};
    ASSERT_TRUE(board.WaitForRequests(expected.size(), 2000));
    // This is the data byte of the scripted floor reply 25 01 80.
    EXPECT_EQ(0x80, robot.GetFloorData()[0]);
    robot.Disconnect();
    board.Stop();
    Packets received = board.Received();
    // Later packets are not compared. The minimum keeps a short list short, as a plain resize
    // would pad it with empty strings.
    received.resize(std::min(received.size(), expected.size()));
    EXPECT_EQ(expected, received);
    EXPECT_EQ(Packets{}, board.Unexpected());
}

INSTANTIATE_TEST_SUITE_P(Links, ObstacleAvoidLinkTest, ::testing::Values(ScriptedBoard::PTY, ScriptedBoard::SOCKET),
                         [](const ::testing::TestParamInfo<ScriptedBoard::Transport>& info) {
                             // GoogleTest accepts just letters, digits and underscores in these
                             // names, so the words run together.
                             return std::string(info.param == ScriptedBoard::PTY ? "SerialPortOnAPseudoTerminal"
                                                                                 : "WebotsOnALoopbackSocket");
                         });
