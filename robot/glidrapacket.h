#ifndef MORAVEL_ROBOT_GLIDRAPACKET_H
#define MORAVEL_ROBOT_GLIDRAPACKET_H

#include <cstddef>

// The flyer board's packets, laid out as the extension board's (code,
// payload length, payload):
//
//   camera brightness   15 01 b                      (no reply)
//   camera flags        16 01 f                      (no reply)
//   motors              33 03 motor pitch direction  -> 34 bytes: 2 header
//                                                       bytes (not compared),
//                                                       32 camera values
//
// The camera reply comes from outside the program: the reader takes a byte
// buffer with its size and never reads past it.
class GlidraPacket
{
public:
    static constexpr unsigned char BRIGHTNESS = 0x15;
    static constexpr unsigned char FLAGS = 0x16;
    static constexpr unsigned char SET_MOTORS = 0x33;

    static constexpr size_t NUM_VISION = 32;
    static constexpr size_t CAMERA_REPLY_SIZE = 2 + NUM_VISION;

    // The 32 camera values of a motor command's reply into `out`. False,
    // nothing copied, for a packet shorter than CAMERA_REPLY_SIZE.
    static bool ParseCamera(const unsigned char* packet, size_t size, unsigned char* out);
};

#endif
