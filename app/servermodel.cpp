/*
 * Puts a thin layer of checks and status messages before the server that relays a robot link.
 * Start refuses the cases that cannot work before it opens the port, and Stop passes straight
 * through to the server. The mode and the permission for other hosts are static, so they apply to
 * every instance and outlive each of them.
 */
#include "app/servermodel.h"

#include "app/modelsettings.h"
#include "comm/commlink.h"
#include "comm/tcpip/commlinkserver.h"
#include "comm/tcpip/tcpip.h"
#include "utils/statusline.h"

ServerMode ServerModel::mMode = SERVER_CONTROL;
bool ServerModel::mAllowOtherHosts = false;

ServerModel::ServerModel(ModelSettings* modelSettings) : mModelSettings(modelSettings), mPort(DEFAULT_PORT)
{
    // Null settings are tolerated: the server object is still created, and Start then refuses for
    // want of a link.
    CommLink* link = modelSettings ? modelSettings->GetCommLink() : nullptr;
    mCommLinkServer.reset(new CommLinkServer(link));
}

ServerModel::~ServerModel()
{
    Stop();
}

signed char ServerModel::Start()
{
    if (mMode == SERVER_EVOLUTION)
    {
        StatusLine("ServerModel - Remote evolution mode not implemented yet.");
        return 1;
    }
    CommLink* link = mModelSettings ? mModelSettings->GetCommLink() : nullptr;
    if (!link)
    {
        StatusLine("ServerModel - There is no link to serve: choose one in Options > Communication.");
        return 1;
    }
    // Its requests would come back to this very server.
    if (dynamic_cast<TcpIp*>(link))
    {
        StatusLine("ServerModel - The TCP/IP link cannot be served: choose the link that reaches the robot.");
        return 1;
    }
    if (!mCommLinkServer->Start(mPort, mAllowOtherHosts))
    {
        StatusLine(wxString::Format("ServerModel - Couldn't listen on port %d (is another server using it?).",
                                    (int)mPort));
        return 1;
    }
    // Shows the server's own port, not mPort, because mPort may be 0 to ask for a free one.
    StatusLine(wxString::Format(mAllowOtherHosts ? "ServerModel - Listening on port %d of every interface."
                                                 : "ServerModel - Listening on port %d, for this machine only.",
                                (int)mCommLinkServer->GetPort()));
    return 0;
}

signed char ServerModel::Stop()
{
    if (mCommLinkServer)
        mCommLinkServer->Stop();
    return 0;
}
