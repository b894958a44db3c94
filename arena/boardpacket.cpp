/*
 * Assembles board packets from link bytes one at a time in mPartial, which keeps an unfinished
 * packet between calls, and builds replies in the same layout.
 */
#include "arena/boardpacket.h"

#include <utility>

void BoardPacketReader::FeedQueue(const char* data, size_t length, std::deque<BoardPacket>& queue, size_t maxQueued)
{
    std::vector<BoardPacket> packets;
    Feed(data, length, packets);
    for (BoardPacket& packet : packets)
        if (queue.size() < maxQueued)
            queue.push_back(std::move(packet));
}

void BoardPacketReader::Feed(const char* data, size_t length, std::vector<BoardPacket>& packets)
{
    for (size_t i = 0; i < length; ++i)
    {
        mPartial.push_back(static_cast<uint8_t>(data[i]));
        if (mPartial.size() < 2)
            continue;
        const uint8_t code = mPartial[0];
        const uint8_t second = mPartial[1];
        BoardPacket packet;
        packet.code = code;
        // Tested before the length rule, since EE or FF as second byte would otherwise announce
        // 238 or 255 payload bytes; FF 00 still falls through to the ordinary form.
        if ((code == boardcode::RESET_POSITION || code == boardcode::CONNECTION) && second == code)
        {
            packet.simulatorRequest = true;
        }
        else
        {
            if (mPartial.size() < 2u + second)
                continue;
            packet.payload.assign(mPartial.begin() + 2, mPartial.end());
        }
        mPartial.clear();
        packets.push_back(std::move(packet));
    }
}

std::string BoardPacketReader::Build(uint8_t code, const std::vector<uint8_t>& payload)
{
    std::string bytes;
    bytes += static_cast<char>(code);
    // The length must fit one byte, so a payload of 300 bytes is announced and sent as its first
    // 255.
    bytes += static_cast<char>(payload.size() > 255 ? 255 : payload.size());
    for (size_t i = 0; i < payload.size() && i < 255; ++i)
        bytes += static_cast<char>(payload[i]);
    return bytes;
}
