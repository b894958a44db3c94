#ifndef MORAVEL_COMM_SERIALDEVICE_H
#define MORAVEL_COMM_SERIALDEVICE_H

#include <cstddef>
#include <memory>

#include <wx/arrstr.h>
#include <wx/string.h>

// Parity codes, as settings files store them.
enum SerialParity
{
    SERIAL_PARITY_NONE = 0,
    SERIAL_PARITY_ODD = 1,
    SERIAL_PARITY_EVEN = 2,
    SERIAL_PARITY_MARK = 3,
    SERIAL_PARITY_SPACE = 4
};

// Stop-bit codes, as settings files store them.
enum SerialStopBits
{
    SERIAL_STOPBITS_ONE = 0,
    SERIAL_STOPBITS_ONE_HALF = 1,
    SERIAL_STOPBITS_TWO = 2
};

// The character format and speed of a line.
struct SerialLineSettings
{
    unsigned int baudRate = 57600;
    unsigned char byteSize = 8; // data bits, 5 to 8
    unsigned char parity = SERIAL_PARITY_NONE;
    unsigned char stopBits = SERIAL_STOPBITS_TWO;
};

// Waits of reads and writes, with the meaning of the classic COM port
// time-outs:
// - a read returns at the latest `readTotalMs` after it started, with what has
//   arrived by then (possibly nothing), and earlier, with what it has, once
//   `readIntervalMs` pass without another byte after the first one (0: no
//   interval limit);
// - a write may take `writePerByteMs` per byte plus `writeTotalMs`; what is not
//   written by then stays unwritten.
struct SerialTimeouts
{
    unsigned int readIntervalMs = 25;
    unsigned int readTotalMs = 100;
    unsigned int writePerByteMs = 1;
    unsigned int writeTotalMs = 250;
};

// One open serial device of the operating system: a move-only handle that is
// closed when the object goes away. Everything platform-specific about serial
// ports lives behind this class (one source file per platform).
//
// Reads and writes report the number of bytes transferred, or -1 for a hard
// error: the device is gone or broken (hang-up, I/O error), which is different
// from a read that simply found nothing within its time-out (0).
class SerialDevice
{
public:
    SerialDevice();
    ~SerialDevice();
    SerialDevice(SerialDevice&& other) noexcept;
    SerialDevice& operator=(SerialDevice&& other) noexcept;
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // Opens an existing terminal device for reading and writing, for this
    // object alone. False, with nothing left open, when `path` names no
    // terminal device (missing, a regular file, /dev/null...), cannot be
    // opened, or is already held by another port object or program.
    // Any device open before is closed first.
    bool Open(const wxString& path);
    bool IsOpen() const;

    // Reads the device's current line settings; ApplyLineSettings patches them.
    bool FetchLineSettings();
    // Applies `settings` on top of the fetched line settings, as a raw 8-bit
    // clean line without software or hardware flow control, and raises the
    // RTS and DTR lines where the device has them. False when the speed or the
    // format is not supported or the device does not keep what it was given.
    // One and a half stop bits exist only with 5 data bits.
    bool ApplyLineSettings(const SerialLineSettings& settings);
    // Driver queue sizes cannot be chosen on this platform: always true.
    bool SetQueueSizes(unsigned int inputBytes, unsigned int outputBytes);
    // The waits of the following reads and writes.
    bool SetTimeouts(const SerialTimeouts& timeouts);

    // Reads up to `length` bytes within the read time-outs.
    long Read(unsigned char* buffer, size_t length);
    // Writes `length` bytes within the write time-out; fewer when it runs out.
    long Write(const unsigned char* buffer, size_t length);
    // Waits, at most the write time-out of what is queued, until the output
    // queued so far has gone out. False when it did not within that time.
    bool Drain();
    // True unless nothing was written since the device last delivered input:
    // a robot answers a command only after its last byte arrived, so after a
    // reply nothing of ours can still be on its way, and a Drain would only
    // cost a system call.
    bool MayHaveOutput() const;
    // Discards what is waiting in the input and output queues.
    bool Purge();
    // Closes the device. False when closing reported an error; the handle is
    // given up in any case.
    bool Close();

    // True when ApplyLineSettings can set `baudRate` bits per second.
    static bool IsSupportedBaudRate(unsigned int baudRate);
    // The platform's first serial port.
    static wxString DefaultPortName();
    // The serial devices present on this machine, in a stable order.
    static wxArrayString ListPorts();

private:
    struct State;
    std::unique_ptr<State> mState;
};

#endif
