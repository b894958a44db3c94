// The Bluetooth link against the arena's simulated module: a real
// pseudo-terminal served by the arena's terminal server, the module in front
// of the simulated Khepera's firmware, as moravel-arena --hci plays it.
#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "arena/arena.h"
#include "arena/firmwaresession.h"
#include "arena/hcimodule.h"
#include "arena/lineserver.h"
#include "arena/ptyserver.h"
#include "arena/worldloader.h"
#include "comm/bluetooth.h"
#include "support/capturestatus.h"
#include "support/scriptedprompt.h"

namespace
{
// Runs whole conversations between the link and a simulated robot over a real pseudo-terminal.
// What the link writes goes through the server to the HciModule and on to the firmware session,
// which works on the arena; replies take the same way back. A second thread serves the line until
// stop is set. The arena, the firmware and the module are declared in the order in which each is
// built from the one before, so they are destroyed in reverse.
class BluetoothArenaTest : public ::testing::Test
{
protected:
    BluetoothArenaTest()
    {
        World world;
        std::string error;
        const std::string path = std::string(MORAVEL_ARENA_WORLD_DIR) + "/default.world";
        // A constructor cannot use ASSERT, which returns from the function, so the setup steps use
        // EXPECT.
        EXPECT_EQ(0, WorldLoader::LoadFile(path, world, error)) << error;
        EXPECT_EQ(0, Arena::Create(world, path, ROBOT_KHEPERA, 2, arena, error)) << error;
        // The last argument is the lockstep step of 0.1 s, on which the pulse counts expected
        // below rest.
        firmware.reset(new FirmwareSession(*arena, TIMING_LOCKSTEP, 0.1));
        module.reset(new HciModule(*firmware, identity));
        EXPECT_EQ(0, server.Open(error)) << error;
        // The server has to be open before the thread serves it and before its slave path is
        // handed to the link.
        thread = std::thread([this] { ServeLines({&server}, {module.get()}, nullptr, stop, serveError); });
        link.SetCommPort(wxString::FromUTF8(server.GetSlavePath().c_str()));
        Bluetooth::Waits waits;
        waits.packetMs = 2000;
        link.SetWaits(waits);
    }
    ~BluetoothArenaTest() override
    {
        // The link disconnects while the thread still serves the module, which can then answer.
        // Only after that is stop set, and the thread must be joined before its std::thread is
        // destroyed.
        link.Disconnect();
        stop = true;
        thread.join();
    }

    CaptureStatus status;
    std::unique_ptr<Arena> arena;
    std::unique_ptr<FirmwareSession> firmware;
    // Left at its defaults; the tests rely on the address 00:2B:00:00:00:01 and the name "Khepera
    // (simulated)".
    HciModule::Identity identity;
    std::unique_ptr<HciModule> module;
    PtyServer server;
    // Atomic because the test's thread sets it while the serving thread uses it.
    std::atomic<bool> stop{false};
    std::thread thread;
    std::string serveError;
    Bluetooth link;
};
} // namespace

TEST_F(BluetoothArenaTest, TheKheperasTextProtocolRunsOverTheLinkToTheSimulatedModule)
{
    ASSERT_TRUE(link.SetRobotAddress("00:2B:00:00:00:01"));
    ASSERT_EQ(0, link.Connect()) << status.Dump();
    EXPECT_TRUE(module->IsConnected());
    EXPECT_FALSE(link.IsROK());
    wxString reply;
    ASSERT_EQ(0, link.SendString("B\n"));
    ASSERT_EQ(0, link.ReceiveString(reply)) << status.Dump();
    EXPECT_EQ("b,1,0\r\n", reply);
    ASSERT_EQ(0, link.SendString("D,10,10\n"));
    ASSERT_EQ(0, link.ReceiveString(reply));
    EXPECT_EQ("d\r\n", reply);
    ASSERT_EQ(0, link.SendString("H\n"));
    ASSERT_EQ(0, link.ReceiveString(reply));
    EXPECT_EQ("h,100,100\r\n", reply) << "one lockstep step of 100 ms at 10 pulses per 10 ms";
    // A reply read as a byte block, in two reads.
    ASSERT_EQ(0, link.SendString("E\n"));
    // "e,10,10\r\n" is exactly nine bytes. The first read takes three, and the other six must be
    // kept for the second.
    unsigned char bytes[9];
    ASSERT_EQ(0, link.ReceiveBuffer(bytes, 3));
    ASSERT_EQ(0, link.ReceiveBuffer(bytes + 3, 6));
    EXPECT_EQ("e,10,10\r\n", std::string((char*)bytes, 9));

    EXPECT_EQ(0, link.Disconnect());
    EXPECT_FALSE(link.GetConnected());
    // The module's state changes on the serving thread, so it is polled for up to 100 times 5 ms,
    // half a second.
    for (int i = 0; i < 100 && module->IsConnected(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(module->IsConnected());
    // And again: a fresh connection to the same module.
    ASSERT_EQ(0, link.Connect()) << status.Dump();
    ASSERT_EQ(0, link.SendString("H\n"));
    ASSERT_EQ(0, link.ReceiveString(reply));
    EXPECT_EQ("h,0,0\r\n", reply) << "a fresh connection restarts the lockstep world";
}

TEST_F(BluetoothArenaTest, TheModuleFoundIsOfferedWithItsNameAndRefusedUnlessConfirmed)
{
    ScriptedPrompt prompt;
    // The answers are used in order: "no" for the first attempt, "yes" for the second.
    prompt.Answer(ScriptedPrompt::MESSAGE, wxNO).Answer(ScriptedPrompt::MESSAGE, wxYES);
    EXPECT_EQ(Bluetooth::ERR_DEVICE_REFUSED, link.Connect());
    EXPECT_FALSE(module->IsConnected());
    ASSERT_EQ(1u, prompt.Asked().size());
    EXPECT_TRUE(prompt.Asked()[0].Contains("00:2B:00:00:00:01 \"Khepera (simulated)\"")) << prompt.Asked()[0];
    EXPECT_EQ("", link.GetRobotAddress());

    ASSERT_EQ(0, link.Connect()) << status.Dump();
    EXPECT_EQ("00:2B:00:00:00:01", link.GetRobotAddress());
    link.Disconnect();
    // Remembered: no question the next time.
    ASSERT_EQ(0, link.Connect()) << status.Dump();
    // Still the two questions of the first two attempts; the stored address made a third one
    // needless.
    EXPECT_EQ(2u, prompt.Asked().size());

    link.Disconnect();
    // The module that was accepted before is refused once another address is stored.
    ASSERT_TRUE(link.SetRobotAddress("00:2B:00:00:00:02"));
    EXPECT_EQ(Bluetooth::ERR_DEVICE_REFUSED, link.Connect());
    EXPECT_TRUE(status.Contains("Refused the device 00:2B:00:00:00:01")) << status.Dump();
}
