// The HCI packet reader: how many bytes a packet still needs, and what its
// events and data say, from plain byte buffers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/hcipacket.h"
#include "support/scriptedboard.h"

namespace
{
// Feeds packets written as hex text to the reader, both while they are still arriving and once
// they are complete. Bytes turns the text into a buffer, which the tests pass on as a pointer and
// a length. HciBytesNeeded says how much is still to be read, and ParseHciEvent and ParseHciAcl
// then split a complete packet into its fields. Numbers and addresses have their low byte first,
// which is why the expected values look reversed.
std::vector<unsigned char> Bytes(const std::string& hex)
{
    const std::string bytes = ScriptedBoard::Bytes(hex);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}
} // namespace

TEST(HciPacketTest, BytesNeededFollowTheHeaderOfEventsAndDataPackets)
{
    // The need is first counted to the end of the header, 3 bytes for events and 5 for data, then
    // from the length in it. "04 0E 04" needs 4 more, and the data length 00 01 means 256. Zero
    // means the packet is complete.
    struct Case
    {
        const char* hex;
        // May be less than the bytes given: for "01 03 0C 00" the first byte alone already rules
        // out a packet.
        size_t have;
        size_t needed;
    } cases[] = {
        {"", 0, 1},
        {"04", 1, 2},
        {"04 0E", 2, 1},
        {"04 0E 04", 3, 4},
        {"04 0E 04 01 03 0C 00", 7, 0},
        {"04 FF 00", 3, 0},
        {"04 13 FF", 3, 255},
        {"02", 1, 4},
        {"02 2B 20 03", 4, 1},
        {"02 2B 20 03 00", 5, 3},
        {"02 2B 20 00 01", 5, 256},
        {"02 2B 20 FF FF", 5, 65535},
        {"02 2B 20 00 00", 5, 0},
        {"01 03 0C 00", 1, HCI_NOT_A_PACKET},
        {"13", 1, HCI_NOT_A_PACKET},
    };
    for (const Case& c : cases)
    {
        const std::vector<unsigned char> packet = Bytes(c.hex);
        // For the empty case data() may be a null pointer, so the reader must not touch it when
        // have is 0.
        EXPECT_EQ(c.needed, HciBytesNeeded(packet.data(), c.have)) << c.hex;
    }
}

TEST(HciPacketTest, EventsGiveTheFieldsTheHostEvaluates)
{
    // The same object takes every result, so after each parse only fields that the event carries
    // are checked.
    HciEvent e;
    std::vector<unsigned char> p = Bytes("04 02 0F 01 A0 A1 A2 A3 A4 A5 01 00 00 04 08 00 00 00");
    ASSERT_TRUE(ParseHciEvent(p.data(), p.size(), e));
    EXPECT_EQ(HCI_EVENT_INQUIRY_RESULT, e.code);
    EXPECT_EQ("A5:A4:A3:A2:A1:A0", FormatBluetoothAddress(e.address));

    p = Bytes("04 03 0B 00 2B 10 A0 A1 A2 A3 A4 A5 01 00");
    ASSERT_TRUE(ParseHciEvent(p.data(), p.size(), e));
    EXPECT_EQ(0, e.status);
    EXPECT_EQ(0x2B, e.handleLow);
    EXPECT_EQ(0x10, e.handleHigh);

    // The two handles come first, then their counts: 01 00 belongs to 2B and 03 00 to 2C.
    p = Bytes("04 13 09 02 2B 00 2C 00 01 00 03 00");
    ASSERT_TRUE(ParseHciEvent(p.data(), p.size(), e));
    EXPECT_EQ(2, e.numberOfHandles);
    EXPECT_EQ(0x2B, e.handleLow);
    EXPECT_EQ(1, e.completedCount) << "the first handle's count";

    // In a command status the status precedes the opcode, whose bytes 05 04 read as 0x0405.
    p = Bytes("04 0F 04 0C 01 05 04");
    ASSERT_TRUE(ParseHciEvent(p.data(), p.size(), e));
    EXPECT_EQ(0x0C, e.status);
    EXPECT_EQ(0x0405, e.opcode);

    p = Bytes("04 0E 0A 01 09 10 00 11 22 33 44 80 66");
    ASSERT_TRUE(ParseHciEvent(p.data(), p.size(), e));
    EXPECT_EQ(0x1009, e.opcode);

    // The length 0A leaves three bytes for the name after the status and the six address bytes.
    p = Bytes("04 07 0A 00 A0 A1 A2 A3 A4 A5 52 6F 62");
    ASSERT_TRUE(ParseHciEvent(p.data(), p.size(), e));
    EXPECT_EQ("Rob", e.name) << "a name cut short by its packet";
}

TEST(HciPacketTest, PacketsThatAreTooShortOrInconsistentAreRefused)
{
    // The first five have a correct length byte and fail on their fields; in the last three the
    // length itself does not match.
    const char* bad[] = {
        "04 02 06 01 A0 A1 A2 A3 A4",       // inquiry result without a whole address
        "04 02 07 00 A0 A1 A2 A3 A4 A5",    // no responses
        "04 03 02 00 2B",                   // connection complete without its handle
        "04 13 05 02 2B 00 01 00",          // two handles announced, one given
        "04 0F 03 00 01 05",                // command status without its opcode
        "04 0E 04 01 03 0C",                // shorter than its length byte says
        "04 0E 01 01 03",                   // longer than it
        "02 2B 20 03 00 41",                // data packet short of its length
    };
    for (const char* hex : bad)
    {
        const std::vector<unsigned char> p = Bytes(hex);
        HciEvent e;
        HciAclData acl;
        // Both parsers get every packet, so a broken event must not pass as data either, nor the
        // data packet as an event.
        EXPECT_FALSE(ParseHciEvent(p.data(), p.size(), e)) << hex;
        EXPECT_FALSE(ParseHciAcl(p.data(), p.size(), acl)) << hex;
    }
}

TEST(HciPacketTest, DataPacketsGiveHandleFlagsAndData)
{
    // The bytes 2B 21 form 0x212B: the lower twelve bits are the handle 0x12B, the upper four the
    // flags 2.
    const std::vector<unsigned char> p = Bytes("02 2B 21 03 00 41 42 43");
    HciAclData acl;
    ASSERT_TRUE(ParseHciAcl(p.data(), p.size(), acl));
    EXPECT_EQ(0x12B, acl.handle);
    EXPECT_EQ(2, acl.flags);
    EXPECT_EQ("ABC", std::string((const char*)acl.data, acl.length));
}

TEST(HciPacketTest, AddressesReadAndWriteMostSignificantByteFirst)
{
    // Filled with nines so that each byte the parser writes can be seen.
    unsigned char address[HCI_ADDRESS_SIZE] = {9, 9, 9, 9, 9, 9};
    ASSERT_TRUE(ParseBluetoothAddress("00:2b:00:00:00:01", address));
    EXPECT_EQ((std::vector<unsigned char>{0x01, 0x00, 0x00, 0x00, 0x2B, 0x00}),
              std::vector<unsigned char>(address, address + HCI_ADDRESS_SIZE));
    EXPECT_EQ("00:2B:00:00:00:01", FormatBluetoothAddress(address));
    // None, too few bytes, a digit that is not hex, wrong separators and one digit too many. The
    // buffer still holds the address parsed above, which a refused text must leave alone.
    for (const char* text : {"", "00:2B:00:00:00", "00:2B:00:00:00:0G", "00-2B-00-00-00-01", "00:2B:00:00:00:011"})
    {
        EXPECT_FALSE(ParseBluetoothAddress(text, address)) << text;
        EXPECT_EQ(0x01, address[0]) << "unchanged";
    }
}
