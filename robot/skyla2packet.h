#ifndef MORAVEL_ROBOT_SKYLA2PACKET_H
#define MORAVEL_ROBOT_SKYLA2PACKET_H

#include <cstddef>

// The airship board's packets, laid out as the extension board's
// (TervixPacket: code, payload length, payload). Requests and replies:
//
//   exposure time     12 01 e            -> 12 00 (simulation only)
//   power range       13 01 p            -> 13 00 (simulation only)
//   sensors (50)      21 00              -> 59 bytes, see ParseSensors
//   sensors (8)       22 00              -> 17 bytes
//   motors            31 03 front yaw vertical -> 31 00 (simulation only)
//   genome, epoch     AA ..., A0 ...     as on the extension board
//
// Replies come from outside the program: the reader takes a byte buffer with
// its size, never reads past it and says whether the packet fits.
class Skyla2Packet
{
public:
    static constexpr unsigned char EXPOSURE_TIME = 0x12;
    static constexpr unsigned char POWER_RANGE = 0x13;
    static constexpr unsigned char SENSORS = 0x21;
    static constexpr unsigned char SENSORS_8 = 0x22;
    static constexpr unsigned char SET_MOTORS = 0x31;

    // The two sensor counts the board knows.
    static constexpr unsigned char NUM_VISION_SMALL = 8;
    static constexpr unsigned char NUM_VISION_LARGE = 50;
    // Bytes of the sensor reply besides the pixels.
    static constexpr size_t SENSOR_EXTRA_BYTES = 9;

    // One sensor reply, N = the count of pixels:
    //   0-1 header (not compared); 2 ... N+1 pixels; N+2 bumpers;
    //   N+3 speed (signed); N+4 not used; N+5 yaw gyro; N+6 altitude;
    //   N+7 raw battery value; N+8 error byte.
    struct Sensors
    {
        unsigned char pixels[NUM_VISION_LARGE];
        unsigned char bumpers;
        signed char speed;
        unsigned char yawGyro;
        unsigned char altitude;
        unsigned char battery;
        unsigned char error;
    };

    static bool IsValidNumVision(long count) { return count == NUM_VISION_SMALL || count == NUM_VISION_LARGE; }
    // The request code for `numVision` values.
    static unsigned char SensorRequest(unsigned char numVision);
    // The reply's size for `numVision` values.
    static size_t SensorReplySize(unsigned char numVision) { return numVision + SENSOR_EXTRA_BYTES; }

    // The reply for `numVision` values into `out` (pixels beyond the count
    // are left alone). False, nothing changed, for a count other than 8 or
    // 50 or a packet shorter than SensorReplySize.
    static bool ParseSensors(const unsigned char* packet, size_t size, unsigned char numVision, Sensors& out);

    // The exposure byte: milliseconds x 10, truncated, within 0 ... 255.
    static unsigned char ExposureByte(float milliseconds);
    // The power-range byte for the fraction `pa` of full power: on the real
    // airship (1/pa - 1) x 7, in simulation pa x 255; truncated, within
    // 0 ... 255 (no number gives 0).
    static unsigned char PowerRangeByte(float pa, bool simulation);
};

#endif
