#ifndef MORAVEL_ARENA_BOARDPACKET_H
#define MORAVEL_ARENA_BOARDPACKET_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// The packets of the Khepera extension board as the board receives them:
//
//   byte 0     command code
//   byte 1     payload length n, 0 ... 255
//   n bytes    payload; numbers of more than one byte little-endian
//
// and the two simulator requests, which are two bytes without payload:
// EE EE (back to the start position) and FF FF (end of the connection).
// The request codes, with the reply the board gives:
namespace boardcode
{
const uint8_t VIRTUAL_WALL = 0x01;     // 01 01 b             -> 01 00
const uint8_t TSL3301_VISION = 0x10;   // 10 00               -> 10 19 p0 .. p24
const uint8_t TSL3301_EXPOSURE = 0x11; // 11 01 e             -> 11 00
const uint8_t TSL3301_LAPLACE = 0x12;  // 12 00               -> 12 20 v0 .. v31
const uint8_t VLQX_VISION = 0x14;      // 14 00               -> 14 20 p0 .. p31
const uint8_t K213_VISION = 0x1A;      // 1A 00               -> 1A 10 p0 .. p15
const uint8_t DISTANCE = 0x20;         // 20 00               -> 20 08 d0 .. d7
const uint8_t ANALOG = 0x21;           // 21 00               -> 21 n v0 .. vn-1
const uint8_t AMBIENT = 0x22;          // 22 00               -> 22 08 a0 .. a7
const uint8_t FLOOR = 0x25;            // 25 00               -> 25 01 f
const uint8_t SET_MOTORS = 0x30;       // 30 02 L R           -> 30 00
const uint8_t SPEED = 0x3A;            // 3A 00               -> 3A 02 L R
const uint8_t DELTA_POSITION = 0x3B;   // 3B 00               -> 3B 02 L R
const uint8_t EMBEDDED_EPOCH = 0xA0;   // A0 04 c0 c1 t0 t1   -> A0 00, later A0 04 k0 k1 f0 f1
const uint8_t EMBEDDED_GENOME = 0xAA;  // AA n g0 .. gn-1     -> AA 00
const uint8_t RESET_POSITION = 0xEE;   // EE EE               (no reply)
const uint8_t CONNECTION = 0xFF;       // FF 00 test          -> FF 00;  FF FF end (no reply)
} // namespace boardcode

// Two-byte numbers of a payload, low byte first.
inline void PutLE16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

inline uint16_t GetLE16(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

struct BoardPacket
{
    uint8_t code = 0;
    std::vector<uint8_t> payload;
    bool simulatorRequest = false; // EE EE or FF FF, which carry no length byte

    bool IsResetPosition() const { return simulatorRequest && code == boardcode::RESET_POSITION; }
    bool IsEndOfConnection() const { return simulatorRequest && code == boardcode::CONNECTION; }
};

// Cuts the byte stream from the link into packets. Bytes may come in any
// pieces; a packet is complete once its header and the payload it
// announces have arrived. Anything is a packet to it: what a packet means
// is the board's business.
class BoardPacketReader
{
public:
    // Appends `data`; the completed packets go to `packets`.
    void Feed(const char* data, size_t length, std::vector<BoardPacket>& packets);
    // The same into the requests waiting for a session: a packet that finds
    // `maxQueued` already waiting is dropped, so a peer that sends without
    // reading its replies cannot grow the queue.
    void FeedQueue(const char* data, size_t length, std::deque<BoardPacket>& queue, size_t maxQueued);
    // Drops a half-received packet (a new connection).
    void Clear() { mPartial.clear(); }
    size_t Pending() const { return mPartial.size(); }

    // "code length payload..." of a reply as bytes.
    static std::string Build(uint8_t code, const std::vector<uint8_t>& payload);

private:
    std::vector<uint8_t> mPartial;
};

#endif
