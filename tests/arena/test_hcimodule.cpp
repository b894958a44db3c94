// The simulated Bluetooth module in front of the arena's firmware: its
// answers to the host's HCI packets, byte for byte, and the robot's text
// protocol carried in ACL data.
#include <string>

#include <gtest/gtest.h>

#include "arena/arenaoptions.h"
#include "arena/firmwaresession.h"
#include "arena/hcimodule.h"
#include "arenatesthelpers.h"
#include "support/scriptedboard.h"

namespace
{
std::string Bytes(const std::string& hex)
{
    return ScriptedBoard::Bytes(hex);
}

// The expected answers below are compared as text, so they must keep this form: upper-case pairs
// with one space between them and none at the end.
std::string Hex(const std::string& bytes)
{
    return ScriptedBoard::Hex(bytes);
}

// The host's data packet with `data` on handle 2A (flags 1), as the link sends it.
std::string HostData(const std::string& data)
{
    // Builds a packet type byte, the handle with its flags, then the length, low byte first. The
    // high length byte is fixed at zero, so `data` must stay below 256 bytes. "B\n" becomes 02 2A
    // 10 02 00 42 0A.
    return Bytes("02 2A 10") + std::string(1, (char)data.size()) + std::string(1, '\0') + data;
}

class HciModuleTest : public ::testing::Test
{
protected:
    HciModuleTest() : arena(MakeShippedArena("default.world", ROBOT_KHEPERA, 3)), firmware(*arena, TIMING_LOCKSTEP, 0.1)
    {
        // Built in the body rather than the initializer list, so a test can change `identity` and
        // replace the module in the same way.
        module.reset(new HciModule(firmware, identity));
        module->Reconnected();
    }

    // The module's answer to `input`, as hex.
    std::string Answer(const std::string& input)
    {
        // Starts empty for each call, so an empty result means that this input was not answered.
        std::string out;
        module->Feed(input.data(), input.size(), out);
        return Hex(out);
    }
    void ConnectRobot()
    {
        // The command status comes first, then the connection complete event that assigns handle
        // 2A, which HostData and later checks use. The address travels low byte first. The helper
        // returns void because gtest's ASSERT macros need that.
        ASSERT_EQ("04 0F 04 00 01 05 04 04 03 0B 00 2A 00 01 00 00 00 2B 00 01 00",
                  Answer(Bytes("01 05 04 0D 01 00 00 00 2B 00 00 04 00 00 00 00 00")));
        ASSERT_TRUE(module->IsConnected());
    }

    // The order of these members matters: the session is constructed from the arena and the module
    // from the session, and destruction runs the other way round.
    std::unique_ptr<Arena> arena;
    FirmwareSession firmware;
    HciModule::Identity identity;
    std::unique_ptr<HciModule> module;
};
} // namespace

TEST_F(HciModuleTest, AnswersTheHostsCommandsByteForByte)
{
    struct Case
    {
        const char* command;
        // Reading the first one: 04 0E is a command complete event, 04 its length, 01 the number
        // of commands the host may send, 03 0C the echoed opcode and 00 success. Commands that
        // take time get a 04 0F status first.
        const char* answer;
    } cases[] = {
        {"01 03 0C 00", "04 0E 04 01 03 0C 00"},
        {"01 01 0C 08 17 60 04 00 00 00 00 00", "04 0E 04 01 01 0C 00"},
        {"01 09 10 00", "04 0E 0A 01 09 10 00 01 00 00 00 1A 00"},
        {"01 01 04 05 33 8B 9E 0A 01",
         "04 0F 04 00 01 01 04 04 02 0F 01 01 00 00 00 2B 00 01 00 00 04 08 00 00 00 04 01 01 00"},
        // Another device than the robot's module: page time-out.
        {"01 05 04 0D 01 02 03 04 05 06 00 04 00 00 00 00 00",
         "04 0F 04 00 01 05 04 04 03 0B 04 00 00 01 02 03 04 05 06 01 00"},
        {"01 06 04 03 2A 00 13", "04 0F 04 0C 01 06 04"},
        {"01 03 10 00", "04 0E 04 01 03 10 01"},
    };
    // The cases share one module and run in order. Disconnecting handle 2A is refused with 0C only
    // because the failed connection before it left nothing open.
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, Answer(Bytes(c.command))) << c.command;
    EXPECT_FALSE(module->IsConnected());
}

TEST_F(HciModuleTest, TellsTheRobotsNameInTheRemoteNameEvent)
{
    const std::string answer = Answer(Bytes("01 19 04 0A 01 00 00 00 2B 00 01 00 00 00"));
    const std::string name = "Khepera (simulated)";
    std::string expected = "04 0F 04 00 01 19 04 04 07 FF 00 01 00 00 00 2B 00 " + Hex(name);
    // The name field is fixed at 248 bytes. The 19 characters here are followed by 229 zeros, and
    // with status and address the event's length comes to 255, the FF above.
    for (size_t i = name.size(); i < 248; ++i)
        expected += " 00";
    EXPECT_EQ(expected, answer);
}

TEST_F(HciModuleTest, CarriesTheTextProtocolInDataPacketsOfTheConnection)
{
    EXPECT_EQ("", Answer(HostData("B\n"))) << "no connection yet: dropped";
    ConnectRobot();
    // Confirmation first, then the firmware's reply with flags 2.
    EXPECT_EQ("04 13 05 01 2A 00 01 00 02 2A 20 07 00 " + Hex("b,1,0\r\n"), Answer(HostData("B\n")));
    // A packet that arrives in pieces, with noise before it.
    std::string out = Answer(Bytes("13 37") + HostData("D,10,10\n").substr(0, 4));
    // The two noise bytes are skipped, and the cut after four bytes falls between the two length
    // bytes, so the module has to keep a partial header.
    EXPECT_EQ("", out);
    EXPECT_EQ("04 13 05 01 2A 00 01 00 02 2A 20 03 00 " + Hex("d\r\n"), Answer(HostData("D,10,10\n").substr(4)));
    // Replies longer than one packet come in packets of at most 128 bytes.
    std::string commands;
    for (int i = 0; i < 8; ++i)
        commands += "N\n";
    // The offsets below hold for 168 reply bytes in total. Another seed or start can change the
    // number of digits in the readings and so these numbers.
    const std::string replies = Answer(HostData(commands)); // 8 readings of 21 bytes
    EXPECT_EQ(0u, replies.find("04 13 05 01 2A 00 01 00 02 2A 20 80 00 ")) << replies;
    // Each byte takes three characters in hex. The 8 bytes of confirmation, 5 of header and 128 of
    // data make 423, less one because the search text begins with the space.
    EXPECT_EQ(422u, replies.find(" 02 2A 20 28 00 ")) << "the last 40 bytes in a second packet: " << replies;
    EXPECT_EQ((8 + 5 + 128 + 5 + 40) * 3 - 1, replies.size());
    // Data for another handle is not the connection's.
    EXPECT_EQ("", Answer(Bytes("02 2B 10 02 00 42 0A")));
    // The host asked with reason 13, but the event reports 16, which in HCI means that the local
    // host ended the connection.
    EXPECT_EQ("04 0F 04 00 01 06 04 04 05 04 00 2A 00 16", Answer(Bytes("01 06 04 03 2A 00 13")));
    EXPECT_FALSE(module->IsConnected());
    EXPECT_EQ("", Answer(HostData("B\n")));
}

TEST_F(HciModuleTest, ARokModuleSendsAnEventAfterEveryDataPacket)
{
    // Index 4 is the second byte of the address as written, since addresses are stored low byte
    // first. It must be set before the module is rebuilt in the next line.
    identity.localAddress[4] = 0x80;
    module.reset(new HciModule(firmware, identity));
    ConnectRobot();
    // The extra event follows the robot's reply, not the confirmation, so a host must expect it
    // after the data.
    EXPECT_EQ("04 13 05 01 2A 00 01 00 02 2A 20 03 00 " + Hex("d\r\n") + " 04 FF 01 00",
              Answer(HostData("D,0,0\n")));
}

TEST(HciModuleOptionsTest, HciLinesAndTheRobotsModuleComeFromTheCommandLine)
{
    ArenaOptions options;
    std::string error;
    // Uses both spellings, a value as the next argument and a value after "=". The count of 6
    // passed below includes the program name.
    const char* argv[] = {"moravel-arena", "--hci", "/tmp/bt", "--hci-address", "00:11:22:33:44:55",
                          "--hci-name=Robot 7"};
    ASSERT_EQ(0, ParseArenaOptions(6, argv, options, error)) << error;
    ASSERT_EQ(1u, options.lines.size());
    EXPECT_EQ(LINE_HCI, options.lines[0].kind);
    EXPECT_EQ("/tmp/bt", options.lines[0].path);
    EXPECT_EQ("00:11:22:33:44:55", options.hciAddress);
    EXPECT_EQ("Robot 7", options.hciName);

    for (const char* bad : {"--hci-address=00:11:22", "--hci-name=", "--hci="})
    {
        // Fresh options for each bad argument, so nothing set by one failed parse reaches the
        // next.
        ArenaOptions o;
        const char* args[] = {"moravel-arena", bad};
        EXPECT_EQ(1, ParseArenaOptions(2, args, o, error)) << bad;
    }
    unsigned char address[HciModule::ADDRESS_SIZE];
    ASSERT_TRUE(HciModule::ParseAddress("00:11:22:33:44:55", address));
    // Parsing reverses the written order, so the last pair lands at index 0, ready for the
    // low-byte-first order of HCI packets.
    EXPECT_EQ(0x55, address[0]);
    EXPECT_EQ(0x00, address[5]);
}
