// The Bluetooth link's options: settings files and the dialogs.
#include <string>

#include <gtest/gtest.h>

#include "comm/bluetooth.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "support/scriptedprompt.h"

// Checks how the link's port, baud rate and robot address pass through settings text and through
// the configuration dialogs. Links are saved to text and loaded back, fed with attributes they
// must reject, or configured with scripted answers. The rule throughout is that an unusable or
// cancelled value leaves the current one in place and does not stop the others from being set. No
// test here connects.
TEST(BluetoothSettingsTest, PortBaudRateAndTheRobotsAddressRoundTrip)
{
    EXPECT_EQ("commlink-bluetooth", Bluetooth::GetShortXMLName());
    EXPECT_EQ("Bluetooth", Bluetooth::ItemDesc);
    Bluetooth saved;
    // Quotes and an ampersand have a meaning in XML, so the port survives only if it is escaped
    // when saved and restored when loaded.
    saved.SetCommPort("/dev/rfcomm-\"bt\"&1");
    saved.SetBaudRate(115200);
    // The lower case "2b" is accepted, but saved and returned as "2B".
    ASSERT_TRUE(saved.SetRobotAddress("00:2b:00:00:00:01"));
    const std::string text = SaveToText(saved);
    EXPECT_NE(std::string::npos, text.find("robot_address=\"00:2B:00:00:00:01\"")) << text;

    Bluetooth loaded;
    CaptureStatus status;
    ASSERT_TRUE(LoadFromText(text, loaded));
    EXPECT_EQ("/dev/rfcomm-\"bt\"&1", loaded.GetCommPort());
    EXPECT_EQ(115200u, loaded.GetBaudRate());
    EXPECT_EQ("00:2B:00:00:00:01", loaded.GetRobotAddress());
    EXPECT_EQ(text, SaveToText(loaded));

    // Without an address the attribute stays, empty, and loads as none.
    ASSERT_TRUE(saved.SetRobotAddress(""));
    // The loaded link still has an address from before, so the empty attribute must actively clear
    // it.
    ASSERT_TRUE(LoadFromText(SaveToText(saved), loaded));
    EXPECT_EQ("", loaded.GetRobotAddress());
}

TEST(BluetoothSettingsTest, LoadedValuesTheLinkCannotUseKeepTheCurrentOnes)
{
    // The last three fields are the values expected after loading. In the row with baud rate
    // 12345, for example, the port still changes to /dev/ttyS1 while the rate stays at 115200.
    struct Case
    {
        const char* attributes;
        const char* message;
        const char* port;
        unsigned int baudRate;
        const char* address;
    } cases[] = {
        {"port=\"\" baudrate=\"57600\" robot_address=\"\"", "Empty value for attribute port", "/dev/ttyUSB7", 57600, ""},
        {"port=\"/dev/tty\tS0\" baudrate=\"57600\" robot_address=\"\"", "holds a control character", "/dev/ttyUSB7",
         57600, ""},
        {"port=\"/dev/ttyS1\" baudrate=\"12345\" robot_address=\"\"", "Invalid value 12345 for attribute baudrate",
         "/dev/ttyS1", 115200, ""},
        {"port=\"/dev/ttyS1\" baudrate=\"-5\" robot_address=\"\"", "Invalid value -5 for attribute baudrate",
         "/dev/ttyS1", 115200, ""},
        {"port=\"/dev/ttyS1\" baudrate=\"57600\" robot_address=\"01:02:03\"", "is no Bluetooth address", "/dev/ttyS1",
         57600, "0A:0B:0C:0D:0E:0F"},
    };
    for (const Case& c : cases)
    {
        Bluetooth link;
        // These starting values differ from those in the attributes, so a kept value can be told
        // from a loaded one.
        link.SetCommPort("/dev/ttyUSB7");
        link.SetBaudRate(115200);
        link.SetRobotAddress("0A:0B:0C:0D:0E:0F");
        CaptureStatus status;
        // Loading succeeds even with a bad value, which is only reported in the status.
        ASSERT_TRUE(LoadFromText(std::string("<commlink-bluetooth ") + c.attributes + "></commlink-bluetooth>", link));
        EXPECT_TRUE(status.Contains(c.message)) << c.attributes << "\n" << status.Dump();
        EXPECT_EQ(c.port, link.GetCommPort()) << c.attributes;
        EXPECT_EQ(c.baudRate, link.GetBaudRate()) << c.attributes;
        EXPECT_EQ(c.address, link.GetRobotAddress()) << c.attributes;
    }
    // A file written before the address was a setting keeps the current one quietly.
    Bluetooth link;
    link.SetRobotAddress("0A:0B:0C:0D:0E:0F");
    CaptureStatus status;
    ASSERT_TRUE(LoadFromText("<commlink-bluetooth port=\"/dev/ttyS1\" baudrate=\"57600\"></commlink-bluetooth>", link));
    EXPECT_EQ("0A:0B:0C:0D:0E:0F", link.GetRobotAddress());
    // A missing attribute is not the same as an empty one: empty clears the address, missing keeps
    // it without a message.
    EXPECT_FALSE(status.Contains("Bluetooth - ")) << status.Dump();
}

TEST(BluetoothSettingsTest, TheDialogsSetPortRateAndAddressAndCancelKeepsThem)
{
    Bluetooth link;
    link.SetCommPort("/dev/ttyUSB7");
    {
        ScriptedPrompt prompt;
        // Cancels all three dialogs; -1 stands for a cancelled choice.
        prompt.Answer(ScriptedPrompt::CHOICE, -1).Answer(ScriptedPrompt::CHOICE, -1).CancelText();
        CaptureStatus status;
        link.Configure();
        EXPECT_EQ("/dev/ttyUSB7", link.GetCommPort());
        // The rate was never set in this test, so 57600 is the link's default.
        EXPECT_EQ(57600u, link.GetBaudRate());
        EXPECT_EQ("", link.GetRobotAddress());
        // The messages appear after a cancel too, and name the values that were kept.
        EXPECT_TRUE(status.Has("Bluetooth SerialPort - COM port set to /dev/ttyUSB7.")) << status.Dump();
        EXPECT_TRUE(status.Has("Bluetooth SerialPort - Baudrate set to 57600."));
        ASSERT_EQ(3u, prompt.Asked().size());
        EXPECT_EQ("choice: Configure BT serial port: Please select the appropiate COM port.", prompt.Asked()[0]);
        EXPECT_EQ("choice: Configure BT serial port: Please select the appropiate baudrate.", prompt.Asked()[1]);
    }
    {
        // "Other..." is the last choice of the port list.
        ScriptedPrompt prompt;
        // The listed ports have the indices 0 to size() - 1, so size() itself picks the entry
        // after them. The blanks around the typed port are removed, and choice 1 of the rates is
        // 115200.
        prompt.Answer(ScriptedPrompt::CHOICE, (long)SerialDevice::ListPorts().size())
            .Answer(ScriptedPrompt::TEXT, " /dev/ttyBT0 ")
            .Answer(ScriptedPrompt::CHOICE, 1)
            .Answer(ScriptedPrompt::TEXT, "00:2B:00:00:00:01");
        CaptureStatus status;
        link.Configure();
        EXPECT_EQ("/dev/ttyBT0", link.GetCommPort());
        EXPECT_EQ(115200u, link.GetBaudRate());
        EXPECT_EQ("00:2B:00:00:00:01", link.GetRobotAddress());
        EXPECT_TRUE(status.Has("Bluetooth - Robot's module address set to 00:2B:00:00:00:01.")) << status.Dump();
    }
    {
        ScriptedPrompt prompt;
        prompt.Answer(ScriptedPrompt::CHOICE, -1).Answer(ScriptedPrompt::CHOICE, -1).Answer(ScriptedPrompt::TEXT,
                                                                                              "robot");
        CaptureStatus status;
        link.Configure();
        // The blocks share one link, so the address kept here is the one entered in the block
        // before.
        EXPECT_EQ("00:2B:00:00:00:01", link.GetRobotAddress()) << "not an address: kept";
        EXPECT_TRUE(status.Contains("is no Bluetooth address")) << status.Dump();
    }
}
