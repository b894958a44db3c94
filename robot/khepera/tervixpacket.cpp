/*
 * Builds and parses code-length-payload packets in plain byte buffers, without touching a link or
 * keeping state. The parsers rest on each other: HasCode proves the pointer and the two header
 * bytes, HasHeader adds the length byte, and the Parse functions check the payload size before
 * they copy. A failed check returns before an output is written, so callers keep their old values.
 */
#include "robot/khepera/tervixpacket.h"

#include <cstring>

size_t TervixPacket::Build(unsigned char code, const unsigned char* payload, unsigned char length, unsigned char* out)
{
    out[0] = code;
    out[1] = length;
    if (length > 0 && payload)
        std::memcpy(out + HEADER_SIZE, payload, length);
    return HEADER_SIZE + length;
}

bool TervixPacket::HasCode(const unsigned char* packet, size_t size, unsigned char code)
{
    return packet && size >= HEADER_SIZE && packet[0] == code;
}

bool TervixPacket::HasHeader(const unsigned char* packet, size_t size, unsigned char code, unsigned char length)
{
    // HasCode must come first: it establishes that packet[1] can be read.
    return HasCode(packet, size, code) && packet[1] == length;
}

bool TervixPacket::ParseFixed(const unsigned char* packet, size_t size, unsigned char code, unsigned char length,
                              unsigned char* out)
{
    // A longer buffer passes; bytes after the payload are ignored.
    if (!HasHeader(packet, size, code, length) || size < HEADER_SIZE + length)
        return false;
    if (length > 0)
        std::memcpy(out, packet + HEADER_SIZE, length);
    return true;
}

bool TervixPacket::ParseAnalog(const unsigned char* packet, size_t size, unsigned char* values, size_t capacity,
                               unsigned char& count)
{
    if (!HasCode(packet, size, ANALOG))
        return false;
    const unsigned char announced = packet[1];
    // The sender chose this count, so it is checked against both buffers: 21 05 with three values
    // has size 5 and fails because 5 < 7.
    if (size < HEADER_SIZE + announced || announced > capacity)
        return false;
    if (announced > 0)
        std::memcpy(values, packet + HEADER_SIZE, announced);
    count = announced;
    return true;
}

bool TervixPacket::ParseEndOfEpoch(const unsigned char* packet, size_t size, unsigned short& cycles,
                                   unsigned short& fitness)
{
    if (!HasHeader(packet, size, EMBEDDED_EPOCH, 4) || size < HEADER_SIZE + 4)
        return false;
    cycles = ReadLE16(packet + 2);
    fitness = ReadLE16(packet + 4);
    return true;
}

unsigned short TervixPacket::ReadLE16(const unsigned char* bytes)
{
    // For example 2C 01 gives 0x2C | 0x100 = 300.
    return (unsigned short)(bytes[0] | (bytes[1] << 8));
}

void TervixPacket::WriteLE16(unsigned short value, unsigned char* bytes)
{
    bytes[0] = (unsigned char)(value & 0xFF);
    bytes[1] = (unsigned char)(value >> 8);
}
