#ifndef MORAVEL_ROBOT_KHEPERA_TERVIXPACKET_H
#define MORAVEL_ROBOT_KHEPERA_TERVIXPACKET_H

#include <cstddef>

// The byte packets of the Khepera extension board, both directions:
//
//   byte 0      command code (a reply repeats its request's code)
//   byte 1      payload length n, 0 ... 255
//   n bytes     payload; numbers of more than one byte little-endian
//
// Replies come from outside the program (a board, a simulator) and may be
// anything: every reader here takes a byte buffer with its size, never reads
// past it and says whether the packet was the one it expected.
class TervixPacket
{
public:
    static constexpr size_t HEADER_SIZE = 2;
    static constexpr size_t MAX_PAYLOAD = 255;
    static constexpr size_t MAX_PACKET = HEADER_SIZE + MAX_PAYLOAD;

    // Command codes, as in the board's packet table.
    static constexpr unsigned char VIRTUAL_WALL = 0x01;      // 01 01 b      -> 01 ...
    static constexpr unsigned char TSL3301_EXPOSURE = 0x11;  // 11 01 e      -> 11 ...
    static constexpr unsigned char TSL3301_VISION = 0x10;    // 10 00        -> 10 19 p0..p24
    static constexpr unsigned char TSL3301_LAPLACE = 0x12;   // 12 00        -> 12 20 p0..p31
    static constexpr unsigned char VLQX_VISION = 0x14;       // 14 00        -> 14 20 p0..p31
    static constexpr unsigned char K213_VISION = 0x1A;       // 1A 00        -> 1A 10 p0..p15
    static constexpr unsigned char DISTANCE = 0x20;          // 20 00        -> 20 08 d0..d7
    static constexpr unsigned char ANALOG = 0x21;            // 21 00        -> 21 n v0..vn-1
    static constexpr unsigned char AMBIENT = 0x22;           // 22 00        -> 22 08 a0..a7
    static constexpr unsigned char FLOOR = 0x25;             // 25 00        -> 25 01 f
    static constexpr unsigned char SET_MOTORS = 0x30;        // 30 02 L R    -> 30 00
    static constexpr unsigned char SPEED = 0x3A;             // 3A 00        -> 3A 02 L R
    static constexpr unsigned char DELTA_POSITION = 0x3B;    // 3B 00        -> 3B 02 L R
    static constexpr unsigned char EMBEDDED_EPOCH = 0xA0;    // A0 04 c0 c1 t0 t1 -> A0 00, later A0 04 k0 k1 f0 f1
    static constexpr unsigned char EMBEDDED_GENOME = 0xAA;   // AA n g0..gn-1 -> AA 00
    static constexpr unsigned char CONNECTION_TEST = 0xFF;   // FF 00        -> FF ...

    // Writes the packet `code`, `length`, `payload` into `out` (room for
    // HEADER_SIZE + length bytes) and returns its size. `payload` may be
    // null when `length` is 0.
    static size_t Build(unsigned char code, const unsigned char* payload, unsigned char length, unsigned char* out);

    // True when the packet starts with `code` (the length is not compared).
    static bool HasCode(const unsigned char* packet, size_t size, unsigned char code);
    // True when the header is exactly `code`, `length`.
    static bool HasHeader(const unsigned char* packet, size_t size, unsigned char code, unsigned char length);

    // A reply of fixed size: header exactly `code`, `length`, followed by
    // `length` payload bytes, which are copied to `out`. False (nothing
    // copied) for any other packet.
    static bool ParseFixed(const unsigned char* packet, size_t size, unsigned char code, unsigned char length,
                           unsigned char* out);
    // The analog reply, which announces its own count: code 21, count n,
    // n values. The values go to `values`, which holds `capacity` entries;
    // `count` is the announced count. False (nothing copied, `count`
    // unchanged) for another code, a packet shorter than announced, or more
    // values than `capacity`.
    static bool ParseAnalog(const unsigned char* packet, size_t size, unsigned char* values, size_t capacity,
                            unsigned char& count);
    // The board's end-of-epoch report A0 04 k0 k1 f0 f1: the cycles it ran
    // and the fitness it accumulated, both unsigned 16-bit. False (nothing
    // changed) for any other packet.
    static bool ParseEndOfEpoch(const unsigned char* packet, size_t size, unsigned short& cycles,
                                unsigned short& fitness);

    static unsigned short ReadLE16(const unsigned char* bytes);
    static void WriteLE16(unsigned short value, unsigned char* bytes);
};

#endif
