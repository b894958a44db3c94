#include "arena/ptyserver.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "arena/firmwaresession.h"
#include "arena/lineserver.h"
#include "arena/lockstepgate.h"

namespace
{
const int ABSENT_SLEEP_MS = 5;
const int WRITE_WAIT_MS = 1000;

std::string Errno()
{
    return std::strerror(errno);
}
} // namespace

PtyServer::PtyServer() = default;

PtyServer::~PtyServer()
{
    RemoveLink();
    if (mMaster >= 0)
        close(mMaster);
}

signed char PtyServer::Open(std::string& error)
{
    if (mMaster >= 0)
        return 0;
    int master = -1, slave = -1;
    char name[PATH_MAX] = {0};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
    {
        error = "moravel-arena - Couldn't create a pseudo-terminal: " + Errno() + ".";
        return 1;
    }
    // Raw mode before anything is written, so that neither echo nor line
    // editing nor CR/LF translation touches the protocol's bytes.
    termios tio;
    if (tcgetattr(slave, &tio) != 0)
    {
        error = "moravel-arena - Couldn't read the pseudo-terminal's settings: " + Errno() + ".";
        close(slave);
        close(master);
        return 1;
    }
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(slave, TCSANOW, &tio) != 0)
    {
        error = "moravel-arena - Couldn't set the pseudo-terminal to raw mode: " + Errno() + ".";
        close(slave);
        close(master);
        return 1;
    }
    // The slave is closed again at once: while no peer holds it open, the
    // master reports a hang-up, which is how connections are told apart.
    close(slave);
    const int flags = fcntl(master, F_GETFL);
    fcntl(master, F_SETFL, flags | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    mMaster = master;
    mSlavePath = name;
    return 0;
}

signed char PtyServer::CreateLink(const std::string& path, std::string& error)
{
    if (mSlavePath.empty())
    {
        error = "moravel-arena - No pseudo-terminal to link to.";
        return 2;
    }
    struct stat st;
    if (lstat(path.c_str(), &st) == 0)
    {
        if (!S_ISLNK(st.st_mode))
        {
            error = "moravel-arena - Won't replace \"" + path +
                    "\": it exists and is not a symbolic link; give another path with --link.";
            return 2;
        }
        unlink(path.c_str());
    }
    if (symlink(mSlavePath.c_str(), path.c_str()) != 0)
    {
        error = "moravel-arena - Couldn't create the link \"" + path + "\": " + Errno() + ".";
        return 2;
    }
    mLinkPath = path;
    return 0;
}

void PtyServer::RemoveLink()
{
    if (mLinkPath.empty())
        return;
    // Only our own link goes: another arena may have taken the path since.
    char target[PATH_MAX];
    const ssize_t n = readlink(mLinkPath.c_str(), target, sizeof target - 1);
    if (n >= 0)
    {
        target[n] = '\0';
        if (mSlavePath == target)
            unlink(mLinkPath.c_str());
    }
    mLinkPath.clear();
}

bool PtyServer::WriteAll(const std::string& data)
{
    size_t done = 0;
    while (done < data.size())
    {
        const ssize_t n = write(mMaster, data.data() + done, data.size() - done);
        if (n > 0)
        {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        // The peer does not read: wait a bounded time for room, then give up.
        pollfd p{mMaster, POLLOUT, 0};
        if (poll(&p, 1, WRITE_WAIT_MS) <= 0 || (p.revents & POLLOUT) == 0)
            return false;
    }
    return true;
}

void PtyServer::Deliver(const std::string& replies)
{
    if (!replies.empty() && !WriteAll(replies))
        tcflush(mMaster, TCOFLUSH); // peer gone or stuck: drop what it did not take
}

int PtyServer::Descriptors(int* fds) const
{
    fds[0] = mMaster;
    return 1;
}

void PtyServer::Connected(IRobotSession& session, LockstepGate* gate, int robot)
{
    if (mPeer)
        return;
    mPeer = true;
    ++mConnections;
    session.Reconnected();
    if (gate)
        gate->SetConnected(robot, true);
}

void PtyServer::Handle(const short* reported, IRobotSession& session, LockstepGate* gate, int robot,
                       std::vector<char>& buffer)
{
    const short revents = reported[0];
    if (revents == 0)
    {
        // Quiet, and no hang-up: somebody holds the slave open.
        Connected(session, gate, robot);
        return;
    }
    if (revents & POLLIN)
    {
        const ssize_t n = read(mMaster, buffer.data(), buffer.size());
        if (n > 0)
        {
            Connected(session, gate, robot);
            std::string replies;
            session.Feed(buffer.data(), static_cast<size_t>(n), replies);
            Deliver(replies);
            // A terminal cannot be closed from this side: the session
            // starts over, and the peer closes the line itself.
            if (session.WantsClose())
                session.Disconnected();
            return;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        // EIO: no slave is open.
    }
    if (revents & (POLLHUP | POLLERR))
    {
        if (mPeer)
        {
            mPeer = false;
            session.Disconnected();
            if (gate)
                gate->SetConnected(robot, false);
            tcflush(mMaster, TCIOFLUSH); // nothing of this connection reaches the next one
        }
        // The hang-up stays reported until the slave is opened again.
        poll(nullptr, 0, ABSENT_SLEEP_MS);
    }
}

signed char PtyServer::Serve(FirmwareSession& session, const std::atomic<bool>& stop, std::string& error)
{
    return ServeAll({this}, {&session}, nullptr, stop, error);
}

signed char PtyServer::ServeAll(const std::vector<PtyServer*>& servers, const std::vector<FirmwareSession*>& sessions,
                                LockstepGate* gate, const std::atomic<bool>& stop, std::string& error,
                                const std::function<void()>& afterRound)
{
    for (PtyServer* server : servers)
        if (server->mMaster < 0)
        {
            error = "moravel-arena - The pseudo-terminal is not open.";
            return 3;
        }
    if (servers.empty() || servers.size() != sessions.size())
    {
        error = "moravel-arena - Every terminal needs its robot.";
        return 3;
    }
    return ServeLines(std::vector<IRobotLine*>(servers.begin(), servers.end()),
                      std::vector<IRobotSession*>(sessions.begin(), sessions.end()), gate, stop, error,
                      std::vector<int>(), afterRound);
}
