// The simulated extension board's packet reader and its answers: the input
// is what arrives on the line. The first byte chooses the timing mode; the
// world is striped so that every camera has something to see. A lockstep
// epoch runs all its cycles at once (up to 65535 world steps, seconds of
// work under the sanitizers), so the packets are cut by the board's own
// reader and an epoch's cycle count is bounded before the board gets them.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "arena/boardpacket.h"
#include "arena/boardsession.h"
#include "support/fuzzarena.h"

namespace
{
const unsigned MAX_EPOCH_CYCLES = 50;

// The input again, packet by packet, with every epoch's cycle count
// bounded and the unfinished tail kept as it came.
std::string BoundEpochs(const char* data, size_t size)
{
    BoardPacketReader reader;
    std::vector<BoardPacket> packets;
    reader.Feed(data, size, packets);
    std::string bytes;
    for (BoardPacket& packet : packets)
    {
        if (packet.simulatorRequest)
        {
            bytes += static_cast<char>(packet.code);
            bytes += static_cast<char>(packet.code);
            continue;
        }
        if (packet.code == boardcode::EMBEDDED_EPOCH && packet.payload.size() >= 2 &&
            static_cast<unsigned>(packet.payload[0] | packet.payload[1] << 8) > MAX_EPOCH_CYCLES)
        {
            packet.payload[0] = MAX_EPOCH_CYCLES;
            packet.payload[1] = 0;
        }
        bytes += BoardPacketReader::Build(packet.code, packet.payload);
    }
    bytes.append(data + size - reader.Pending(), reader.Pending());
    return bytes;
}

const char* const WORLD = "size 500 500\n"
                          "box 0 0 500 500 white stripes 40 0.15 0.85\n"
                          "cylinder 100 100 20 dark stripes 10 0.9 0.1\n"
                          "floor 0.8\n"
                          "start 250 250 0\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::unique_ptr<Arena> arena = MakeFuzzArena(WORLD, ROBOT_KHEPERA);
    const ArenaTiming timing = data[0] & 1 ? TIMING_REALTIME : TIMING_LOCKSTEP;
    BoardSession session(*arena, timing, 0.1);
    std::string out;
    const std::string input = BoundEpochs((const char*)data + 1, size - 1);
    session.Feed(input.data(), input.size(), out);
    // Let a held reply or an epoch run a few steps.
    for (int i = 1; i <= 5; ++i)
    {
        session.AdvanceTo(0.1 * i);
        session.Poll(0.1 * i, out);
        if (session.IsHeld())
            session.Release(out);
    }
    return 0;
}
