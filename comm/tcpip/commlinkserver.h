#ifndef MORAVEL_COMM_TCPIP_COMMLINKSERVER_H
#define MORAVEL_COMM_TCPIP_COMMLINKSERVER_H

#include <atomic>
#include <memory>

#include <wx/string.h>

#include "utils/irunnable.h"

class CommLink;
class CommLinkConnection;
class IThread;
class wxSocketBase;
class wxSocketServer;

// The remote-control server: lets another instance of the program use this
// machine's link to its robot as if it were its own (that instance chooses
// the TCP/IP link). It serves one client at a time and relays the client's
// lines to the link and the link's lines back (CommLinkConnection), in the
// wire format of wxWidgets' TCP inter-process communication.
//
// Who may connect: the server listens on the loopback interface only, and
// refuses a peer whose address is not a loopback address, unless the user
// has allowed other hosts; then it listens on every interface.
//
// A connecting client is admitted in this order: its peer address, then its
// topic (any but "STDIO") and whether a client is served already, and only
// then is the local link connected. The link is disconnected when the
// client leaves and when the server stops.
//
// The server runs on a thread of its own, so that a request that waits for
// the robot (up to the link's wait, about 10 s on a serial port) never
// freezes the window, and a headless server needs no event loop. Every wait
// on a socket is bounded and a stop ends the thread within a slice; the
// link is used by that thread only while the server runs.
class CommLinkServer : public IRunnable
{
public:
    static constexpr unsigned short DEFAULT_PORT = 3500;
    // The longest wait for a new client's topic.
    static constexpr int HANDSHAKE_TIMEOUT_MS = 2000;

    enum Admission
    {
        ADMIT,
        REFUSE_HOST,  // a peer from another host, not allowed
        REFUSE_TOPIC, // the topic "STDIO"
        REFUSE_BUSY   // a client is served already
    };

    // `commLink` is borrowed: the link that clients reach.
    explicit CommLinkServer(CommLink* commLink);
    // Stops the server.
    ~CommLinkServer() override;
    CommLinkServer(const CommLinkServer&) = delete;
    CommLinkServer& operator=(const CommLinkServer&) = delete;

    // Listens on `port` (0: a free port) of the loopback interface, or of
    // every interface when `allowOtherHosts`, and starts serving. False
    // when it cannot listen (the port is taken) or the thread cannot start.
    bool Start(unsigned short port, bool allowOtherHosts);
    // Ends the thread, closes the client's connection and the listening
    // socket, and disconnects the link if a client was served.
    void Stop();
    bool IsListening() const { return mListener != nullptr; }
    // The port listened on (the chosen one when Start was given 0).
    unsigned short GetPort() const { return mPort; }
    // A client is being served.
    bool IsServing() const { return mConnected.load(); }

    // Whether a client from `peerAddress` with `topic` may connect now
    // (checks only; nothing is connected).
    Admission Admit(const wxString& topic, const wxString& peerAddress) const;
    // An IPv4 address of the loopback network 127.0.0.0/8.
    static bool IsLoopbackAddress(const wxString& address);

    // The client has gone: disconnects the link, writes "Disconnected." and
    // lets the next client come.
    void OnDisconnect();

private:
    void Run() override;
    // Takes a waiting connection, if any within `waitMs`, and admits or
    // refuses it.
    void AcceptPending(int waitMs);
    // The topic of a new client: true with `topic` once its connect message
    // has arrived within the handshake time.
    bool ReadTopic(wxSocketBase& socket, wxString& topic);
    // Admits the client on `socket` (owned from here) with `topic`: true
    // when it is served.
    bool OnAcceptConnection(wxSocketBase* socket, const wxString& topic, const wxString& peer);

    CommLink* mCommLink;
    std::atomic<bool> mConnected;
    bool mAllowOtherHosts;
    unsigned short mPort;
    std::unique_ptr<wxSocketServer> mListener;
    std::unique_ptr<CommLinkConnection> mConnection;
    std::unique_ptr<IThread> mThread;
};

#endif
