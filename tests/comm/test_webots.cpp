// The simulator link against a peer on a loopback socket: connection, the
// bytes it sends and receives, the end-of-connection request, its bounded
// waits (a silent peer, a peer that leaves, a stop request) and its settings.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/socket.h>

#include "comm/webots.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "support/scriptedboard.h"
#include "support/workerstop.h"

namespace
{
typedef std::chrono::steady_clock Clock;
using Packets = std::vector<std::string>;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

class WebotsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { wxSocketBase::Initialize(); }
    void SetUp() override
    {
        ASSERT_TRUE(mPeer.IsOk());
        mLink.SetPort(mPeer.Port());
    }
    void Connect()
    {
        mPeer.Start();
        ASSERT_EQ(0, mLink.Connect());
        ASSERT_TRUE(mLink.GetConnected());
    }
    std::string Receive(unsigned short length, signed char expectedCode)
    {
        std::vector<unsigned char> buffer(length);
        EXPECT_EQ(expectedCode, mLink.ReceiveBuffer(buffer.data(), length));
        return ScriptedBoard::Hex(std::string(buffer.begin(), buffer.end()));
    }
    void ExpectThePeerIsGone(bool receiveFirst);
    ScriptedBoard mPeer{ScriptedBoard::SOCKET};
    Webots mLink;
};

// A free port with nothing listening on it.
unsigned short UnusedPort()
{
    ScriptedBoard closed(ScriptedBoard::SOCKET);
    return closed.Port();
}
} // namespace

TEST_F(WebotsTest, BytesGoBothWaysAndDisconnectSendsFFFF)
{
    mPeer.On("30 02 0A F6", "30 00").Otherwise([](const std::string&) { return std::string(); });
    Connect();
    EXPECT_EQ(0, mLink.Connect()) << "connecting again keeps the connection";
    const unsigned char motors[4] = {0x30, 0x02, 0x0A, 0xF6};
    EXPECT_EQ(0, mLink.SendBuffer(motors, 4));
    EXPECT_EQ("30 00", Receive(2, 0));
    // Lines are not carried.
    wxString line;
    EXPECT_EQ(1, mLink.SendString("E\n"));
    EXPECT_EQ(1, mLink.ReceiveString(line));

    EXPECT_EQ(0, mLink.Disconnect());
    EXPECT_FALSE(mLink.GetConnected());
    ASSERT_TRUE(mPeer.WaitForRequests(2, 1000));
    EXPECT_EQ((Packets{"30 02 0A F6", "FF FF"}), mPeer.Received());

    // Not connected: 1 for everything, and nothing reaches the peer.
    EXPECT_EQ(0, mLink.Disconnect());
    EXPECT_EQ(1, mLink.SendBuffer(motors, 4));
    unsigned char buffer[2];
    EXPECT_EQ(1, mLink.ReceiveBuffer(buffer, 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(2u, mPeer.Received().size());
    mPeer.Stop();
    EXPECT_EQ(Packets{}, mPeer.Unexpected());
}

// Runs connect on a worker thread, as evaluations do: wx allows asking about
// its socket layer only on the main thread, and asserts (with a call stack
// on the console) elsewhere.
std::atomic<int> gAsserts{0};
void CountAssert(const wxString&, int, const wxString&, const wxString&, const wxString&)
{
    ++gAsserts;
}

TEST_F(WebotsTest, ConnectingFromAWorkerThreadRaisesNoAssertion)
{
    mPeer.Start();
    gAsserts = 0;
    wxAssertHandler_t previous = wxSetAssertHandler(CountAssert);
    signed char result = -2;
    std::thread worker([this, &result] {
        result = mLink.Connect();
        mLink.Disconnect();
    });
    worker.join();
    wxSetAssertHandler(previous);
    EXPECT_EQ(0, result);
    EXPECT_EQ(0, gAsserts.load());
}

TEST_F(WebotsTest, WithNothingListeningConnectReturns1)
{
    mLink.SetPort(UnusedPort());
    auto start = Clock::now();
    EXPECT_EQ(1, mLink.Connect());
    EXPECT_LT(Seconds(start), 1.0);
    EXPECT_FALSE(mLink.GetConnected());
    const unsigned char bytes[2] = {1, 2};
    EXPECT_EQ(1, mLink.SendBuffer(bytes, 2));
    EXPECT_EQ(0, mLink.Disconnect());
}

// The connection goes to the loopback interface unless a host is set.
TEST_F(WebotsTest, TheHostSettingChoosesWhereToConnect)
{
    mPeer.Otherwise([](const std::string&) { return std::string(); });
    mPeer.Start();
    const struct
    {
        const char* host;
        signed char code;
    } cases[] = {{"", 0}, {"localhost", 0}, {"127.0.0.1", 0}, {"127.0.0.2", 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.host);
        mLink.SetHost(c.host);
        EXPECT_EQ(c.code, mLink.Connect());
        mLink.Disconnect();
    }
}

// A silent peer ends a receive with code 3 after the link's wait.
TEST_F(WebotsTest, ASilentPeerEndsAReceiveWithinAFewSeconds)
{
    Connect();
    auto start = Clock::now();
    EXPECT_EQ("00 00 00 00", Receive(4, 3));
    const double waited = Seconds(start);
    EXPECT_GE(waited, Webots::RECEIVE_TIMEOUT_MS / 1000.0 - 0.1);
    EXPECT_LT(waited, Webots::RECEIVE_TIMEOUT_MS / 1000.0 + 2.0);

    // What did arrive is kept, and the count decides the code.
    mLink.SetReceiveTimeout(200);
    mPeer.Send("01 02 03");
    EXPECT_EQ("01 02 03 00 00", Receive(5, 3));
    mPeer.Send("04 05");
    EXPECT_EQ("04 05", Receive(2, 0));
}

// The peer closes its end; `receiveFirst` says whether a receive or a send
// meets the closed connection first. Every wait ends at once, and the link
// is not connected from then on.
void WebotsTest::ExpectThePeerIsGone(bool receiveFirst)
{
    Connect();
    mPeer.CloseLinkNow();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto start = Clock::now();
    const unsigned char bytes[2] = {0x3A, 0x00};
    if (receiveFirst)
    {
        Receive(2, 1);
    }
    else
    {
        // Writing to a closed connection fails without ending the program;
        // the first writes may still be taken by the system.
        signed char code = 0;
        for (int i = 0; i < 20 && code == 0; ++i)
        {
            code = mLink.SendBuffer(bytes, 2);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(2, code);
    }
    EXPECT_FALSE(mLink.GetConnected());
    EXPECT_EQ(1, mLink.SendBuffer(bytes, 2));
    Receive(2, 1);
    EXPECT_LT(Seconds(start), 1.0);
    EXPECT_EQ(0, mLink.Disconnect());
}

TEST_F(WebotsTest, APeerThatLeavesDuringAReceiveLeavesTheLinkNotConnected)
{
    ExpectThePeerIsGone(true);
}

TEST_F(WebotsTest, APeerThatLeavesBeforeASendLeavesTheLinkNotConnected)
{
    ExpectThePeerIsGone(false);
}

// A worker waiting on a silent peer gives up when it is asked to end.
TEST_F(WebotsTest, AStopRequestEndsAReceiveWithinASlice)
{
    Connect();
    const StopOutcome stop = RunAndStop(
        [this] {
            unsigned char buffer[10];
            return (int)mLink.ReceiveBuffer(buffer, sizeof buffer);
        },
        100);
    EXPECT_LT(stop.secondsToStop, 0.5);
    EXPECT_EQ(3, stop.result);
}

// Synchronize drops what the peer still sends, so the next reply starts clean.
TEST_F(WebotsTest, SynchronizeDropsPendingBytes)
{
    Connect();
    mPeer.Send("20 07 01 02 03 04 05 06 07");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(0, mLink.Synchronize());
    mPeer.Send("3A 02 05 06");
    EXPECT_EQ("3A 02 05 06", Receive(4, 0));
}

TEST(WebotsSettingsTest, HostAndPortAreSavedOnlyWhenSet)
{
    Webots link;
    EXPECT_EQ("commlink-webots", link.GetXMLName());
    std::string text = SaveToText(link);
    EXPECT_NE(std::string::npos, text.find("<commlink-webots>")) << text;

    // A file without the attributes loads as before: port 10020 on this machine.
    link.SetHost("simhost");
    link.SetPort(10021);
    ASSERT_TRUE(LoadFromText(text, link));
    EXPECT_EQ("simhost", link.GetHost());
    Webots fresh;
    ASSERT_TRUE(LoadFromText(text, fresh));
    EXPECT_EQ("", fresh.GetHost());
    EXPECT_EQ(Webots::DEFAULT_PORT, fresh.GetPort());

    text = SaveToText(link);
    EXPECT_NE(std::string::npos, text.find("<commlink-webots host=\"simhost\" port=\"10021\">")) << text;
    ASSERT_TRUE(LoadFromText(text, fresh));
    EXPECT_EQ("simhost", fresh.GetHost());
    EXPECT_EQ(10021, fresh.GetPort());
}

TEST(WebotsSettingsTest, AHostOrPortThatCannotBeUsedKeepsTheCurrentOne)
{
    const struct
    {
        const char* attributes;
        const char* status;
    } cases[] = {
        {"host=\"sim/host\"", "Webots - Invalid value for attribute host"},
        {"host=\"-oProxyCommand=x\"", "Webots - Invalid value for attribute host"},
        {"host=\"a;b\"", "Webots - Invalid value for attribute host"},
        {"port=\"0\"", "Webots - Invalid value 0 for attribute port (1 to 65535), keeping 10030."},
        {"port=\"65536\"", "Webots - Invalid value 65536 for attribute port"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CaptureStatus status;
        Webots link;
        link.SetHost("kept");
        link.SetPort(10030);
        ASSERT_TRUE(LoadFromText(std::string("<commlink-webots ") + c.attributes + "></commlink-webots>\n", link));
        EXPECT_TRUE(status.Contains(c.status)) << status.Dump();
        EXPECT_EQ("kept", link.GetHost());
        EXPECT_EQ(10030, link.GetPort());
    }
    EXPECT_TRUE(Webots::IsValidHost("sim-1.example.org"));
    EXPECT_TRUE(Webots::IsValidHost("192.168.0.7"));
    EXPECT_FALSE(Webots::IsValidHost(""));
    EXPECT_FALSE(Webots::IsValidHost(wxString(254, 'a')));
}
