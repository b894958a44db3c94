/*
 * Exchanges request and reply packets with a board over a link passed in for each call. Send
 * builds the request in the single packet buffer and ReceivePacket overwrites it with the reply,
 * so a reply must be used before the next Send. Run chains the two, checks the reply's header and
 * stops at the first nonzero code. The genome and epoch exchanges are built on Run.
 */
#include "robot/boardlink.h"

#include "comm/commlink.h"
#include "robot/khepera/tervixpacket.h"
#include "utils/ithread.h"
#include "utils/statusline.h"

namespace
{
typedef TervixPacket P;

// A stop request is noticed within one slice of the epoch wait.
const unsigned long EPOCH_WAIT_SLICE_MS = 20;
} // namespace

// mBuffer is sized from mBufferSize, so mBufferSize must stay declared first in the class. The two
// message pointers are stored without copying the text, so the strings must outlive this object.
BoardLink::BoardLink(size_t bufferSize, const char* prefix, const char* headerFailed, const char* payloadFailed)
    : mBufferSize(bufferSize < P::MAX_PACKET ? P::MAX_PACKET : bufferSize),
      mBuffer(new unsigned char[mBufferSize]()),
      mPrefix(prefix),
      mHeaderFailed(headerFailed),
      mPayloadFailed(payloadFailed)
{
}

BoardLink::~BoardLink() = default;

signed char BoardLink::Send(CommLink* link, unsigned char code, const unsigned char* payload, unsigned char length)
{
    if (!link)
        return 1;
    const size_t size = P::Build(code, payload, length, mBuffer.get());
    return link->SendBuffer(mBuffer.get(), (unsigned short)size);
}

signed char BoardLink::ReceivePacket(CommLink* link)
{
    if (!link)
        return 1;
    signed char result = link->ReceiveBuffer(mBuffer.get(), P::HEADER_SIZE);
    if (result != 0)
    {
        if (mHeaderFailed)
            StatusLine(mHeaderFailed);
        return result;
    }
    // The buffer holds a whole packet, so any announced payload fits.
    const unsigned char length = mBuffer[1];
    // A reply that is only a header ends here, without asking the link for zero bytes.
    if (length == 0)
        return 0;
    result = link->ReceiveBuffer(mBuffer.get() + P::HEADER_SIZE, length);
    if (result != 0)
    {
        if (mPayloadFailed)
            StatusLine(mPayloadFailed);
        // Adding 3 tells the two failures apart: a link code of 1 comes back as 1 for the header
        // but as 4 for the payload.
        return (signed char)(result + 3);
    }
    return 0;
}

bool BoardLink::HasCode(unsigned char code) const
{
    return P::HasCode(mBuffer.get(), P::HEADER_SIZE, code);
}

bool BoardLink::HasHeader(unsigned char code, unsigned char length) const
{
    return P::HasHeader(mBuffer.get(), P::HEADER_SIZE, code, length);
}

signed char BoardLink::WrongHeader(CommLink* link, const wxString& format, signed char code)
{
    if (link)
        link->Synchronize();
    // The format must take exactly two integers, in the order code, length.
    if (!format.empty())
        StatusLine(wxString::Format(format, (int)mBuffer[0], (int)mBuffer[1]));
    return code;
}

signed char BoardLink::Run(CommLink* link, const Exchange& exchange, const unsigned char* payload,
                           unsigned char length)
{
    signed char result = Send(link, exchange.code, payload, length);
    if (result != 0)
        return result;
    result = ReceivePacket(link);
    if (result != 0)
    {
        if (!exchange.receiveFailed.empty())
            StatusLine(exchange.receiveFailed);
        return result;
    }
    // With exact set, a reply AA 02 to request AA is refused although its code matches, because
    // its length is not 0.
    const bool right = exchange.exact ? HasHeader(exchange.code, 0) : HasCode(exchange.code);
    if (!right)
        return WrongHeader(link, exchange.wrongHeader, exchange.headerCode);
    return 0;
}

signed char BoardLink::SetEmbeddedGenome(CommLink* link, const unsigned char* genome, unsigned short size)
{
    // The size travels in the length byte: a longer buffer cannot be sent whole.
    if (size > P::MAX_PAYLOAD || (!genome && size > 0))
    {
        StatusLine(mPrefix + wxString::Format("Genome buffer of %d bytes can't be sent, a packet carries at most %d.",
                                              (int)size, (int)P::MAX_PAYLOAD));
        return ERR_GENOME_TOO_LONG;
    }
    const Exchange exchange = {
        P::EMBEDDED_GENOME, true, mPrefix + "Couldn't receive acknowledge on set genome.",
        mPrefix + "Incorrect packet header (0x%2X,%d) on receive acknowledge for set genome.", ERR_HEADER};
    // The check above makes the cast lossless. A null genome of size 0 passes it and goes out as a
    // packet without payload.
    return Run(link, exchange, genome, (unsigned char)size);
}

// The cast to unsigned long matters in the wait: two unsigned shorts would multiply as int, and
// 65535 * 65535 = 4294836225 overflows a 32-bit int but still fits 32 unsigned bits.
signed char BoardLink::StartEmbeddedEpoch(CommLink* link, unsigned short numCycles, unsigned short cycleTime,
                                          unsigned short& cycles, unsigned short& fitness)
{
    unsigned char payload[4];
    // Both numbers go low byte first: 300 (0x012C) is written as 2C 01.
    P::WriteLE16(numCycles, payload);
    P::WriteLE16(cycleTime, payload + 2);
    const Exchange start = {
        P::EMBEDDED_EPOCH, true, mPrefix + "Couldn't receive acknowledge on start epoch",
        mPrefix + "Incorrect packet header (0x%2X,%d) on receive acknowledge for start epoch.", ERR_HEADER};
    signed char result = Run(link, start, payload, 4);
    if (result != 0)
        return result;

    // The board runs the epoch meanwhile.
    if (!iSleepUnlessStopped((unsigned long)numCycles * cycleTime, EPOCH_WAIT_SLICE_MS))
        return STOPPED;

    bool received = false;
    // A failed header or payload receive uses up one attempt. Any complete packet ends the loop,
    // so a wrong one is not retried but rejected by the parse below.
    for (int attempt = 0; attempt < END_OF_EPOCH_TRIES && !received; ++attempt)
    {
        if (iStopRequested())
            return STOPPED;
        received = ReceivePacket(link) == 0;
    }
    if (!received)
    {
        StatusLine(mPrefix + "Didn't receive end of epoch packet.");
        return ERR_NO_END_OF_EPOCH;
    }
    // Parsing into locals leaves the caller's cycles and fitness untouched on every failure.
    unsigned short ranCycles = 0, boardFitness = 0;
    if (!P::ParseEndOfEpoch(mBuffer.get(), P::HEADER_SIZE + mBuffer[1], ranCycles, boardFitness))
        return WrongHeader(link, mPrefix + "Incorrect packet header (0x%2X,%d) on receive end of epoch packet.",
                           ERR_HEADER);
    cycles = ranCycles;
    fitness = boardFitness;
    return 0;
}
