#ifndef MORAVEL_COMM_WEBOTS_H
#define MORAVEL_COMM_WEBOTS_H

#include <memory>

#include <wx/string.h>

#include "comm/commlink.h"
#include "comm/ownedsocket.h"

class wxSocketClient;

// The link to a simulated robot: a TCP stream to the robot's controller in
// a simulator (or the simulated arena), port 10020 of this machine unless
// the settings name another host or port. It carries byte blocks only, so
// the simulated robot speaks a byte-packet protocol (a Khepera the
// extension board's). Besides the robot's packets the far side understands
// EE EE (back to the start position) and FF FF (end of the connection,
// sent by Disconnect).
//
// Every wait is bounded and checked in short slices: a silent peer ends a
// receive after RECEIVE_TIMEOUT_MS, a peer that has gone ends it at once,
// and a worker that is asked to end gives up within a slice. The socket is
// blocking (it is used from worker threads, which must not dispatch GUI
// events); sockets are initialised on the GUI thread at start-up.
//
// Codes:
//   Connect        0 connected (also when already connected), 1 not
//   Disconnect     0 always
//   SendBuffer     0 written, 1 not connected, 2 socket error (the peer has
//                  gone), 3 fewer bytes written within the wait
//   ReceiveBuffer  0 all bytes, 1 not connected or the peer has gone, 3 fewer
//                  bytes arrived
// A peer that has gone (closed its end) leaves the link not connected: the
// call that finds out returns 2 (send) or 1 (receive), every later one 1.
//   SendString, ReceiveString   1 always (not carried)
//   Synchronize    0 always
class Webots : public CommLink
{
public:
    static const wxString ItemDesc;
    static constexpr unsigned short DEFAULT_PORT = 10020;
    static constexpr int CONNECT_TIMEOUT_MS = 3000;
    static constexpr int RECEIVE_TIMEOUT_MS = 5000;
    static constexpr int SEND_TIMEOUT_MS = 5000;
    // Slice of every wait, and so the longest a stop request waits.
    static constexpr int WAIT_SLICE_MS = 50;

    Webots();
    // Closes a remaining socket without sending FF FF.
    ~Webots() override;
    Webots(const Webots&) = delete;
    Webots& operator=(const Webots&) = delete;

    // Settings: element "commlink-webots". A host other than this machine
    // is saved as "host", a port other than 10020 as "port"; without them
    // the link reaches port 10020 of the loopback interface. A loaded value
    // that cannot be a host or port keeps the current one and is reported.
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    static wxString GetShortXMLName();

    signed char Connect() override;
    // Sends FF FF, then closes the socket.
    signed char Disconnect() override;
    signed char SendBuffer(const unsigned char* buffer, unsigned short length) override;
    signed char SendString(const wxString& string) override;
    signed char ReceiveBuffer(unsigned char* buffer, unsigned short length) override;
    signed char ReceiveString(wxString& string) override;
    // Drops what the peer still sends, until it has been quiet for a slice
    // (at most one second), so that the rest of a bad reply cannot answer
    // the next request.
    signed char Synchronize() override;

    // Empty: the loopback interface. Takes effect at the next Connect.
    void SetHost(const wxString& host) { mHost = host; }
    void SetPort(unsigned short port) { mPort = port; }
    wxString GetHost() const { return mHost; }
    unsigned short GetPort() const { return mPort; }
    // The wait of one receive (RECEIVE_TIMEOUT_MS unless a test needs less).
    void SetReceiveTimeout(int ms) { mReceiveTimeoutMs = ms; }

    // True for a name the link can connect to: an IPv4 address or a host
    // name (letters, digits, '.', '-'; at most 253 characters).
    static bool IsValidHost(const wxString& host);

private:
    void CloseSocket();
    // Moves `length` bytes in pieces: waits for the socket with `wait` in
    // slices, then lets `move(done)` read or write the rest (it returns the
    // bytes moved, 0 when the peer has gone), until all are moved,
    // `timeoutMs` has passed or the worker is asked to end. Returns the
    // bytes moved; `peerGone` tells whether the connection was lost.
    template <class Wait, class Move>
    unsigned short Transfer(unsigned short length, int timeoutMs, Wait wait, Move move, bool& peerGone);

    OwnedSocket<wxSocketClient> mSocketClient;
    wxString mHost;
    unsigned short mPort;
    int mReceiveTimeoutMs;
};

#endif
