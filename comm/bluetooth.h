#ifndef MORAVEL_COMM_BLUETOOTH_H
#define MORAVEL_COMM_BLUETOOTH_H

#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "comm/commlink.h"
#include "comm/hcipacket.h"
#include "comm/serialdevice.h"

class SerialPort;

// The link over a Bluetooth radio module on a serial port: the program
// speaks the module's host controller interface (HCI, UART transport)
// itself. Connect resets the module, sets its event mask, reads its own
// address (a module whose fifth address byte, in received order, is 80 is
// a ROK module), finds the robot's module with an inquiry and opens an ACL
// connection to it; the robot's bytes then travel in ACL data packets, and
// every packet sent waits for the module's completed-packets report.
//
// The robot's module: only the module at the robot's address (a setting,
// saved in settings files) is used. Without an address, the device an
// inquiry finds is offered to the user (with its name, where the module
// tells it); once confirmed its address becomes the robot's address. A
// device that is not the robot's, or that the user does not confirm, is
// refused.
//
// Byte blocks and lines both travel as data: a send longer than one packet
// (MAX_DATA_PER_PACKET bytes) goes out in several, and bytes a packet
// brings beyond what a receive asked for are kept for the next receive.
//
// Every wait is bounded (BluetoothWaits) and notices a stop request of the
// worker within about 100 ms: a silent module ends the current step with
// its receive code; the inquiry and the connection wait give up after
// their bounds.
//
// Codes:
//   Connect        0 connected (also when already connected); the serial
//                  port's Connect code; 1 to 6 a packet could not be read
//                  (ReceivePacket); 2 the inquiry found no device (or was
//                  stopped, or ran out of time); 4 the connection was
//                  refused; 7 the device found is not the robot's module, or
//                  was not confirmed
//   Disconnect     0, or the code of a missing answer of the module (the
//                  link is closed in any case)
//   SendBuffer     0 sent and confirmed, 1 not connected, the write failed
//                  or the confirmation was missing or wrong, 3 the robot's
//                  module disconnected
//   SendString     as SendBuffer, and 2 for an empty string
//   ReceiveBuffer  0 all bytes, 1 not connected (also after the robot's
//                  module disconnected), else the code of ReceivePacket
//   ReceiveString  0 a line, 1 not connected, 2 nothing arrived, 3 no end of
//                  line within SerialPort::LINE_BUFFER_SIZE - 1 bytes or in
//                  time
//   ReceivePacket  0 a packet; 1 no first byte, 2 no indicator byte, 3 and
//                  4 the event's header and parameters, 5 and 6 the data
//                  packet's header and data did not arrive
//   Synchronize    0 always (what the robot still sends is dropped)
class Bluetooth : public CommLink
{
public:
    static const wxString ItemDesc;
    // Data bytes per ACL packet sent.
    static constexpr unsigned short MAX_DATA_PER_PACKET = 123;
    // Codes of Connect beyond the packet codes.
    static constexpr signed char ERR_INQUIRY_NO_RESULT = 2;
    static constexpr signed char ERR_CONNECTION_REFUSED = 4;
    static constexpr signed char ERR_DEVICE_REFUSED = 7;

    // Bounds of the waits, in milliseconds.
    struct Waits
    {
        int packetMs = 5000;   // one packet (the serial port's block wait)
        int inquiryMs = 20000; // an inquiry (the module searches 12.8 s)
        int connectMs = 10000; // the connection complete event after the connect command
    };

    Bluetooth();
    ~Bluetooth() override;
    Bluetooth(const Bluetooth&) = delete;
    Bluetooth& operator=(const Bluetooth&) = delete;

    // Settings: element "commlink-bluetooth" with "port" (text), "baudrate"
    // (integer) and "robot_address" ("00:11:22:33:44:55", most significant
    // byte first; empty while none is known). A loaded value the link
    // could not use keeps the current one and is reported.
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
    // Asks for the serial device of the module, the baud rate and the
    // robot's module address; cancelling a question keeps its setting.
    void Configure() override;

    // Options; they take effect at the next Connect.
    void SetCommPort(const wxString& port) { mPort = port; }
    void SetBaudRate(unsigned int baudRate) { mBaudRate = baudRate; }
    // False, and nothing changed, for a text that is no address; an empty
    // text forgets the address.
    bool SetRobotAddress(const wxString& address);
    void SetWaits(const Waits& waits) { mWaits = waits; }
    wxString GetCommPort() const { return mPort; }
    unsigned int GetBaudRate() const { return mBaudRate; }
    // Empty while none is known.
    wxString GetRobotAddress() const;
    // The module the inquiry found, most significant byte first.
    wxString GetModuleAddress() const;
    bool IsROK() const { return mROK; }

protected:
    // Reads one packet into mPacket; the codes of ReceivePacket above.
    signed char ReceivePacket();
    // Finds the robot's module; 0 with mModuleAddress set.
    signed char Inquiry();

private:
    typedef std::vector<unsigned char> Bytes;

    signed char ReceivePacket(int waitMs);
    // Reads until `count` more bytes are in mPacket, the wait ends or the
    // worker is asked to stop; false when they did not all arrive.
    bool ReadInto(size_t count, int waitMs);
    // Sends a command and reads the module's answer packet; a failure
    // writes "Bluetooth - <step> (SendBuffer)" or "(ReceivePacket)".
    signed char Command(const Bytes& command, const char* step);
    signed char Write(const Bytes& bytes);
    // Reads packets until an event of `code` arrives (others are dropped,
    // data is kept) or `waitMs` has passed; 0 with it in mPacket.
    signed char AwaitEvent(unsigned char code, int waitMs);
    // The packet in mPacket as an event; false when it is none.
    bool CurrentEvent(HciEvent& event) const;
    // Keeps the data of the ACL packet in mPacket for the next receive;
    // false when it is no data packet of the connection.
    bool KeepData();
    // Handles an event that arrives while the connection is open: a
    // disconnection closes the link (true).
    bool ClosedByEvent(const HciEvent& event);
    // Reads packets until data has been kept (0) or a packet failed (its code).
    signed char AwaitData(int waitMs);
    // Sends one ACL packet and waits for its confirmation.
    signed char SendPacket(const unsigned char* data, unsigned short length);
    // Asks the user whether the found device is the robot's module.
    bool ConfirmDevice();
    std::string RemoteName();
    void CloseSerialPort();

    std::unique_ptr<SerialPort> mSerialPort;
    wxString mPort;
    unsigned int mBaudRate;
    unsigned char mModuleAddress[HCI_ADDRESS_SIZE];
    bool mHasRobotAddress;
    unsigned char mRobotAddress[HCI_ADDRESS_SIZE];
    unsigned char mConnectionHandleLow;
    unsigned char mConnectionHandleHigh;
    // The packet last received: room for the largest one a module can send.
    Bytes mPacket;
    size_t mPacketSize;
    // Data received but not yet asked for.
    Bytes mKept;
    bool mROK;
    // A read found the module's serial device gone.
    bool mLineLost;
    Waits mWaits;
};

#endif
