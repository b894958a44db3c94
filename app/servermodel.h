#ifndef MORAVEL_SERVERMODEL_H
#define MORAVEL_SERVERMODEL_H

#include <memory>

class CommLinkServer;
class ModelSettings;

enum ServerMode
{
    SERVER_CONTROL = 1,   // relay the link (the default)
    SERVER_EVOLUTION = 2  // remote evolution: refused at start
};

// The front of the remote-control server (CommLinkServer) for the window
// and the headless runner: serves the settings' current link. Deleting it
// stops the server.
//
// Other hosts: by default only this machine may connect; the user allows
// other hosts explicitly (Options > Server > Allow other hosts, or
// moravel-batch --serve --allow-other-hosts). It is not kept in settings
// files, so that no file can open the robot's link to the network.
//
// Threads: GUI thread (the server runs on a thread of its own).
class ServerModel
{
public:
    static const unsigned short DEFAULT_PORT = 3500;

    // The settings are borrowed; their link is the one served.
    explicit ServerModel(ModelSettings* modelSettings);
    ~ServerModel();
    ServerModel(const ServerModel&) = delete;
    ServerModel& operator=(const ServerModel&) = delete;

    // 0 listening; 1 not (remote evolution mode, no link to serve, the
    // TCP/IP link itself, or the port cannot be listened on).
    signed char Start();
    // Stops serving and listening; 0.
    signed char Stop();

    CommLinkServer* GetServer() const { return mCommLinkServer.get(); }
    // The port to listen on (3500 unless set; 0 picks a free one). Takes
    // effect at the next Start.
    void SetPort(unsigned short port) { mPort = port; }

    static ServerMode GetMode() { return mMode; }
    static void SetMode(ServerMode mode) { mMode = mode; }
    static bool GetAllowOtherHosts() { return mAllowOtherHosts; }
    static void SetAllowOtherHosts(bool allow) { mAllowOtherHosts = allow; }

private:
    ModelSettings* mModelSettings;
    std::unique_ptr<CommLinkServer> mCommLinkServer;
    unsigned short mPort;
    static ServerMode mMode;
    static bool mAllowOtherHosts;
};

#endif
