#ifndef MORAVEL_ROBOT_BOARDLINK_H
#define MORAVEL_ROBOT_BOARDLINK_H

#include <cstddef>
#include <memory>

#include <wx/string.h>

class CommLink;

// The packet side of a link to a microcontroller board that speaks the
// extension board's packets (TervixPacket): the Khepera's extension board
// and the airship's board. Requests are built and replies received in one
// buffer; an exchange's reply is checked against what it must be; and the
// two embedded-network exchanges, which both boards answer alike, run here.
// The link is borrowed for each call (the owning robot may be given another).
//
// Codes: 0 success; 1 without a link; the link's code when a send or a
// reply's header fails, plus 3 when the payload fails; and
//   7  wrong reply header (set genome, start or end of an epoch)
//   8  no end-of-epoch packet
//  11  a genome buffer longer than one packet can carry
//  -1  an embedded epoch given up because its worker was asked to stop
class BoardLink
{
public:
    static constexpr signed char ERR_HEADER = 7;
    static constexpr signed char ERR_NO_END_OF_EPOCH = 8;
    static constexpr signed char ERR_GENOME_TOO_LONG = 11;
    static constexpr signed char STOPPED = -1;
    // How often the end-of-epoch packet is waited for.
    static constexpr int END_OF_EPOCH_TRIES = 5;

    // A request answered by a packet: what the reply must be and the messages.
    struct Exchange
    {
        unsigned char code;
        bool exact;             // the reply must be exactly code 00; else only its code counts
        wxString receiveFailed; // empty: no message of its own
        wxString wrongHeader;   // gets the received command code and length; empty: no message
        signed char headerCode;
    };

    // `bufferSize` is raised to one whole packet if smaller. `prefix` opens
    // the messages of the embedded exchanges ("ktervix - "); the two
    // ReceivePacket messages may be null (none is written).
    BoardLink(size_t bufferSize, const char* prefix, const char* headerFailed, const char* payloadFailed);
    ~BoardLink();
    BoardLink(const BoardLink&) = delete;
    BoardLink& operator=(const BoardLink&) = delete;

    // The packet buffer: the last request built or reply received.
    unsigned char* Buffer() { return mBuffer.get(); }
    const unsigned char* Buffer() const { return mBuffer.get(); }
    size_t BufferSize() const { return mBufferSize; }

    // Builds the request packet in the buffer and sends it.
    signed char Send(CommLink* link, unsigned char code, const unsigned char* payload, unsigned char length);
    // One reply into the buffer: the header, then the payload it announces.
    signed char ReceivePacket(CommLink* link);
    // One request answered by a packet: send, receive, check the reply.
    signed char Run(CommLink* link, const Exchange& exchange, const unsigned char* payload, unsigned char length);
    // The header in the buffer is not the expected one: synchronises the
    // link (the rest of a wrong reply must not answer the next request),
    // writes `format` (if not empty) with the received code and length and
    // returns `code`.
    signed char WrongHeader(CommLink* link, const wxString& format, signed char code);
    bool HasCode(unsigned char code) const;
    bool HasHeader(unsigned char code, unsigned char length) const;

    // AA n g0 ... gn-1 -> AA 00.
    signed char SetEmbeddedGenome(CommLink* link, const unsigned char* genome, unsigned short size);
    // A0 04 c0 c1 t0 t1 -> A0 00; waits numCycles x cycleTime ms (a stop
    // request ends the wait within 20 ms), then up to five receives for
    // A0 04 k0 k1 f0 f1, whose cycles and fitness are stored on success.
    signed char StartEmbeddedEpoch(CommLink* link, unsigned short numCycles, unsigned short cycleTime,
                                   unsigned short& cycles, unsigned short& fitness);

private:
    size_t mBufferSize;
    std::unique_ptr<unsigned char[]> mBuffer;
    wxString mPrefix;
    const char* mHeaderFailed;
    const char* mPayloadFailed;
};

#endif
