// The pure readers of the boards' reply packets (the Khepera's extension
// board, the airship's and the flyer's): each reads the input as one reply
// and must never read past it nor accept a packet that breaks its layout.
#include <cstring>

#include "robot/glidrapacket.h"
#include "robot/khepera/tervixpacket.h"
#include "robot/skyla2packet.h"
#include "support/fuzzsupport.h"

namespace
{
// The code and length the readers are asked for come from the input itself, so a header can be
// refused on size alone. Each reader's verdict is compared with one worked out here from the size
// and the raw bytes.
void CheckTervix(const unsigned char* p, size_t size)
{
    using P = TervixPacket;
    if (size < 1)
        return;
    const unsigned char code = p[0];
    // A one-byte input has no length byte to read, so zero is used and both the payload checks and
    // HasHeader must refuse on size.
    const unsigned char length = size > 1 ? p[1] : 0;
    if (P::HasCode(p, size, code) != (size >= P::HEADER_SIZE))
        fuzzsupport::Fail("HasCode disagrees with the first byte of a whole header");
    if (P::HasHeader(p, size, code, length) != (size >= P::HEADER_SIZE))
        fuzzsupport::Fail("HasHeader disagrees with the first two bytes");

    unsigned char out[P::MAX_PAYLOAD];
    // The fill makes a payload byte that was accepted but not copied differ from the packet,
    // unless the packet holds 0xA5 there.
    std::memset(out, 0xA5, sizeof out);
    if (P::ParseFixed(p, size, code, length, out))
    {
        // The size test comes first so that memcmp runs only when the whole payload lies inside
        // the input.
        if (size < P::HEADER_SIZE + length || std::memcmp(out, p + 2, length) != 0)
            fuzzsupport::Fail("ParseFixed accepted a short packet or copied other bytes");
    }
    else if (size >= P::HEADER_SIZE + length && size >= P::HEADER_SIZE)
        fuzzsupport::Fail("ParseFixed refused a whole packet");

    unsigned char values[64];
    // A marker, not zero, so that a refused packet that resets the count is noticed too.
    unsigned char count = 0x5A;
    if (P::ParseAnalog(p, size, values, sizeof values, count))
    {
        // The length byte can announce up to 255 values but the array holds 64, so a packet
        // announcing 65 must be refused even when all its bytes are there.
        if (code != P::ANALOG || count != length || count > sizeof values || size < P::HEADER_SIZE + count)
            fuzzsupport::Fail("ParseAnalog accepted a packet that is no whole analog reply");
    }
    else if (count != 0x5A)
        fuzzsupport::Fail("ParseAnalog changed the count of a refused packet");

    unsigned short cycles = 7, fitness = 9;
    if (P::ParseEndOfEpoch(p, size, cycles, fitness))
    {
        // Two 16-bit values at offsets 2 and 4 make a reply of six bytes; testing the size first
        // keeps the reads at p + 4 inside the input.
        if (size < 6 || code != P::EMBEDDED_EPOCH || length != 4 || cycles != P::ReadLE16(p + 2) ||
            fitness != P::ReadLE16(p + 4))
            fuzzsupport::Fail("ParseEndOfEpoch decoded another packet");
    }
    else if (cycles != 7 || fitness != 9)
        fuzzsupport::Fail("ParseEndOfEpoch changed its results on a refused packet");
}

void CheckAirborne(const unsigned char* p, size_t size)
{
    for (unsigned char numVision : {Skyla2Packet::NUM_VISION_SMALL, Skyla2Packet::NUM_VISION_LARGE})
    {
        Skyla2Packet::Sensors sensors;
        std::memset(&sensors, 0, sizeof sensors);
        // Comparing the two booleans catches both errors, a short reply accepted and a long enough
        // one refused. Bytes beyond the reply size are no reason to refuse.
        if (Skyla2Packet::ParseSensors(p, size, numVision, sensors) != (size >= Skyla2Packet::SensorReplySize(numVision)))
            fuzzsupport::Fail("Skyla2Packet::ParseSensors and the reply size disagree");
    }
    unsigned char camera[GlidraPacket::NUM_VISION];
    if (GlidraPacket::ParseCamera(p, size, camera) != (size >= GlidraPacket::CAMERA_REPLY_SIZE))
        fuzzsupport::Fail("GlidraPacket::ParseCamera and the reply size disagree");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Init();
    CheckTervix(data, size);
    CheckAirborne(data, size);
    return 0;
}
