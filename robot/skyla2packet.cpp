/*
 * Converts between the program's values and the board's bytes: a sensor reply is checked before
 * its fields are copied out, and settings are scaled, then clamped through ToByte.
 */
#include "robot/skyla2packet.h"

#include <cmath>
#include <cstring>

namespace
{
// `value` truncated toward zero to 0 ... 255; NaN gives 0.
unsigned char ToByte(float value)
{
    // NaN fails every ordered comparison, so it needs its own test; converting it or an
    // out-of-range float to a byte is undefined.
    if (std::isnan(value) || value <= 0.0f)
        return 0;
    if (value >= 255.0f)
        return 255;
    return (unsigned char)value;
}
} // namespace

unsigned char Skyla2Packet::SensorRequest(unsigned char numVision)
{
    return numVision == NUM_VISION_SMALL ? SENSORS_8 : SENSORS;
}

bool Skyla2Packet::ParseSensors(const unsigned char* packet, size_t size, unsigned char numVision, Sensors& out)
{
    if (!packet || !IsValidNumVision(numVision) || size < SensorReplySize(numVision))
        return false;
    const size_t n = numVision;
    std::memcpy(out.pixels, packet + 2, n);
    out.bumpers = packet[n + 2];
    out.speed = (signed char)packet[n + 3];
    out.yawGyro = packet[n + 5];
    out.altitude = packet[n + 6];
    out.battery = packet[n + 7];
    out.error = packet[n + 8];
    return true;
}

unsigned char Skyla2Packet::ExposureByte(float milliseconds)
{
    return ToByte(milliseconds * 10.0f);
}

unsigned char Skyla2Packet::PowerRangeByte(float pa, bool simulation)
{
    // Half power gives 127 here but 7 on the real airship, where full power gives 0.
    if (simulation)
        return ToByte(pa * 255.0f);
    // A fraction of 0 gives an infinite divisor: the largest the byte carries.
    return ToByte((1.0f / pa - 1.0f) * 7.0f);
}
