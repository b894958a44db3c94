// The Bluetooth link against a scripted module on a pseudo-terminal: every
// exchange byte for byte, the robot's module check, the bounded waits, and
// data that is split into packets and kept across reads.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "comm/bluetooth.h"
#include "support/capturestatus.h"
#include "support/scriptedhci.h"
#include "support/scriptedprompt.h"
#include "support/workerstop.h"

namespace
{
// Drives the link through connecting, sending, receiving and disconnecting while a ScriptedHci
// plays the module and answers each expected command with fixed bytes. A test first scripts the
// module with On, SilentOn or CloseOn, then starts it, calls the link, and compares return codes,
// status lines and the commands the module received. The fixture joins the two by the module's
// device path, and its destructor fails a test in which the module noted something unexpected.
// Shortened waits keep the tests of missing answers quick.
typedef std::chrono::steady_clock Clock;

// The host's commands and the module's answers.
const char* const RESET = "01 03 0C 00";
// An event is 04, its code, the count of the bytes that follow, then its fields. Here four bytes
// follow: 01, the command's opcode 03 0C repeated, and the status 00.
const char* const RESET_DONE = "04 0E 04 01 03 0C 00";
const char* const EVENT_MASK = "01 01 0C 08 17 60 04 00 00 00 00 00";
const char* const EVENT_MASK_DONE = "04 0E 04 01 01 0C 00";
const char* const READ_ADDRESS = "01 09 10 00";
const char* const OWN_ADDRESS = "04 0E 0A 01 09 10 00 11 22 33 44 55 66";
// Differs from OWN_ADDRESS only in the fifth address byte, 80 instead of 55. That byte alone
// decides between the two outcomes of IsROK() in these tests.
const char* const OWN_ADDRESS_ROK = "04 0E 0A 01 09 10 00 11 22 33 44 80 66";
const char* const INQUIRY = "01 01 04 05 33 8B 9E 0A 01";
const char* const INQUIRY_STATUS = "04 0F 04 00 01 01 04";
// The robot's module A5:A4:A3:A2:A1:A0, class toy robot.
const char* const ROBOT = "A5:A4:A3:A2:A1:A0";
// Addresses travel with the least significant byte first, so A0 A1 A2 A3 A4 A5 is the module that
// ROBOT spells A5:A4:A3:A2:A1:A0.
const char* const INQUIRY_RESULT = "04 02 0F 01 A0 A1 A2 A3 A4 A5 01 00 00 04 08 00 00 00";
const char* const INQUIRY_COMPLETE = "04 01 01 00";
const char* const CONNECT = "01 05 04 0D A0 A1 A2 A3 A4 A5 00 04 00 00 00 00 00";
const char* const CONNECT_STATUS = "04 0F 04 00 01 05 04";
// After the status 00 comes the connection's handle, 2B 00. The data headers, DISCONNECT,
// DISCONNECTED and SENT_ONE all repeat it, so it can only be changed in all of them together.
const char* const CONNECTED = "04 03 0B 00 2B 00 A0 A1 A2 A3 A4 A5 01 00";
const char* const DISCONNECT = "01 06 04 03 2B 00 13";
// Two events in one answer: the status of the command, then the end of the connection with handle
// 2B 00.
const char* const DISCONNECTED = "04 0F 04 00 01 06 04 04 05 04 00 2B 00 16";
// Confirms for one handle, 2B 00, that one packet was completed; the count 01 00 has its low byte
// first.
const char* const SENT_ONE = "04 13 05 01 2B 00 01 00";

std::string Join(std::initializer_list<std::string> parts)
{
    std::string all;
    // The space goes in only once there is text before it, so the result has none at its start and
    // several events form one unbroken answer.
    for (const std::string& part : parts)
        all += (all.empty() ? "" : " ") + part;
    return all;
}

// "02 2B 10 n 00 d..." for the data bytes `data`, as the link sends them.
std::string SentData(const std::string& data)
{
    char header[32];
    // Only the low length byte is filled in and the high one is fixed at 00, so this holds for up
    // to 255 bytes. 123 bytes give "02 2B 10 7B 00". Without data the header stands alone, with no
    // trailing space.
    std::snprintf(header, sizeof header, "02 2B 10 %02X 00", (unsigned)data.size());
    return data.empty() ? header : std::string(header) + " " + ScriptedHci::Hex(data);
}

// A data packet of the module, flags 2.
std::string ReceivedData(const std::string& data)
{
    char header[32];
    // The length is split into low and high byte: 300 bytes would give 2C 01. The flags sit in the
    // upper half of the byte 20, above the handle's high bits.
    std::snprintf(header, sizeof header, "02 2B 20 %02X %02X", (unsigned)(data.size() & 0xFF),
                  (unsigned)(data.size() >> 8));
    return std::string(header) + " " + ScriptedHci::Hex(data);
}

// Holds one link and the module it talks to. The status capture is declared first, so it exists
// before the link and outlives it, and the link is destroyed before the module object.
class BluetoothTest : public ::testing::Test
{
protected:
    BluetoothTest()
    {
        link.SetCommPort(module.DevicePath());
        link.SetRobotAddress(ROBOT);
        // The timing tests compute their limits from these values, so changing a wait here moves
        // the expectation with it.
        waits.packetMs = 400;
        waits.inquiryMs = 2000;
        waits.connectMs = 800;
        // Tests that change a field of waits afterwards call SetWaits again before connecting.
        link.SetWaits(waits);
    }
    ~BluetoothTest() override
    {
        module.Stop();
        // The text after << is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(module.Unexpected().empty()) << module.Unexpected().front();
    }

    // The module's part up to its own address.
    ScriptedHci& ScriptStart(const char* ownAddress = OWN_ADDRESS)
    {
        // Returns the module so that a test can go on chaining its own exchanges.
        return module.On(RESET, RESET_DONE).On(EVENT_MASK, EVENT_MASK_DONE).On(READ_ADDRESS, ownAddress);
    }
    ScriptedHci& ScriptInquiry() { return module.On(INQUIRY, Join({INQUIRY_STATUS, INQUIRY_RESULT, INQUIRY_COMPLETE})); }
    ScriptedHci& ScriptConnection(const char* ownAddress = OWN_ADDRESS)
    {
        ScriptStart(ownAddress);
        ScriptInquiry();
        return module.On(CONNECT, Join({CONNECT_STATUS, CONNECTED}));
    }
    // The ASSERT leaves only this helper, not the calling test, which is why callers look at
    // HasFatalFailure() right after it. Clearing the received commands lets a test count from its
    // own first command.
    void Connect(const char* ownAddress = OWN_ADDRESS)
    {
        ScriptConnection(ownAddress);
        module.Start();
        ASSERT_EQ(0, link.Connect()) << status.Dump();
        module.ClearReceived();
    }
    static std::string Text(const std::string& bytes) { return bytes; }

    CaptureStatus status;
    ScriptedHci module;
    Bluetooth link;
    Bluetooth::Waits waits;
};

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}
} // namespace

TEST_F(BluetoothTest, ConnectsAndDisconnectsWithTheModulesExchangesByteForByte)
{
    // The whole script has to stand before Start(); the disconnect exchange is chained to the
    // connection's.
    ScriptConnection().On(DISCONNECT, DISCONNECTED);
    module.Start();

    ASSERT_EQ(0, link.Connect()) << status.Dump();
    EXPECT_TRUE(link.GetConnected());
    EXPECT_FALSE(link.IsROK());
    EXPECT_EQ(ROBOT, link.GetModuleAddress());
    EXPECT_EQ(0, link.Connect()) << "connected already: nothing is sent";
    EXPECT_EQ(0, link.Disconnect());
    EXPECT_FALSE(link.GetConnected());

    // Each command appears once, which also proves that the second Connect() sent nothing.
    EXPECT_EQ((std::vector<std::string>{RESET, EVENT_MASK, READ_ADDRESS, INQUIRY, CONNECT, DISCONNECT}),
              module.Received());
    for (const char* line : {"Bluetooth - Local BT module is NOT a ROK", "Got inquiry result!",
                             "Module address: A5:A4:A3:A2:A1:A0", "Bluetooth connection established."})
        EXPECT_TRUE(status.Has(line)) << line << "\n" << status.Dump();
    EXPECT_EQ(0, link.Disconnect()) << "not connected: nothing more is sent";
    EXPECT_EQ(6u, module.Received().size());
}

// FF, the first junk byte, is no packet type, so the reader has to step over it to find the
// reset's answer. The vendor events carry two, one and no parameter bytes; the empty one checks
// that a length of zero is taken as a complete packet.
TEST_F(BluetoothTest, ModuleAnswersAreFoundAfterJunkAndAmongOtherEvents)
{
    // Line noise before the reset's answer; a vendor event and a second
    // command status before the connection completes.
    module.On(RESET, Join({"FF 00 13", RESET_DONE}))
        .On(EVENT_MASK, EVENT_MASK_DONE)
        .On(READ_ADDRESS, OWN_ADDRESS)
        .On(INQUIRY, Join({INQUIRY_STATUS, "04 FF 02 01 02", INQUIRY_RESULT, "04 FF 00", INQUIRY_COMPLETE}))
        .On(CONNECT, Join({CONNECT_STATUS, "04 FF 01 00", CONNECTED}));
    module.Start();
    EXPECT_EQ(0, link.Connect()) << status.Dump();
}

TEST_F(BluetoothTest, LinkOperationsWithoutAConnectionReturnOneAndSendNothing)
{
    // The module runs although nothing is scripted, so that a command sent by mistake would be
    // received and seen below.
    module.Start();
    unsigned char buffer[4] = {1, 2, 3, 4};
    wxString line;
    EXPECT_EQ(1, link.SendBuffer(buffer, 4));
    EXPECT_EQ(1, link.ReceiveBuffer(buffer, 4));
    EXPECT_EQ(1, link.SendString("B\n"));
    EXPECT_EQ(1, link.ReceiveString(line));
    // Synchronize and Disconnect report success without a connection, unlike the four transfers
    // above.
    EXPECT_EQ(0, link.Synchronize());
    EXPECT_EQ(0, link.Disconnect());
    EXPECT_TRUE(module.Received().empty());
}

TEST_F(BluetoothTest, SendsAreSplitIntoConfirmedPacketsOfAtMost123Bytes)
{
    Connect();
    if (HasFatalFailure())
        return;
    std::string data;
    // The values run from 0 to 255 and then from 0 to 43. Zero bytes are among them, so the data
    // must be sent by its length and not as a terminated string.
    for (int i = 0; i < 300; ++i)
        data += (char)(i & 0xFF);
    // 300 bytes make packets of 123, 123 and 54 bytes, each with its own confirmation. The last
    // header therefore reads "02 2B 10 36 00".
    module.On(SentData(data.substr(0, 123)), SENT_ONE)
        .On(SentData(data.substr(123, 123)), SENT_ONE)
        .On(SentData(data.substr(246)), SENT_ONE);
    EXPECT_EQ(0, link.SendBuffer((const unsigned char*)data.data(), (unsigned short)data.size())) << status.Dump();
    EXPECT_EQ(3u, module.Received().size());
    // With length 0 a null pointer is accepted, and the count of received commands stays at three.
    EXPECT_EQ(0, link.SendBuffer(nullptr, 0)) << "nothing to send";
    EXPECT_EQ(3u, module.Received().size());
}

TEST_F(BluetoothTest, DataBeyondARequestIsKeptAndARequestGathersSeveralPackets)
{
    Connect();
    if (HasFatalFailure())
        return;
    // Three packets of 10, 2 and 4 bytes, 16 in all, against requests for 4, 10 and 2 bytes that
    // never end where a packet does, except at the very end.
    module.Send(Join({ReceivedData("0123456789"), ReceivedData("AB"), ReceivedData("CDEF")}));
    unsigned char buffer[16] = {0};
    ASSERT_EQ(0, link.ReceiveBuffer(buffer, 4)) << status.Dump();
    EXPECT_EQ("0123", std::string((char*)buffer, 4));
    // Takes the six bytes left from the first packet, both of the second and two of the third,
    // which leaves "EF" for the next request.
    ASSERT_EQ(0, link.ReceiveBuffer(buffer, 10));
    EXPECT_EQ("456789ABCD", std::string((char*)buffer, 10));
    ASSERT_EQ(0, link.ReceiveBuffer(buffer, 2));
    EXPECT_EQ("EF", std::string((char*)buffer, 2));
    // Nothing more comes: the wait ends with the code of the missing packet.
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(1, link.ReceiveBuffer(buffer, 1));
    // The half second on top of the packet wait is slack for a busy machine.
    EXPECT_LT(SecondsSince(start), waits.packetMs / 1000.0 + 0.5);
}

TEST_F(BluetoothTest, LinesOfTheRobotsTextProtocolTravelAsData)
{
    Connect();
    if (HasFatalFailure())
        return;
    // The reply comes in two packets, the second with the start of the next line.
    module.On(SentData("B\n"), Join({SENT_ONE, ReceivedData("b,1,"), ReceivedData("0\r\nn,1")}));
    ASSERT_EQ(0, link.SendString("B\n")) << status.Dump();
    wxString reply;
    // The line is put together from "b,1," and "0\r\n"; the read stops at the end of line and
    // keeps "n,1" for the next call.
    ASSERT_EQ(0, link.ReceiveString(reply)) << status.Dump();
    EXPECT_EQ("b,1,0\r\n", reply);
    // "n,1" has no end of line: it is dropped and the read says so.
    EXPECT_EQ(3, link.ReceiveString(reply));
    EXPECT_TRUE(status.Contains("Couldn't receive string (no end of line)"));
    // The codes differ: 3 means that bytes came without an end of line, 2 that none came at all.
    // The dropped "n,1" must not turn up again here.
    EXPECT_EQ(2, link.ReceiveString(reply)) << "nothing arrived";
    // An empty string is refused with 2, whereas SendBuffer takes a length of 0 as success.
    EXPECT_EQ(2, link.SendString(""));
}

TEST_F(BluetoothTest, DataThatComesBeforeTheConfirmationIsKept)
{
    Connect();
    if (HasFatalFailure())
        return;
    // The robot's reply overtakes the confirmation, so the send meets data while it waits. Were
    // that data thrown away, the read below would find nothing.
    module.On(SentData("D,1,1\n"), Join({ReceivedData("d\r\n"), SENT_ONE}));
    ASSERT_EQ(0, link.SendString("D,1,1\n")) << status.Dump();
    wxString reply;
    ASSERT_EQ(0, link.ReceiveString(reply));
    EXPECT_EQ("d\r\n", reply);
}

TEST_F(BluetoothTest, ARokModuleIsRecognisedAndTheEventAfterEachDataPacketIsDropped)
{
    Connect(OWN_ADDRESS_ROK);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(link.IsROK());
    EXPECT_TRUE(status.Has("Bluetooth - Local BT module is a ROK"));
    // The event after the data looks like a confirmation; it is the ROK's own
    // and must not confirm the next send.
    module.Send(Join({ReceivedData("xy"), SENT_ONE, ReceivedData("z"), "04 FF 01 00"}));
    unsigned char buffer[3];
    // One request spans both data packets, so the link has to drop the event between them before
    // it can reach "z".
    ASSERT_EQ(0, link.ReceiveBuffer(buffer, 3)) << status.Dump();
    EXPECT_EQ("xyz", std::string((char*)buffer, 3));
    // The module stays silent on this send. A SENT_ONE left over from the receive would be taken
    // for its confirmation and make SendBuffer return 0.
    module.SilentOn(SentData("q"));
    EXPECT_EQ(1, link.SendBuffer((const unsigned char*)"q", 1));
    EXPECT_TRUE(status.Has("Bluetooth Send Buffer - Could not receive confirmation.")) << status.Dump();
}

TEST_F(BluetoothTest, ConfirmationsThatDoNotReportTheOnePacketOfTheConnectionFail)
{
    Connect();
    if (HasFatalFailure())
        return;
    // The cases are a foreign handle 2C, a count of two packets, and two handles in one event. In
    // the last one both handles come first and their counts after them, and the message shows the
    // first of each.
    struct Case
    {
        const char* confirmation;
        const char* message;
    } cases[] = {
        {"04 13 05 01 2C 00 01 00", "# = 1. Conn = 2C 0. #Res = 1."},
        {"04 13 05 01 2B 00 02 00", "# = 1. Conn = 2B 0. #Res = 2."},
        {"04 13 09 02 2B 00 2C 00 01 00 01 00", "# = 2. Conn = 2B 0. #Res = 1."},
    };
    for (const Case& c : cases)
    {
        // Without this, a message from an earlier case could satisfy the check of a later one.
        status.Clear();
        module.On(SentData("x"), c.confirmation);
        EXPECT_EQ(1, link.SendBuffer((const unsigned char*)"x", 1)) << c.confirmation;
        EXPECT_TRUE(status.Has(wxString("Bluetooth Send Buffer - Confirmation received - Bad results. ") + c.message))
            << status.Dump();
        // A bad confirmation fails the send but leaves the connection up, which is why all cases
        // can share one.
        EXPECT_TRUE(link.GetConnected());
    }
    // An unexpected data packet is no confirmation, and no failure either.
    module.On(SentData("y"), Join({ReceivedData("late"), "04 FF 00", SENT_ONE}));
    // The wait goes on past the data and the vendor event until the real confirmation arrives.
    EXPECT_EQ(0, link.SendBuffer((const unsigned char*)"y", 1));
}

TEST_F(BluetoothTest, ADisconnectionByTheRobotsModuleEndsTheConnection)
{
    Connect();
    if (HasFatalFailure())
        return;
    // The disconnection event, with status 00 and handle 2B 00, comes where the confirmation was
    // expected.
    module.On(SentData("x"), "04 05 04 00 2B 00 13");
    // Code 3 tells a lost connection from a missing or bad confirmation, which gives 1.
    EXPECT_EQ(3, link.SendBuffer((const unsigned char*)"x", 1));
    EXPECT_TRUE(status.Has("Bluetooth Send Buffer - Disconnected."));
    EXPECT_FALSE(link.GetConnected());
    EXPECT_EQ(1, link.SendBuffer((const unsigned char*)"x", 1));
    EXPECT_EQ(0, link.Disconnect());
    // Connect() cleared the list, so the one command is the first "x"; neither the second send nor
    // Disconnect() reached the module.
    EXPECT_EQ(1u, module.Received().size()) << "no disconnect command for a closed connection";
}

TEST_F(BluetoothTest, ADisconnectionWhileWaitingForDataEndsTheReceive)
{
    Connect();
    if (HasFatalFailure())
        return;
    module.Send("04 05 04 00 2B 00 08");
    unsigned char buffer[2];
    // The code is the same 1 as after a wait that ran out; GetConnected() and the status line show
    // the difference.
    EXPECT_EQ(1, link.ReceiveBuffer(buffer, 2));
    EXPECT_FALSE(link.GetConnected());
    EXPECT_TRUE(status.Has("Bluetooth - The robot's module closed the connection."));
}

// A module pulled out (or a killed arena) while connected: the send and
// every later exchange fail at once instead of waiting out their bounds.
TEST_F(BluetoothTest, AModuleWhoseLineGoesAwayFailsTheExchangesAtOnce)
{
    // With 3 s per packet, waiting out even a single bound would break the limit of 1 s below. The
    // waits must be set before connecting.
    waits.packetMs = 3000;
    link.SetWaits(waits);
    Connect();
    if (HasFatalFailure())
        return;
    module.CloseOn(SentData("x"));
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(1, link.SendBuffer((const unsigned char*)"x", 1));
    EXPECT_TRUE(status.Has("Bluetooth Send Buffer - Could not receive confirmation.")) << status.Dump();
    unsigned char buffer[2];
    EXPECT_NE(0, link.ReceiveBuffer(buffer, 2));
    wxString line;
    EXPECT_NE(0, link.ReceiveString(line));
    EXPECT_LT(SecondsSince(start), 1.0) << "the lost line is noticed, not waited out";
    EXPECT_EQ(0, link.Synchronize());
}

TEST_F(BluetoothTest, FailedConnectionStepsReportTheirStepAndCode)
{
    struct Case
    {
        const char* name;
        // Adds only what follows the reset, event mask and address exchanges, which the loop
        // scripts for every case.
        std::function<void(ScriptedHci&)> script;
        signed char code;
        const char* message;
    } cases[] = {
        {"no device found",
         [](ScriptedHci& m) { m.On(INQUIRY, Join({INQUIRY_STATUS, INQUIRY_COMPLETE})); }, 2,
         "Bluetooth - Inquiry completed but no result."},
        {"no inquiry complete",
         [](ScriptedHci& m) { m.On(INQUIRY, Join({INQUIRY_STATUS, INQUIRY_RESULT})); }, 1,
         "Bluetooth - No inquiry complete event."},
        {"no command status", [](ScriptedHci& m) { m.SilentOn(INQUIRY); }, 1,
         "Bluetooth - No command status event after inquiry request. Error code: 1"},
        {"connection refused",
         [](ScriptedHci& m) {
             // The connection complete event carries the status 04 instead of 00, so the
             // connection failed although its event arrived.
             m.On(INQUIRY, Join({INQUIRY_STATUS, INQUIRY_RESULT, INQUIRY_COMPLETE}))
                 .On(CONNECT, Join({CONNECT_STATUS, "04 03 0B 04 00 00 A0 A1 A2 A3 A4 A5 01 00"}));
         },
         Bluetooth::ERR_CONNECTION_REFUSED, "Connection didn't succeed!"},
        {"connect command refused",
         [](ScriptedHci& m) {
             // Here the command itself is turned down with status 0C and no connection event
             // follows; code and message are the same as in the case above.
             m.On(INQUIRY, Join({INQUIRY_STATUS, INQUIRY_RESULT, INQUIRY_COMPLETE}))
                 .On(CONNECT, "04 0F 04 0C 01 05 04");
         },
         Bluetooth::ERR_CONNECTION_REFUSED, "Connection didn't succeed!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a module and a link of its own, so nothing carries over. Of the fixture
        // only status and waits are used.
        ScriptedHci m;
        Bluetooth bt;
        bt.SetCommPort(m.DevicePath());
        bt.SetRobotAddress(ROBOT);
        bt.SetWaits(waits);
        m.On(RESET, RESET_DONE).On(EVENT_MASK, EVENT_MASK_DONE).On(READ_ADDRESS, OWN_ADDRESS);
        c.script(m);
        m.Start();
        status.Clear();
        EXPECT_EQ(c.code, bt.Connect());
        EXPECT_FALSE(bt.GetConnected());
        EXPECT_TRUE(status.Has(c.message)) << status.Dump();
        m.Stop();
        // The fixture's destructor checks only its own module, so the check is repeated for this
        // one.
        EXPECT_TRUE(m.Unexpected().empty());
    }
}

TEST_F(BluetoothTest, ADeadModuleEndsTheConnectionAttemptWithinItsBound)
{
    module.SilentOn(RESET);
    module.Start();
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(1, link.Connect());
    const double seconds = SecondsSince(start);
    // With a packet wait of 400 ms the attempt must take between 0.35 and 0.9 s: it really waits
    // for the answer, and then gives up.
    EXPECT_GE(seconds, waits.packetMs / 1000.0 - 0.05);
    EXPECT_LT(seconds, waits.packetMs / 1000.0 + 0.5);
    EXPECT_TRUE(status.Has("Bluetooth - Reset host (ReceivePacket) Error code: 1")) << status.Dump();
    EXPECT_FALSE(link.GetConnected());
}

TEST_F(BluetoothTest, AModuleThatNeverCompletesTheConnectionIsGivenUpAfterTheConnectionWait)
{
    ScriptStart();
    ScriptInquiry();
    module.On(CONNECT, CONNECT_STATUS);
    module.Start();
    const Clock::time_point start = Clock::now();
    EXPECT_NE(0, link.Connect());
    // 0.8 s of connection wait plus 0.6 s of slack, which also has to cover the exchanges before
    // the connect command.
    EXPECT_LT(SecondsSince(start), waits.connectMs / 1000.0 + 0.6);
    EXPECT_FALSE(link.GetConnected());
}

TEST_F(BluetoothTest, AStopRequestEndsAnInquiryAtOnce)
{
    // A minute is far beyond the limit checked below, so only the stop request can end the inquiry
    // in time.
    waits.inquiryMs = 60000;
    link.SetWaits(waits);
    ScriptStart();
    module.On(INQUIRY, INQUIRY_STATUS); // the module searches and searches
    module.Start();
    const StopOutcome outcome = RunAndStop([this] { return (int)link.Connect(); }, 600);
    // A stopped inquiry gives the same code as one without a result; the status line tells them
    // apart.
    EXPECT_EQ(Bluetooth::ERR_INQUIRY_NO_RESULT, outcome.result);
    EXPECT_LT(outcome.secondsToStop, 0.5);
    EXPECT_TRUE(status.Has("Bluetooth - Inquiry stopped.")) << status.Dump();
    EXPECT_FALSE(link.GetConnected());
}

TEST_F(BluetoothTest, AnInquiryEndsWhenTheModulesLineGoesAway)
{
    waits.inquiryMs = 60000;
    link.SetWaits(waits);
    ScriptStart();
    // The line closes in place of an answer. The limit of 2 s, against an inquiry wait of 60 s,
    // shows that the loss itself ends the attempt.
    module.CloseOn(INQUIRY);
    module.Start();
    const Clock::time_point start = Clock::now();
    EXPECT_NE(0, link.Connect());
    EXPECT_LT(SecondsSince(start), 2.0);
}

TEST_F(BluetoothTest, ADeviceThatIsNotTheRobotsModuleIsRefused)
{
    // Replaces the address set by the fixture, so the module that the inquiry finds no longer
    // matches.
    link.SetRobotAddress("00:00:00:00:00:01");
    ScriptStart();
    ScriptInquiry();
    module.Start();
    EXPECT_EQ(Bluetooth::ERR_DEVICE_REFUSED, link.Connect());
    EXPECT_TRUE(status.Has("Bluetooth - Refused the device A5:A4:A3:A2:A1:A0: the robot's module is "
                           "00:00:00:00:00:01."))
        << status.Dump();
    // The list ends with the inquiry: the address in its result is enough to refuse the device.
    EXPECT_EQ((std::vector<std::string>{RESET, EVENT_MASK, READ_ADDRESS, INQUIRY}), module.Received())
        << "no connection is requested";
    EXPECT_EQ("00:00:00:00:00:01", link.GetRobotAddress());
}

TEST_F(BluetoothTest, AnUnknownDeviceIsUsedOnlyOnceTheUserConfirmsItAndIsThenRemembered)
{
    const char* const NAME_REQUEST = "01 19 04 0A A0 A1 A2 A3 A4 A5 01 00 00 00";
    // "Kh\x01" with a control character, padded to 248 bytes.
    std::string name = "04 07 FF 00 A0 A1 A2 A3 A4 A5 4B 68 01";
    // The length byte FF is 255: one status byte, six address bytes and 248 of name. Three name
    // bytes are there already, so 245 zeros are added.
    for (int i = 3; i < 248; ++i)
        name += " 00";
    for (int answer : {wxNO, wxYES})
    {
        SCOPED_TRACE(answer == wxYES ? "yes" : "no");
        ScriptedHci m;
        Bluetooth bt;
        bt.SetCommPort(m.DevicePath());
        bt.SetWaits(waits);
        m.On(RESET, RESET_DONE).On(EVENT_MASK, EVENT_MASK_DONE).On(READ_ADDRESS, OWN_ADDRESS);
        m.On(INQUIRY, Join({INQUIRY_STATUS, INQUIRY_RESULT, INQUIRY_COMPLETE}))
            .On(NAME_REQUEST, Join({"04 0F 04 00 01 19 04", name}));
        // After a "no" the connect command stays unscripted, so sending it would show up in
        // Unexpected().
        if (answer == wxYES)
            m.On(CONNECT, Join({CONNECT_STATUS, CONNECTED}));
        m.Start();
        ScriptedPrompt prompt;
        prompt.Answer(ScriptedPrompt::MESSAGE, answer);
        status.Clear();
        EXPECT_EQ(answer == wxYES ? 0 : Bluetooth::ERR_DEVICE_REFUSED, bt.Connect()) << status.Dump();
        ASSERT_EQ(1u, prompt.Asked().size());
        // The control character 01 is shown as "?", and the zero padding does not appear.
        EXPECT_TRUE(prompt.Asked()[0].Contains("A5:A4:A3:A2:A1:A0 \"Kh?\"")) << prompt.Asked()[0];
        // Only the confirmed device is stored; a refused one leaves the address empty.
        EXPECT_EQ(answer == wxYES ? wxString(ROBOT) : wxString(), bt.GetRobotAddress());
        m.Stop();
        EXPECT_TRUE(m.Unexpected().empty()) << m.Unexpected().front();
    }
}
