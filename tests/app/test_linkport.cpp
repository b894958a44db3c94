// Pointing a loaded link at another port (moravel-batch --link-port).
#include <gtest/gtest.h>

#include "app/linkport.h"
#include "comm/serialport.h"
#include "comm/simulatedarena.h"
#include "comm/webots.h"

namespace
{

TEST(LinkPortTest, SerialLinkTakesTheDevicePath)
{
    // Each refused value comes after an accepted one, so the path read back at the end shows that
    // a refusal leaves the earlier port in place.
    SerialPort serial;
    wxString error;
    ASSERT_TRUE(SetLinkPort(&serial, "/tmp/moravel-task.x/robot", error)) << error;
    EXPECT_EQ("/tmp/moravel-task.x/robot", serial.GetCommPort());
    // A name with a control character is never handed to open().
    EXPECT_FALSE(SetLinkPort(&serial, wxString("/dev/tty\nS1"), error));
    EXPECT_FALSE(SetLinkPort(&serial, "", error));
    EXPECT_EQ("/tmp/moravel-task.x/robot", serial.GetCommPort());
}

TEST(LinkPortTest, SimulatorLinkTakesAPortOrHostAndPort)
{
    struct Case
    {
        const char* value;
        bool accepted;
        const char* host;
        unsigned short port;
    };
    // Refused rows expect an empty host and port 10020, the state a link is in before any port is
    // accepted. 65536 is one more than an unsigned short holds and would wrap to 0, so it has to
    // be refused while the text is still being read.
    const Case cases[] = {
        {"10021", true, "", 10021},
        {"sim.example:4000", true, "sim.example", 4000},
        {"0", false, "", 10020},
        {"65536", false, "", 10020},
        {"12ab", false, "", 10020},
        {"bad host:4000", false, "", 10020},
        {"host:", false, "", 10020},
    };
    for (const Case& c : cases)
    {
        // A fresh link for each row keeps an accepted host or port from showing up in the rows
        // after it.
        Webots link;
        wxString error;
        EXPECT_EQ(c.accepted, SetLinkPort(&link, c.value, error)) << c.value;
        EXPECT_EQ(c.accepted, error.empty()) << c.value << ": " << error;
        EXPECT_EQ(c.host, link.GetHost()) << c.value;
        EXPECT_EQ(c.port, link.GetPort()) << c.value;
    }
}

TEST(LinkPortTest, ALinkWithoutAPortIsRefused)
{
    SimulatedArena arena;
    wxString error;
    EXPECT_FALSE(SetLinkPort(&arena, "/tmp/x", error));
    // Only a fragment of the message is compared, so its wording may change around "no port".
    EXPECT_NE(wxNOT_FOUND, error.Find("no port"));
    EXPECT_FALSE(SetLinkPort(nullptr, "/tmp/x", error));
}

} // namespace
