// The remote-control server and the TCP/IP link on real loopback sockets:
// who is admitted, the relay of lines, bounded waits, and the wire format of
// wxWidgets' own IPC client.
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <wx/sckipc.h>
#include <wx/socket.h>

#include "comm/tcpip/commlinkserver.h"
#include "comm/tcpip/ipcmessage.h"
#include "comm/tcpip/ipcsocket.h"
#include "comm/tcpip/tcpip.h"
#include "support/capturestatus.h"
#include "support/scriptedlink.h"
#include "support/workerstop.h"

namespace
{
typedef std::chrono::steady_clock Clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Waits (bounded) until `condition` holds.
template <typename Condition> bool Eventually(Condition condition, int timeoutMs = 5000)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// A link whose receive waits like a serial port whose robot stays silent.
class SilentLink : public ScriptedLink
{
public:
    static constexpr int WAIT_MS = 300;
    signed char ReceiveString(wxString& string) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(WAIT_MS));
        return ScriptedLink::ReceiveString(string);
    }
};

class RemoteControlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { wxSocketBase::Initialize(); }

    void StartServer(CommLink* link)
    {
        mServer.reset(new CommLinkServer(link));
        ASSERT_TRUE(mServer->Start(0, false));
        ASSERT_NE(0, mServer->GetPort());
    }
    std::unique_ptr<TcpIp> Client()
    {
        std::unique_ptr<TcpIp> client(new TcpIp);
        client->SetPort(mServer->GetPort());
        return client;
    }
    // A raw client that sends the connect message with `topic`; the server's
    // one-byte answer (0A accepted, 09 refused), or -1 for none.
    int RawConnect(const std::string& topic, std::unique_ptr<wxSocketClient>& socket)
    {
        wxIPV4address address;
        address.Hostname("127.0.0.1");
        address.Service(mServer->GetPort());
        socket.reset(new wxSocketClient(wxSOCKET_BLOCK));
        socket->Notify(false);
        if (!socket->Connect(address, true))
            return -1;
        std::string answer;
        if (IpcWriteAll(*socket, EncodeIpcConnect(topic), 2000) != IPC_TRANSFER_OK ||
            IpcReadExactly(*socket, 1, answer, 3000) != IPC_TRANSFER_OK)
            return -1;
        return (unsigned char)answer[0];
    }

    // The links outlive the server, which disconnects them when it stops.
    ScriptedLink mLink;
    SilentLink mSilentLink;
    std::unique_ptr<CommLinkServer> mServer;
};
} // namespace

TEST_F(RemoteControlTest, RelaysCommandAndReplyLinesByteForByte)
{
    StartServer(&mLink);
    CaptureStatus status;
    std::unique_ptr<TcpIp> client = Client();
    ASSERT_EQ(0, client->Connect());
    EXPECT_TRUE(client->GetConnected());
    // The server writes its line as the client goes on.
    EXPECT_TRUE(Eventually([&] { return status.Has("Accepting connection with topic \"remote control\"."); }))
        << status.Dump();
    EXPECT_EQ(1, mLink.ConnectCalls());

    // Lines as the Khepera's protocol has them, one with a byte above 127.
    const wxString commands[] = {"D,5,-5\n", "N\r\n", wxString("H,\xE9\n", wxConvISO8859_1)};
    for (const wxString& command : commands)
        EXPECT_EQ(0, client->SendString(command));
    ASSERT_TRUE(Eventually([&] { return mLink.SentStrings().size() == 3; }));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(commands[i], mLink.SentStrings()[i]) << i;

    mLink.ReplyLine("n,12,0,1023,7,8,9,10,11\r\n").ReplyLine("d\r\n");
    wxString reply;
    ASSERT_EQ(0, client->ReceiveString(reply));
    EXPECT_EQ("n,12,0,1023,7,8,9,10,11\r\n", reply);
    ASSERT_EQ(0, client->ReceiveString(reply));
    EXPECT_EQ("d\r\n", reply);

    // Byte blocks are not relayed, connected or not.
    unsigned char bytes[2] = {1, 2};
    EXPECT_EQ(1, client->SendBuffer(bytes, 2));
    EXPECT_EQ(1, client->ReceiveBuffer(bytes, 2));

    EXPECT_EQ(0, client->Disconnect());
    EXPECT_FALSE(client->GetConnected());
    ASSERT_TRUE(Eventually([&] { return !mServer->IsServing(); }));
    EXPECT_EQ(1, mLink.DisconnectCalls());
    EXPECT_TRUE(status.Has("Disconnected.")) << status.Dump();
}

TEST_F(RemoteControlTest, ServesOneClientAtATime)
{
    StartServer(&mLink);
    CaptureStatus status;
    std::unique_ptr<TcpIp> first = Client();
    std::unique_ptr<TcpIp> second = Client();
    ASSERT_EQ(0, first->Connect());
    EXPECT_EQ(1, second->Connect());
    EXPECT_FALSE(second->GetConnected());
    EXPECT_TRUE(status.Has("Refusing connection.")) << status.Dump();
    // The refusal came before the link was touched again.
    EXPECT_EQ(1, mLink.ConnectCalls());
    // The first client is still served.
    EXPECT_EQ(0, first->SendString("B\n"));
    ASSERT_TRUE(Eventually([&] { return mLink.SentStrings().size() == 1; }));

    first->Disconnect();
    ASSERT_TRUE(Eventually([&] { return !mServer->IsServing(); }));
    ASSERT_EQ(0, second->Connect());
    EXPECT_EQ(2, mLink.ConnectCalls());
    mLink.ReplyLine("b,5.10\r\n");
    wxString reply;
    ASSERT_EQ(0, second->ReceiveString(reply));
    EXPECT_EQ("b,5.10\r\n", reply);
}

TEST_F(RemoteControlTest, StdioTopicAndFailedLocalLinkAreRefused)
{
    StartServer(&mLink);
    CaptureStatus status;
    std::unique_ptr<wxSocketClient> socket;
    EXPECT_EQ(IPC_CODE_FAIL, RawConnect("STDIO", socket));
    EXPECT_TRUE(status.Has("Refusing connection.")) << status.Dump();
    EXPECT_EQ(0, mLink.ConnectCalls());
    // Any other topic is accepted.
    EXPECT_EQ(IPC_CODE_CONNECT, RawConnect("another topic", socket));
    socket.reset();
    ASSERT_TRUE(Eventually([&] { return !mServer->IsServing(); }));

    // A local link that cannot connect turns every client away; the server
    // keeps listening.
    mLink.ConnectResults({4, 4});
    std::unique_ptr<TcpIp> client = Client();
    EXPECT_EQ(1, client->Connect());
    EXPECT_TRUE(status.Contains("Couldn't connect local CommLink, refusing.")) << status.Dump();
    EXPECT_EQ(1, client->Connect());
    EXPECT_TRUE(mServer->IsListening());
    EXPECT_EQ(0, client->Connect());
}

TEST_F(RemoteControlTest, OnlyLoopbackPeersAreAdmittedUnlessOtherHostsAreAllowed)
{
    struct Case
    {
        const char* topic;
        const char* peer;
        CommLinkServer::Admission expected;
    } cases[] = {
        {"remote control", "127.0.0.1", CommLinkServer::ADMIT},
        {"remote control", "127.10.0.3", CommLinkServer::ADMIT},
        {"remote control", "192.168.1.20", CommLinkServer::REFUSE_HOST},
        {"remote control", "10.0.0.1", CommLinkServer::REFUSE_HOST},
        {"remote control", "127.0.0.1.evil", CommLinkServer::REFUSE_HOST},
        {"remote control", "", CommLinkServer::REFUSE_HOST},
        {"STDIO", "127.0.0.1", CommLinkServer::REFUSE_TOPIC},
        // The host comes first: a refused host learns nothing of the topic.
        {"STDIO", "192.168.1.20", CommLinkServer::REFUSE_HOST},
    };
    CommLinkServer server(&mLink);
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, server.Admit(c.topic, c.peer)) << c.topic << " from " << c.peer;

    // Allowed explicitly: every host, the topic still checked.
    ASSERT_TRUE(server.Start(0, true));
    EXPECT_EQ(CommLinkServer::ADMIT, server.Admit("remote control", "192.168.1.20"));
    EXPECT_EQ(CommLinkServer::REFUSE_TOPIC, server.Admit("STDIO", "192.168.1.20"));
    server.Stop();
    EXPECT_EQ(0, mLink.ConnectCalls());
}

TEST_F(RemoteControlTest, ARequestWithoutReplyFailsAfterTheLinksWait)
{
    SilentLink& link = mSilentLink;
    StartServer(&link);
    std::unique_ptr<TcpIp> client = Client();
    ASSERT_EQ(0, client->Connect());
    wxString reply = "untouched";
    const auto start = Clock::now();
    EXPECT_EQ(2, client->ReceiveString(reply));
    EXPECT_GE(SecondsSince(start), SilentLink::WAIT_MS / 1000.0 * 0.9);
    EXPECT_EQ("untouched", reply);
    // The connection goes on: the next line arrives.
    EXPECT_TRUE(client->GetConnected());
    link.ReplyLine("k\r\n");
    ASSERT_EQ(0, client->ReceiveString(reply));
    EXPECT_EQ("k\r\n", reply);

    // A command the link could not send makes the next request fail at once
    // instead of waiting for a reply the robot cannot give.
    link.FailSends(3).ReplyLine("stale\r\n");
    EXPECT_EQ(0, client->SendString("D,1,1\n"));
    EXPECT_EQ(2, client->ReceiveString(reply));
    EXPECT_EQ(1u, link.UnreadReplyLines());
}

TEST_F(RemoteControlTest, StoppingTheServerDisconnectsTheLocalLink)
{
    StartServer(&mLink);
    CaptureStatus status;
    std::unique_ptr<TcpIp> client = Client();
    ASSERT_EQ(0, client->Connect());
    mServer->Stop();
    EXPECT_FALSE(mServer->IsListening());
    EXPECT_FALSE(mServer->IsServing());
    EXPECT_EQ(1, mLink.DisconnectCalls());
    EXPECT_TRUE(status.Has("Disconnected.")) << status.Dump();
    // The client notices the closed connection at its next exchange.
    wxString reply;
    EXPECT_EQ(2, client->ReceiveString(reply));
    EXPECT_FALSE(client->GetConnected());
    EXPECT_EQ(1, client->SendString("B\n"));
}

// A peer that accepts the topic of one client and then never answers.
class MutePeer
{
public:
    MutePeer()
    {
        wxIPV4address address;
        address.Hostname("127.0.0.1");
        address.Service(0);
        mListener.reset(new wxSocketServer(address, wxSOCKET_BLOCK | wxSOCKET_REUSEADDR));
        mListener->Notify(false);
        wxIPV4address local;
        if (mListener->IsOk() && mListener->GetLocal(local))
            mPort = local.Service();
        mThread = std::thread([this] {
            if (!mListener->WaitForAccept(5, 0))
                return;
            mAccepted.reset(mListener->Accept(true));
            std::string topic;
            IpcReadExactly(*mAccepted, 1 + 4 + 14, topic, 3000);
            IpcWriteAll(*mAccepted, EncodeIpcCode(IPC_CODE_CONNECT), 2000);
        });
    }
    ~MutePeer()
    {
        if (mThread.joinable())
            mThread.join();
    }
    unsigned short Port() const { return mPort; }

private:
    std::unique_ptr<wxSocketServer> mListener;
    std::unique_ptr<wxSocketBase> mAccepted;
    unsigned short mPort = 0;
    std::thread mThread;
};

TEST_F(RemoteControlTest, TheClientsWaitForAReplyIsBounded)
{
    MutePeer peer;
    ASSERT_NE(0, peer.Port());
    TcpIp client;
    client.SetPort(peer.Port());
    client.SetReceiveTimeout(400);
    ASSERT_EQ(0, client.Connect());
    wxString reply;
    const auto start = Clock::now();
    EXPECT_EQ(2, client.ReceiveString(reply));
    const double waited = SecondsSince(start);
    EXPECT_GE(waited, 0.35);
    EXPECT_LT(waited, 5.0);
    // A late reply must not answer a later request: the connection is gone.
    EXPECT_FALSE(client.GetConnected());
}

TEST_F(RemoteControlTest, AWorkerAskedToEndStopsWaitingForAReply)
{
    MutePeer peer;
    TcpIp client;
    client.SetPort(peer.Port());
    client.SetReceiveTimeout(60000);
    ASSERT_EQ(0, client.Connect());
    const StopOutcome outcome = RunAndStop(
        [&] {
            wxString reply;
            return (int)client.ReceiveString(reply);
        },
        300);
    EXPECT_EQ(2, outcome.result);
    EXPECT_LT(outcome.secondsToStop, 2.0);
    EXPECT_FALSE(client.GetConnected());
}

TEST_F(RemoteControlTest, WxWidgetsOwnIpcClientIsServed)
{
    StartServer(&mLink);
    wxTCPClient client;
    const wxString service = wxString::Format("%d", (int)mServer->GetPort());
    EXPECT_EQ(nullptr, client.MakeConnection("127.0.0.1", service, "STDIO"));
    std::unique_ptr<wxConnectionBase> connection(client.MakeConnection("127.0.0.1", service, "remote control"));
    ASSERT_NE(nullptr, connection);
    EXPECT_TRUE(connection->Execute("T,1\r\n"));
    ASSERT_TRUE(Eventually([&] { return mLink.SentStrings().size() == 1; }));
    EXPECT_EQ("T,1\r\n", mLink.SentStrings()[0]);
    mLink.ReplyLine("t,1\r\n");
    size_t size = 0;
    const void* data = connection->Request("s", &size, wxIPC_TEXT);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ("t,1\r\n", std::string((const char*)data));
    // No line from the robot: a failed request.
    EXPECT_EQ(nullptr, connection->Request("s", &size, wxIPC_TEXT));
    EXPECT_TRUE(connection->Disconnect());
    ASSERT_TRUE(Eventually([&] { return !mServer->IsServing(); }));
    EXPECT_EQ(1, mLink.DisconnectCalls());
}
