#ifndef MORAVEL_COMM_OWNEDSOCKET_H
#define MORAVEL_COMM_OWNEDSOCKET_H

#include <memory>

#include <wx/socket.h>

// Closes and deletes a socket that has no event handler: such a socket can
// go at once on the thread that used it (Destroy would leave it to the GUI
// thread's idle time).
struct SocketCloser
{
    void operator()(wxSocketBase* socket) const
    {
        socket->Close();
        delete socket;
    }
};

// A socket owned by the link or connection that uses it.
template <class Socket>
using OwnedSocket = std::unique_ptr<Socket, SocketCloser>;

#endif
