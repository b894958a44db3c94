// Serial devices on POSIX systems: termios for the line, poll() for the waits.
#include "comm/serialdevice.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <glob.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace
{
typedef std::chrono::steady_clock Clock;

// Bytes taken from the device in one system call; reads are served from them.
const size_t READ_AHEAD_SIZE = 4096;

struct BaudRate
{
    unsigned int rate;
    speed_t speed;
};

const BaudRate BAUD_RATES[] = {
    {50, B50},         {75, B75},         {110, B110},         {134, B134},         {150, B150},
    {200, B200},       {300, B300},       {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B500000
    {500000, B500000},
#endif
#ifdef B576000
    {576000, B576000},
#endif
#ifdef B921600
    {921600, B921600},
#endif
#ifdef B1000000
    {1000000, B1000000},
#endif
#ifdef B1152000
    {1152000, B1152000},
#endif
#ifdef B1500000
    {1500000, B1500000},
#endif
#ifdef B2000000
    {2000000, B2000000},
#endif
#ifdef B2500000
    {2500000, B2500000},
#endif
#ifdef B3000000
    {3000000, B3000000},
#endif
#ifdef B3500000
    {3500000, B3500000},
#endif
#ifdef B4000000
    {4000000, B4000000},
#endif
};

bool SpeedFor(unsigned int rate, speed_t& speed)
{
    for (const BaudRate& b : BAUD_RATES)
        if (b.rate == rate)
        {
            speed = b.speed;
            return true;
        }
    return false;
}

// Milliseconds from now until `until`, rounded up, never negative.
int MillisecondsUntil(Clock::time_point until)
{
    Clock::duration left = until - Clock::now();
    if (left <= Clock::duration::zero())
        return 0;
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
    return (int)((us + 999) / 1000);
}

// Orders device names by their stem and then by the number they end with, so
// that ttyS2 comes before ttyS10.
bool DeviceNameLess(const std::string& a, const std::string& b)
{
    size_t ea = a.find_last_not_of("0123456789") + 1;
    size_t eb = b.find_last_not_of("0123456789") + 1;
    int stem = a.compare(0, ea, b, 0, eb);
    if (stem != 0)
        return stem < 0;
    std::string na = a.substr(ea), nb = b.substr(eb);
    if (na.size() != nb.size())
        return na.size() < nb.size();
    return na < nb;
}
} // namespace

struct SerialDevice::State
{
    int fd = -1;
    bool haveSettings = false;
    termios settings;
    SerialTimeouts timeouts;
    unsigned char readAhead[READ_AHEAD_SIZE];
    size_t readStart = 0;
    size_t readEnd = 0;
    bool mayHaveOutput = false;

    State() { std::memset(&settings, 0, sizeof settings); }
    ~State() { CloseFd(); }

    bool CloseFd()
    {
        if (fd < 0)
            return true;
        // The exclusive mode belongs to the terminal, not to this descriptor:
        // give it up so that the next program may open the device.
        ioctl(fd, TIOCNXCL);
        int result = close(fd); // the descriptor is released even when close fails
        fd = -1;
        haveSettings = false;
        mayHaveOutput = false;
        readStart = readEnd = 0;
        return result == 0 || errno == EINTR;
    }

    size_t TakeReadAhead(unsigned char* buffer, size_t length)
    {
        size_t n = std::min(length, readEnd - readStart);
        if (n > 0)
        {
            std::memcpy(buffer, readAhead + readStart, n);
            readStart += n;
        }
        return n;
    }
};

SerialDevice::SerialDevice() : mState(new State) {}

SerialDevice::~SerialDevice() = default;

// A moved-from device has no state: it is closed, and Open gives it a new one.
SerialDevice::SerialDevice(SerialDevice&& other) noexcept = default;

SerialDevice& SerialDevice::operator=(SerialDevice&& other) noexcept
{
    if (this != &other)
        mState = std::move(other.mState); // the old state closes its device
    return *this;
}

bool SerialDevice::Open(const wxString& path)
{
    Close();
    if (!mState)
        mState.reset(new State);
    if (path.empty())
        return false;
    wxCharBuffer name = path.fn_str();
    if (!name.data() || !*name.data())
        return false;

    // The name comes from settings files: never create anything, and never open
    // what is not a character device (a FIFO would block, a file is no port).
    struct stat info;
    if (stat(name.data(), &info) != 0 || !S_ISCHR(info.st_mode))
        return false;

    // O_NONBLOCK keeps the open from waiting for a carrier; it stays set and
    // every wait is done with poll().
    int fd = open(name.data(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (!isatty(fd))
    {
        close(fd);
        return false;
    }
    // Exclusive use: the lock keeps out other port objects and programs that
    // lock serial devices the same way (this also holds for privileged users,
    // whom the terminal's exclusive mode does not stop); the exclusive mode
    // keeps out every other unprivileged open.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        close(fd);
        return false;
    }
    if (ioctl(fd, TIOCEXCL) != 0)
    {
        close(fd);
        return false;
    }
    mState->fd = fd;
    return true;
}

bool SerialDevice::IsOpen() const
{
    return mState && mState->fd >= 0;
}

bool SerialDevice::FetchLineSettings()
{
    if (!IsOpen() || tcgetattr(mState->fd, &mState->settings) != 0)
        return false;
    mState->haveSettings = true;
    return true;
}

bool SerialDevice::ApplyLineSettings(const SerialLineSettings& line)
{
    if (!IsOpen() || !mState->haveSettings)
        return false;
    speed_t speed;
    if (!SpeedFor(line.baudRate, speed))
        return false;
    if (line.byteSize < 5 || line.byteSize > 8 || line.parity > SERIAL_PARITY_SPACE ||
        line.stopBits > SERIAL_STOPBITS_TWO)
        return false;
    // A UART sends one and a half stop bits when asked for two at 5 data bits;
    // with more data bits one and a half do not exist.
    if (line.stopBits == SERIAL_STOPBITS_ONE_HALF && line.byteSize != 5)
        return false;
#ifndef CMSPAR
    if (line.parity == SERIAL_PARITY_MARK || line.parity == SERIAL_PARITY_SPACE)
        return false;
#endif

    termios t = mState->settings;
    cfmakeraw(&t);
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    tcflag_t format = CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS;
#ifdef CMSPAR
    format |= CMSPAR;
#endif
    t.c_cflag &= ~format;
    // CRTSCTS stays off: a robot that never raises CTS must not block writes
    // for ever. CLOCAL: no modem control lines are needed to read or write.
    t.c_cflag |= CLOCAL | CREAD;
    static const tcflag_t SIZES[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= SIZES[line.byteSize - 5];
    switch (line.parity)
    {
    case SERIAL_PARITY_ODD:
        t.c_cflag |= PARENB | PARODD;
        break;
    case SERIAL_PARITY_EVEN:
        t.c_cflag |= PARENB;
        break;
#ifdef CMSPAR
    case SERIAL_PARITY_MARK:
        t.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case SERIAL_PARITY_SPACE:
        t.c_cflag |= PARENB | CMSPAR;
        break;
#endif
    default:
        break;
    }
    if (line.stopBits != SERIAL_STOPBITS_ONE)
        t.c_cflag |= CSTOPB;
    // Reads never block in the driver; the waits are done with poll().
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0)
        return false;
    if (tcsetattr(mState->fd, TCSANOW, &t) != 0)
        return false;

    // tcsetattr succeeds when the driver took any part of the request: read the
    // settings back, and refuse a line that is not what was asked for (a driver
    // without mark/space parity or without 7-bit characters, for example).
    termios actual;
    if (tcgetattr(mState->fd, &actual) != 0)
        return false;
    tcflag_t checked = CSIZE | PARENB | CSTOPB | CRTSCTS;
    if (line.parity != SERIAL_PARITY_NONE)
    {
        checked |= PARODD;
#ifdef CMSPAR
        checked |= CMSPAR;
#endif
    }
    if ((actual.c_cflag & checked) != (t.c_cflag & checked) || cfgetospeed(&actual) != speed ||
        cfgetispeed(&actual) != speed)
        return false;

    // The RTS line is raised (and DTR, which many robot cables use to power
    // the level shifter). Terminals without modem lines, such as
    // pseudo-terminals, refuse the request: that is fine.
    int lines = TIOCM_RTS | TIOCM_DTR;
    if (ioctl(mState->fd, TIOCMBIS, &lines) != 0 && errno != ENOTTY && errno != EINVAL)
        return false;
    mState->settings = actual;
    return true;
}

bool SerialDevice::SetQueueSizes(unsigned int, unsigned int)
{
    return true;
}

bool SerialDevice::SetTimeouts(const SerialTimeouts& timeouts)
{
    if (!mState)
        mState.reset(new State);
    mState->timeouts = timeouts;
    return true;
}

long SerialDevice::Read(unsigned char* buffer, size_t length)
{
    if (!IsOpen() || !buffer)
        return -1;
    State& s = *mState;
    if (length == 0)
        return 0;
    size_t got = s.TakeReadAhead(buffer, length);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(s.timeouts.readTotalMs);
    while (got < length)
    {
        Clock::time_point until = deadline;
        if (got > 0 && s.timeouts.readIntervalMs > 0)
            until = std::min(deadline, Clock::now() + std::chrono::milliseconds(s.timeouts.readIntervalMs));
        pollfd p;
        p.fd = s.fd;
        p.events = POLLIN;
        p.revents = 0;
        int ready = poll(&p, 1, MillisecondsUntil(until));
        if (ready < 0)
        {
            if (errno == EINTR)
                continue;
            return got > 0 ? (long)got : -1;
        }
        if (ready == 0)
        {
            if (Clock::now() >= until)
                break;
            continue;
        }
        ssize_t n = read(s.fd, s.readAhead, sizeof s.readAhead);
        if (n > 0)
        {
            s.mayHaveOutput = false;
            s.readStart = 0;
            s.readEnd = (size_t)n;
            got += s.TakeReadAhead(buffer + got, length - got);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
        {
            if (Clock::now() >= until)
                break;
            continue;
        }
        // End of file on a terminal is a hang-up; any other error means the
        // device is gone. What arrived before is still delivered.
        return got > 0 ? (long)got : -1;
    }
    return (long)got;
}

long SerialDevice::Write(const unsigned char* buffer, size_t length)
{
    if (!IsOpen() || (!buffer && length > 0))
        return -1;
    State& s = *mState;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds((unsigned long long)s.timeouts.writePerByteMs * length +
                                                 s.timeouts.writeTotalMs);
    size_t done = 0;
    s.mayHaveOutput = s.mayHaveOutput || length > 0;
    while (done < length)
    {
        ssize_t n = write(s.fd, buffer + done, length - done);
        if (n > 0)
        {
            done += (size_t)n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
        {
            // The output queue is full: wait for room until the time-out.
            pollfd p;
            p.fd = s.fd;
            p.events = POLLOUT;
            p.revents = 0;
            int ready = poll(&p, 1, MillisecondsUntil(deadline));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            if ((p.revents & POLLOUT) == 0)
                return done > 0 ? (long)done : -1;
            continue;
        }
        return done > 0 ? (long)done : -1;
    }
    return (long)done;
}

bool SerialDevice::Drain()
{
    if (!IsOpen())
        return false;
    State& s = *mState;
    // tcdrain could wait without limit on a stalled line; watch the output
    // queue instead and give up after the write time-out of what it held.
    int queued = 0;
    if (ioctl(s.fd, TIOCOUTQ, &queued) != 0)
        return true; // no queue to watch
    if (queued == 0)
        s.mayHaveOutput = false;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds((unsigned long long)s.timeouts.writePerByteMs * (unsigned)queued +
                                                 s.timeouts.writeTotalMs);
    while (queued > 0)
    {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (ioctl(s.fd, TIOCOUTQ, &queued) != 0)
            return false;
    }
    s.mayHaveOutput = false;
    return true;
}

bool SerialDevice::MayHaveOutput() const
{
    return IsOpen() && mState->mayHaveOutput;
}

bool SerialDevice::Purge()
{
    if (!IsOpen())
        return false;
    State& s = *mState;
    s.readStart = s.readEnd = 0;
    s.mayHaveOutput = false;
    return tcflush(s.fd, TCIOFLUSH) == 0;
}

bool SerialDevice::Close()
{
    return !mState || mState->CloseFd();
}

bool SerialDevice::IsSupportedBaudRate(unsigned int baudRate)
{
    speed_t speed;
    return SpeedFor(baudRate, speed);
}

wxString SerialDevice::DefaultPortName()
{
    return "/dev/ttyS0";
}

wxArrayString SerialDevice::ListPorts()
{
    // On-board ports, USB adapters, USB modem-class devices (many robot
    // adapters), Bluetooth serial links.
    static const char* const PATTERNS[] = {"/dev/ttyS*", "/dev/ttyUSB*", "/dev/ttyACM*", "/dev/rfcomm*"};
    wxArrayString ports;
    for (const char* pattern : PATTERNS)
    {
        glob_t found;
        std::vector<std::string> names;
        if (glob(pattern, 0, nullptr, &found) == 0)
        {
            for (size_t i = 0; i < found.gl_pathc; ++i)
            {
                struct stat info;
                if (stat(found.gl_pathv[i], &info) == 0 && S_ISCHR(info.st_mode))
                    names.push_back(found.gl_pathv[i]);
            }
        }
        globfree(&found);
        std::sort(names.begin(), names.end(), DeviceNameLess);
        for (const std::string& name : names)
            ports.Add(wxString(name.c_str(), wxConvFile));
    }
    return ports;
}
