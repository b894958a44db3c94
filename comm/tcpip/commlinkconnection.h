#ifndef MORAVEL_COMM_TCPIP_COMMLINKCONNECTION_H
#define MORAVEL_COMM_TCPIP_COMMLINKCONNECTION_H

#include <chrono>
#include <memory>
#include <string>

#include <wx/string.h>

#include "comm/ownedsocket.h"
#include "comm/tcpip/ipcmessage.h"

class CommLink;
class wxSocketBase;

// The one client a remote-control server serves: it decodes the client's
// messages as they arrive and relays them to the server's link. An execute
// writes its text to the link (SendString); a request reads one line from
// the link (ReceiveString) and sends it back with its "\r\n", or a failure
// when no line came. Execute data and replies are taken by their length.
//
// The wire format's execute has no answer, so a client cannot see a failed
// write: after one, the next request fails at once instead of waiting for a
// reply to a command the robot never got.
//
// Threads: used by the server's thread only.
class CommLinkConnection
{
public:
    // A message that stays incomplete this long ends the connection.
    static constexpr int INCOMPLETE_MESSAGE_TIMEOUT_MS = 10000;
    static constexpr int SEND_TIMEOUT_MS = 5000;

    // `commLink` is borrowed; `socket` (owned, may be null for a connection
    // that is only fed) is the client's blocking socket. The server owns the
    // connection and ends it when Serve reports its end.
    CommLinkConnection(CommLink* commLink, const wxString& topic, wxSocketBase* socket);
    ~CommLinkConnection();
    CommLinkConnection(const CommLinkConnection&) = delete;
    CommLinkConnection& operator=(const CommLinkConnection&) = delete;

    // Waits at most `waitMs` for the client and handles every complete
    // message. False once the connection is over: the client sent its
    // disconnect, left, or sent something that is not part of the service.
    bool Serve(int waitMs);

    // Decodes `bytes` (appended to any incomplete message before them) and
    // handles every complete message; the answers to send go to `answers`.
    // False once the connection is over.
    bool Feed(const std::string& bytes, std::string& answers);

    // The relay of one execute: true when the link took the text.
    bool OnExecute(const wxString& topic, const std::string& data, unsigned char format);
    // The relay of one request: true with the reply's bytes in `reply`
    // (without the terminating zero), false for no data.
    bool OnRequest(const wxString& topic, const wxString& item, unsigned char format, std::string& reply);

    // The text of execute data in `format`: UTF-8 for wxWidgets' own text
    // format, one character per byte otherwise (the program's client).
    static wxString DataToText(const std::string& data, unsigned char format);

private:
    CommLink* mCommLink;
    wxString mTopic;
    OwnedSocket<wxSocketBase> mSocket;
    // The bytes of a message not yet complete, and since when they wait.
    std::string mPending;
    std::chrono::steady_clock::time_point mPendingSince;
    bool mExecuteFailed;
};

#endif
