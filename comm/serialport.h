#ifndef MORAVEL_COMM_SERIALPORT_H
#define MORAVEL_COMM_SERIALPORT_H

#include <memory>

#include <wx/string.h>

#include "comm/commlink.h"
#include "comm/serialdevice.h"

// The link over a serial port (RS-232, USB adapter, Bluetooth serial device).
// Fixed time-outs: an empty read takes about 100 ms, block reads give up after
// 50 empty reads, the line reader waits 100 reads for the first byte and then
// stops at "\n" (kept, with any "\r" before it).
//
// Codes:
//   Connect        0 connected (also when already connected), 1 the port cannot
//                  be opened (missing, not a terminal, in use), 2 its line
//                  settings cannot be read, 3 the line settings cannot be
//                  applied (speed or format not supported), 4 queue sizes,
//                  5 time-outs
//   Disconnect     0 closed (also when not connected), 1 closing failed
//   SendBuffer     0 written, 1 not connected (or the device went away),
//                  2 length 0 or no buffer,
//                  3 the write failed or was not complete within its time-out
//   SendString     0 written, 1 not connected, 2 empty string, 3 as SendBuffer
//   ReceiveBuffer  0 all bytes, 1 not connected (or the device went away),
//                  2 too few bytes arrived
//   ReceiveString  0 a line, 1 not connected (or the device went away),
//                  2 nothing arrived, 3 no end of line
//   Synchronize    0 always
// A device that disappears (hang-up, I/O error: the robot switched off, the
// cable or adapter pulled, the simulated arena ended) ends the send or receive
// that meets it at once: the port closes the device, writes a status line and
// is not connected from then on, so that call and every later one return 1.
// A worker thread (IThread) that has been asked to end gives up waiting
// after the current empty read: its receives return the codes of a time-out
// within about 100 ms instead of waiting out a silent robot.
class SerialPort : public CommLink
{
public:
    static const wxString ItemDesc;

    SerialPort();
    // Two stop bits when `stopBits` is 2, one otherwise; 8 data bits, no parity.
    SerialPort(unsigned char stopBits, unsigned int baudRate);
    SerialPort(unsigned char stopBits, unsigned int baudRate, wxString port);
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Settings: element "commlink-serialport" with "port", "baudrate",
    // "parity", "byte_size" and "stop_bits" (the codes of SerialParity and
    // SerialStopBits). A loaded value the port could never use keeps the
    // current one and is reported on the status line.
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    static wxString GetShortXMLName();

    signed char Connect() override;
    signed char Disconnect() override;
    signed char SendBuffer(const unsigned char* buffer, unsigned short length) override;
    signed char SendString(const wxString& string) override;
    signed char ReceiveBuffer(unsigned char* buffer, unsigned short length) override;
    signed char ReceiveString(wxString& string) override;
    signed char Synchronize() override;
    // One read of at most `length` bytes within the read time-outs (about
    // 100 ms when nothing comes), for links that frame packets of their own
    // on the port: the number of bytes read, 0 when none came, -1 when the
    // port is not connected or the device is gone. Writes no status line.
    long ReadSome(unsigned char* buffer, unsigned short length);
    // Asks for the device (the serial devices of this machine, or any path)
    // and the baud rate; cancelling a question sets its default.
    void Configure() override;

    // Options; they take effect at the next Connect.
    void SetCommPort(wxString commPort);
    void SetBaudRate(unsigned int baudRate);
    void SetParity(unsigned char parity);
    void SetByteSize(unsigned char byteSize);
    void SetStopBits(unsigned char stopBits);
    // The waits of reads and writes (the defaults of SerialTimeouts unless a
    // device needs others).
    void SetTimeouts(const SerialTimeouts& timeouts);

    wxString GetCommPort() const { return mPort; }
    unsigned int GetBaudRate() const { return mBaudRate; }
    unsigned char GetParity() const { return mParity; }
    unsigned char GetByteSize() const { return mByteSize; }
    unsigned char GetStopBits() const { return mStopBits; }

    // The line buffer of ReceiveString; a line holds at most one byte less.
    static const unsigned int LINE_BUFFER_SIZE = 512;

    // Shared with links that talk to a device on a serial port of their own.
    // The "port" and "baudrate" attributes of `element` into `port` and
    // `baudRate`: a missing or unusable value keeps the current one and is
    // reported, the line starting with `owner` ("SerialPort - ...").
    static void LoadPortAndBaudRate(XMLElement* element, const wxString& owner, wxString& port,
                                    unsigned int& baudRate);
    // The port question: the serial devices of this machine, or "Other..."
    // and a path typed in (`pathMessage` asks for it), preselecting `port`
    // (`initialOther`: "Other..." when `port` is none of the devices). True
    // with `port` set to the answer; false when the question or the path
    // was cancelled, or the path is empty or holds a control character.
    static bool AskForPort(const wxString& caption, const wxString& pathMessage, bool initialOther, wxString& port);

private:
    // Reads and drops single bytes until a read brings none; a device that
    // never stops sending is given up on after a queue's worth of bytes.
    void DiscardInput();
    // The device has gone: closes it and leaves the link not connected. 1.
    signed char LoseDevice();

    std::unique_ptr<char[]> mBuffer;
    wxString mPort;
    unsigned int mBaudRate;
    unsigned char mParity;
    unsigned char mStopBits;
    unsigned char mByteSize;
    SerialDevice mDevice;
    SerialTimeouts mTimeouts;
};

#endif
