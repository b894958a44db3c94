// The server's front: what it refuses to serve and where it listens.
#include <memory>

#include <gtest/gtest.h>
#include <wx/socket.h>

#include "app/modelsettings.h"
#include "app/register.h"
#include "app/servermodel.h"
#include "comm/tcpip/commlinkserver.h"
#include "comm/tcpip/tcpip.h"
#include "support/capturestatus.h"
#include "support/tempdir.h"

namespace
{
class ServerModelTest : public ::testing::Test
{
protected:
    // wxWidgets wants its socket layer initialised on the main thread before sockets are used
    // elsewhere. Once for the whole suite is enough.
    static void SetUpTestSuite() { wxSocketBase::Initialize(); }
    void SetUp() override
    {
        Register::RegisterAll();
        mSettings.reset(new ModelSettings(nullptr, mDir.Path()));
    }
    // The mode belongs to the class and not to a server object, so a test that changed it would
    // otherwise pass it on to the next one.
    void TearDown() override { ServerModel::SetMode(SERVER_CONTROL); }

    TempDir mDir;
    std::unique_ptr<ModelSettings> mSettings;
};
} // namespace

TEST_F(ServerModelTest, RefusesRemoteEvolutionAndServingTheTcpIpLinkItself)
{
    CaptureStatus status;
    ServerModel::SetMode(SERVER_EVOLUTION);
    {
        // The block ends the life of this server before the mode changes and the second one is
        // built.
        ServerModel server(mSettings.get());
        // Port 0 lets the system choose a free port, so the test does not depend on which ports
        // are in use.
        server.SetPort(0);
        EXPECT_EQ(1, server.Start());
        EXPECT_FALSE(server.GetServer()->IsListening());
    }
    EXPECT_TRUE(status.Has("ServerModel - Remote evolution mode not implemented yet.")) << status.Dump();

    // Its requests would come back to this very server.
    ServerModel::SetMode(SERVER_CONTROL);
    mSettings->SetCommLink(new TcpIp());
    ServerModel server(mSettings.get());
    server.SetPort(0);
    EXPECT_EQ(1, server.Start());
    EXPECT_FALSE(server.GetServer()->IsListening());
    EXPECT_TRUE(status.Contains("The TCP/IP link cannot be served")) << status.Dump();
}

TEST_F(ServerModelTest, ListensOnLoopbackAndReportsATakenPort)
{
    CaptureStatus status;
    ServerModel first(mSettings.get());
    first.SetPort(0);
    ASSERT_EQ(0, first.Start());
    // The port was requested as 0, so the real number has to be asked for after the start.
    const unsigned short port = first.GetServer()->GetPort();
    EXPECT_TRUE(status.Contains(wxString::Format("Listening on port %d, for this machine only.", (int)port)))
        << status.Dump();

    ServerModel second(mSettings.get());
    second.SetPort(port);
    // Start() returns 0 on success and 1 on failure.
    EXPECT_EQ(1, second.Start());
    EXPECT_TRUE(status.Contains(wxString::Format("Couldn't listen on port %d", (int)port))) << status.Dump();

    // Stopping frees the port for the next server.
    EXPECT_EQ(0, first.Stop());
    EXPECT_FALSE(first.GetServer()->IsListening());
    // The same object that failed before can be started again, and it still has the port set
    // above.
    EXPECT_EQ(0, second.Start());
}
