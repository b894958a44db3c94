/*
 * Copies the camera values out of a motor reply, skipping its two header bytes.
 */
#include "robot/glidrapacket.h"

#include <cstring>

bool GlidraPacket::ParseCamera(const unsigned char* packet, size_t size, unsigned char* out)
{
    if (!packet || size < CAMERA_REPLY_SIZE)
        return false;
    std::memcpy(out, packet + 2, NUM_VISION);
    return true;
}
