// The HCI packets a Bluetooth module sends to the host: the input is read as
// the Bluetooth link reads its serial line (skipping bytes that start no
// packet, completing each packet as its header asks), and every complete
// packet is read as an event or as data.
#include <cstring>
#include <string>
#include <vector>

#include "comm/hcipacket.h"
#include "support/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Init();
    static std::vector<unsigned char> packet(HCI_MAX_PACKET_SIZE);
    size_t have = 0, pos = 0;
    while (pos < size)
    {
        const size_t needed = HciBytesNeeded(packet.data(), have);
        if (needed == HCI_NOT_A_PACKET)
        {
            have = 0;
            continue;
        }
        if (needed == 0)
        {
            HciEvent event;
            HciAclData acl;
            const bool isEvent = ParseHciEvent(packet.data(), have, event);
            const bool isData = ParseHciAcl(packet.data(), have, acl);
            if (isEvent && isData)
                fuzzsupport::Fail("a packet read both as event and as data");
            if (packet[0] == HCI_ACL_PACKET && !isData)
                fuzzsupport::Fail("a complete data packet refused");
            if (isData && acl.length + HCI_ACL_HEADER_SIZE != have)
                fuzzsupport::Fail("data length differs from the packet");
            if (isEvent && event.name.size() > HCI_NAME_SIZE)
                fuzzsupport::Fail("name longer than its field");
            // Every shorter prefix of a packet is incomplete, never a packet.
            if (have > 1 && HciBytesNeeded(packet.data(), have - 1) == 0)
                fuzzsupport::Fail("a packet's prefix taken as complete");
            have = 0;
            continue;
        }
        if (needed > HCI_MAX_PACKET_SIZE - have)
            fuzzsupport::Fail("packet larger than the largest a module can send");
        const size_t take = needed < size - pos ? needed : size - pos;
        std::memcpy(packet.data() + have, data + pos, take);
        have += take;
        pos += take;
    }
    // Addresses: whatever parses formats back to the same text (upper case).
    unsigned char address[HCI_ADDRESS_SIZE];
    const std::string text((const char*)data, size < 17 ? size : 17);
    if (ParseBluetoothAddress(text, address))
    {
        unsigned char again[HCI_ADDRESS_SIZE];
        if (!ParseBluetoothAddress(FormatBluetoothAddress(address), again) ||
            std::memcmp(address, again, HCI_ADDRESS_SIZE) != 0)
            fuzzsupport::Fail("address does not survive formatting");
    }
    return 0;
}
