#ifndef MORAVEL_COMM_TCPIP_TCPIP_H
#define MORAVEL_COMM_TCPIP_TCPIP_H

#include <memory>

#include <wx/string.h>

#include "comm/commlink.h"
#include "comm/ownedsocket.h"

class wxSocketClient;

// The client of another instance's remote-control server: every line a robot
// sends is executed on the server (written to the server's own link), every
// line it waits for is requested from the server (read from that link). It
// carries lines only, so it serves the line-oriented robots (the Khepera's
// serial protocol, the Koala).
//
// It speaks the wire format of wxWidgets' TCP inter-process communication
// (ipcmessage.h) over a blocking socket of its own: wxTCPClient cannot be
// used from the worker thread that drives the robot (it makes a
// non-blocking socket, which wxWidgets allows on the main thread only), and
// its waits (ten minutes by default, and the connection's topic exchange
// before any time-out can be set) could not be bounded.
//
// Every wait is bounded and checked in slices: a connection attempt gives up
// after CONNECT_TIMEOUT_MS, a reply after the receive time-out (longer than
// the server's own wait for its robot, so that the server's answer, a line
// or "no data", normally comes first), and a worker that is asked to end
// gives up within a slice. An exchange that breaks off (time-out, stop, lost
// peer) drops the connection, so that a late reply can never answer the next
// request; the link then reports itself not connected.
//
// Settings: element "commlink-tcpip"; the optional "host" (default: the
// loopback interface) and "port" (default 3500, the service "3500").
//
// Codes:
//   Connect        0 connected (also when already connected), 1 refused or unreachable
//   Disconnect     0 always
//   SendString     0 sent, 1 not connected, 2 the execute could not be sent
//   ReceiveString  0 a line, 1 not connected, 2 no data
//   SendBuffer, ReceiveBuffer   1 always (byte blocks are not relayed)
class TcpIp : public CommLink
{
public:
    static const wxString ItemDesc;
    static const char* const TOPIC;
    static const char* const REQUEST_ITEM;
    static constexpr unsigned short DEFAULT_PORT = 3500;
    static constexpr int CONNECT_TIMEOUT_MS = 5000;
    static constexpr int RECEIVE_TIMEOUT_MS = 15000;
    static constexpr int SEND_TIMEOUT_MS = 5000;

    TcpIp();
    // Closes a remaining connection without telling the server.
    ~TcpIp() override;
    TcpIp(const TcpIp&) = delete;
    TcpIp& operator=(const TcpIp&) = delete;

    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    static wxString GetShortXMLName();

    signed char Connect() override;
    // Tells the server (disconnect message), then closes.
    signed char Disconnect() override;
    signed char SendBuffer(const unsigned char* buffer, unsigned short length) override;
    signed char SendString(const wxString& string) override;
    signed char ReceiveBuffer(unsigned char* buffer, unsigned short length) override;
    signed char ReceiveString(wxString& string) override;

    // Empty: the loopback interface. Take effect at the next Connect.
    void SetHost(const wxString& host) { mHost = host; }
    void SetPort(unsigned short port) { mPort = port; }
    wxString GetHost() const { return mHost; }
    unsigned short GetPort() const { return mPort; }
    void SetReceiveTimeout(int ms) { mReceiveTimeoutMs = ms; }

private:
    void Drop();

    OwnedSocket<wxSocketClient> mSocketClient;
    wxString mHost;
    unsigned short mPort;
    int mReceiveTimeoutMs;
};

#endif
