#ifndef MORAVEL_ARENA_HCIMODULE_H
#define MORAVEL_ARENA_HCIMODULE_H

#include <atomic>
#include <cstddef>
#include <string>

#include "arena/irobotsession.h"

// A Bluetooth radio module on the host's serial line, with the simulated
// robot's own module at the far end of its radio link: it speaks the host
// controller interface (HCI, UART transport) to the host and carries the
// data of an ACL connection to the robot's firmware and back.
//
// Packets start with an indicator: 01 command (opcode low, opcode high,
// parameter length, parameters), 02 ACL data (handle low, handle high with
// flags in its upper 4 bits, length low, length high, data), 04 event
// (code, parameter length, parameters). Addresses travel least significant
// byte first. Commands and their answers:
//
//   03 0C  Reset                  command complete 04 0E 04 01 03 0C 00
//   01 0C  Set Event Mask         command complete, status 00
//   09 10  Read BD_ADDR           command complete with the module's address
//   01 04  Inquiry                command status; inquiry result (the robot's
//                                 module: address, class "toy robot"); inquiry
//                                 complete
//   05 04  Create Connection      command status; connection complete: status
//                                 00 and the handle for the robot's address,
//                                 04 (page timeout) for any other
//   19 04  Remote Name Request    command status; remote name complete with
//                                 the robot's module's name (248 bytes)
//   06 04  Disconnect             command status; disconnection complete
//   other  command complete, status 01 (unknown command)
//
// A new connection is a fresh connection for the firmware
// (IRobotSession::Reconnected: in lockstep mode the world restarts); a
// disconnection, a reset or a new host ends the firmware's session.
// ACL data on the open connection goes to the firmware; each packet is
// reported with number of completed packets 04 13 05 01 hL hH 01 00 before
// the firmware's answer comes back in ACL data packets (flags 2: first
// packet) of at most MAX_DATA_PER_PACKET bytes. A module whose own address
// has 80 as fifth byte (in the order sent) plays a ROK module: it sends a
// vendor event 04 FF 01 00 after every data packet to the host. Data for
// no open connection is dropped, like bytes that start no packet.
class HciModule : public IRobotSession
{
public:
    static constexpr size_t ADDRESS_SIZE = 6;
    static constexpr size_t MAX_DATA_PER_PACKET = 128;
    static constexpr unsigned short HANDLE = 0x002A;

    struct Identity
    {
        // In the order sent (least significant byte first).
        unsigned char localAddress[ADDRESS_SIZE] = {0x01, 0x00, 0x00, 0x00, 0x1A, 0x00};
        unsigned char robotAddress[ADDRESS_SIZE] = {0x01, 0x00, 0x00, 0x00, 0x2B, 0x00};
        std::string robotName = "Khepera (simulated)";
    };

    // Plays the module in front of `firmware` (borrowed).
    HciModule(IRobotSession& firmware, const Identity& identity);

    void Feed(const char* data, size_t length, std::string& out) override;
    void Reconnected() override;
    void Disconnected() override;
    bool IsHeld() const override { return mFirmware.IsHeld(); }
    void Release(std::string& out) override;
    void AdvanceTo(double seconds) override { mFirmware.AdvanceTo(seconds); }

    bool IsConnected() const { return mConnected; }

    // "00:11:22:33:44:55" (most significant byte first) into the order sent;
    // false, and `address` unchanged, for any other text.
    static bool ParseAddress(const std::string& text, unsigned char* address);

private:
    // One complete packet from the host.
    void Command(unsigned short opcode, const std::string& parameters, std::string& out);
    void Data(unsigned short handle, const std::string& data, std::string& out);
    // The firmware's answer, as data packets of the connection.
    void ToHost(const std::string& data, std::string& out) const;
    void EndConnection();

    IRobotSession& mFirmware;
    Identity mIdentity;
    bool mROK;
    // Read by IsConnected from other threads than the serving one.
    std::atomic<bool> mConnected{false};
    std::string mInput; // the start of a packet that has not fully arrived
};

#endif
