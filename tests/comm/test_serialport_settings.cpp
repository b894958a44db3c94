// The serial port's options: constructors, settings files and the dialogs.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/serialport.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "support/scriptedprompt.h"

namespace
{
// Initialized in the order port, baud rate, parity, byte size, stop bits: {"/dev/ttyS0", 57600, 0,
// 8, 2} is 57600 baud, no parity, 8 data bits and stop-bit code 2. Parity comes before byte size
// here, unlike in the usual 8N2 notation.
struct Options
{
    wxString port;
    unsigned int baud;
    // Held as int, so a mismatch is printed as a number and not as a character; the setters need a
    // cast to unsigned char.
    int parity, byteSize, stopBits;
};

// Uses EXPECT only, so one call reports every option that differs and not just the first.
void ExpectOptions(const Options& expected, const SerialPort& port)
{
    EXPECT_EQ(expected.port, port.GetCommPort());
    EXPECT_EQ(expected.baud, port.GetBaudRate());
    EXPECT_EQ(expected.parity, port.GetParity());
    EXPECT_EQ(expected.byteSize, port.GetByteSize());
    EXPECT_EQ(expected.stopBits, port.GetStopBits());
}

// The status lines the port wrote (the loader also echoes every tag it reads).
std::vector<wxString> PortLines(const CaptureStatus& status)
{
    // Keeping only lines with the port's own prefix lets the tests count its complaints: none
    // after a good load, exactly one per bad value.
    std::vector<wxString> lines;
    for (const wxString& line : status.Lines())
        if (line.StartsWith("SerialPort - "))
            lines.push_back(line);
    return lines;
}

// Compared as a whole with the recorded question, so it must match the dialog's kind, title and
// message letter for letter, spelling included.
const char* const PORT_QUESTION = "choice: Configure serial port: Please select the appropiate COM port.";
const char* const BAUD_QUESTION = "choice: Configure serial port: Please select the appropiate baudrate.";
} // namespace

TEST(SerialPortOptionsTest, ConstructorsGiveTheDefaultLineOrTheStopBitsAndSpeedAsked)
{
    ExpectOptions({"/dev/ttyS0", 57600, 0, 8, 2}, SerialPort());
    // The first argument is a number of stop bits, while the getter returns a code: 2 gives code
    // 2, and both 1 and 0 give code 0, which is one stop bit.
    ExpectOptions({"/dev/ttyS0", 9600, 0, 8, 2}, SerialPort(2, 9600));
    ExpectOptions({"/dev/ttyS0", 9600, 0, 8, 0}, SerialPort(1, 9600));
    ExpectOptions({"/dev/ttyS0", 38400, 0, 8, 0}, SerialPort(0, 38400));
    ExpectOptions({"/dev/ttyUSB1", 115200, 0, 8, 2}, SerialPort(2, 115200, "/dev/ttyUSB1"));
    EXPECT_EQ("commlink-serialport", SerialPort::GetShortXMLName());
    EXPECT_EQ("commlink-serialport", SerialPort().GetXMLName());
    EXPECT_EQ("Serial Port", SerialPort::ItemDesc);
}

TEST(SerialPortSettingsTest, SavedOptionsLoadBackIntoAFreshPort)
{
    // The quotes, angle brackets and ampersand in the path have to be escaped in the file and
    // restored on loading. The other values all differ from the defaults, 57600, 0, 8 and 2, so an
    // option that was not loaded would be noticed.
    SerialPort saved(0, 115200, "/dev/serial/by-id/usb-FTDI_\"K\"<robot>&1");
    saved.SetParity(2);
    saved.SetByteSize(7);
    std::string text = SaveToText(saved);
    // Checks only the start of the port attribute and not how the path is escaped; the path itself
    // is compared after loading it back.
    EXPECT_NE(std::string::npos, text.find("<commlink-serialport port=\"")) << text;
    EXPECT_NE(std::string::npos, text.find("baudrate=\"115200\" parity=\"2\" byte_size=\"7\" stop_bits=\"0\">"))
        << text;

    CaptureStatus status;
    SerialPort loaded;
    ASSERT_TRUE(LoadFromText(text, loaded));
    ExpectOptions({"/dev/serial/by-id/usb-FTDI_\"K\"<robot>&1", 115200, 2, 7, 0}, loaded);
    EXPECT_TRUE(PortLines(status).empty()) << status.Dump();
}

// A value the port could never use keeps the current one, names the attribute,
// and does not keep the other attributes from loading.
TEST(SerialPortSettingsTest, AValueTheDialogsWouldRefuseKeepsTheCurrentOne)
{
    struct Case
    {
        const char* attribute;
        const char* value;
    };
    // 264 and 258 would pass for 8 and 2 if only their low byte were read.
    const Case cases[] = {
        {"baudrate", "12345"}, {"baudrate", "0"},    {"baudrate", "-9600"}, {"baudrate", "99999999999"},
        {"byte_size", "4"},    {"byte_size", "9"},   {"byte_size", "264"},  {"parity", "5"},
        {"parity", "-1"},      {"stop_bits", "3"},   {"stop_bits", "258"},  {"port", ""},
    };
    // Differs from the values in the file in all five options, so each loaded value shows whether
    // it was kept or read.
    const Options current = {"/dev/ttyACM0", 19200, 1, 7, 0};
    const Options file = {"/dev/ttyUSB4", 9600, 2, 6, 2};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.attribute) + "=" + c.value);
        std::string attributes[][2] = {{"port", "/dev/ttyUSB4"}, {"baudrate", "9600"}, {"parity", "2"},
                                       {"byte_size", "6"},      {"stop_bits", "2"}};
        std::string text = "<commlink-serialport";
        // Writes all five attributes and replaces only the one under test. For "parity" and "5"
        // the text has parity="5", while port, baudrate, byte_size and stop_bits keep their good
        // values.
        for (auto& a : attributes)
            text += " " + a[0] + "=\"" + (a[0] == c.attribute ? std::string(c.value) : a[1]) + "\"";
        text += "></commlink-serialport>";

        // The leading 0 gives stop-bit code 0, the value the current options list; parity and byte
        // size have no constructor argument and are set afterwards.
        SerialPort port(0, current.baud, current.port);
        port.SetParity((unsigned char)current.parity);
        port.SetByteSize((unsigned char)current.byteSize);
        CaptureStatus status;
        ASSERT_TRUE(LoadFromText(text, port));
        const std::string name = c.attribute;
        // Starts from the file's values and puts back the current one for the refused attribute
        // alone: with byte_size="264" the size stays 7, while the rest becomes /dev/ttyUSB4, 9600,
        // parity 2 and stop bits 2.
        Options expected = file;
        if (name == "port")
            expected.port = current.port;
        if (name == "baudrate")
            expected.baud = current.baud;
        if (name == "parity")
            expected.parity = current.parity;
        if (name == "byte_size")
            expected.byteSize = current.byteSize;
        if (name == "stop_bits")
            expected.stopBits = current.stopBits;
        ExpectOptions(expected, port);
        std::vector<wxString> lines = PortLines(status);
        // Fatal because the next line reads lines[0], which does not exist if the port wrote
        // nothing.
        ASSERT_EQ(1u, lines.size()) << status.Dump();
        EXPECT_TRUE(lines[0].Contains(c.attribute)) << status.Dump();
    }
}

TEST(SerialPortSettingsTest, MissingAttributesKeepTheCurrentValues)
{
    SerialPort port(0, 19200, "/dev/ttyUSB2");
    CaptureStatus status;
    ASSERT_TRUE(LoadFromText("<commlink-serialport baudrate=\"38400\"></commlink-serialport>", port));
    ExpectOptions({"/dev/ttyUSB2", 38400, 0, 8, 0}, port);
    // Each absent attribute is named in quotes in the status, although its absence does not make
    // the load fail.
    for (const char* name : {"port", "parity", "byte_size", "stop_bits"})
        EXPECT_TRUE(status.Contains(wxString("\"") + name + "\"")) << name << "\n" << status.Dump();
    // A load without a document or node is accepted and changes nothing.
    port.Load(nullptr, nullptr);
    ExpectOptions({"/dev/ttyUSB2", 38400, 0, 8, 0}, port);
}

TEST(SerialPortConfigureTest, PicksAListedDeviceAndABaudRate)
{
    wxArrayString devices = SerialDevice::ListPorts();
    // With no device listed, index 0 would be the entry that asks for a path, and the scripted
    // answers would no longer fit the questions.
    if (devices.empty())
        GTEST_SKIP() << "this machine has no serial device to list";
    // A path that is surely not among the listed devices, so the check further down sees a real
    // change.
    SerialPort port(2, 57600, "/somewhere/else");
    CaptureStatus status;
    {
        ScriptedPrompt prompt;
        // Answers are used in the order given: the first device of the list, then entry 4 of the
        // baud rates, which is 115200.
        prompt.Answer(ScriptedPrompt::CHOICE, 0).Answer(ScriptedPrompt::CHOICE, 4);
        port.Configure();
        ASSERT_EQ(2u, prompt.Asked().size());
        EXPECT_EQ(PORT_QUESTION, prompt.Asked()[0]);
        EXPECT_EQ(BAUD_QUESTION, prompt.Asked()[1]);
    }
    EXPECT_EQ(devices[0], port.GetCommPort());
    EXPECT_EQ(115200u, port.GetBaudRate());
    ASSERT_EQ(2u, status.Lines().size()) << status.Dump();
    EXPECT_EQ("SerialPort - COM port set to " + devices[0] + ".", status.Lines()[0]);
    EXPECT_EQ("SerialPort - Baudrate set to 115200.", status.Lines()[1]);
}

TEST(SerialPortConfigureTest, OtherAsksForAnyPath)
{
    // The entry for any other path follows the listed devices, so its index equals their number:
    // with three devices at 0 to 2 it is 3, and with none it is 0.
    const int other = (int)SerialDevice::ListPorts().size();
    SerialPort port;
    CaptureStatus status;
    {
        ScriptedPrompt prompt;
        // Three answers for three questions, port list, path and baud rate. The spaces around the
        // path must be trimmed, and entry 0 of the baud rates is 9600.
        prompt.Answer(ScriptedPrompt::CHOICE, other)
            .Answer(ScriptedPrompt::TEXT, "  /dev/serial/by-id/khepera ")
            .Answer(ScriptedPrompt::CHOICE, 0);
        port.Configure();
        ASSERT_EQ(3u, prompt.Asked().size());
        EXPECT_TRUE(prompt.Asked()[1].StartsWith("text: Configure serial port: ")) << prompt.Asked()[1];
    }
    EXPECT_EQ("/dev/serial/by-id/khepera", port.GetCommPort());
    EXPECT_EQ(9600u, port.GetBaudRate());
    EXPECT_TRUE(status.Has("SerialPort - COM port set to /dev/serial/by-id/khepera.")) << status.Dump();
    EXPECT_TRUE(status.Has("SerialPort - Baudrate set to 9600.")) << status.Dump();
}

TEST(SerialPortConfigureTest, CancellingSetsTheDefaultPortAndSpeed)
{
    const int other = (int)SerialDevice::ListPorts().size();
    struct Case
    {
        const char* what;
        bool viaOther;
        bool emptyPath; // with viaOther: an empty path instead of cancelling
    };
    const Case cases[] = {
        {"both lists cancelled", false, false},
        {"the path question cancelled", true, false},
        {"an empty path entered", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both values differ from the defaults, which shows that cancelling does not keep the
        // current settings: /dev/ttyUSB0 at 115200 ends up as /dev/ttyS0 at 57600.
        SerialPort port(2, 115200, "/dev/ttyUSB0");
        CaptureStatus status;
        {
            ScriptedPrompt prompt;
            // An answer of -1 stands for a cancelled list. The path of three spaces is trimmed to
            // nothing and must act like a cancelled question.
            if (!c.viaOther)
                prompt.Answer(ScriptedPrompt::CHOICE, -1);
            else if (c.emptyPath)
                prompt.Answer(ScriptedPrompt::CHOICE, other).Answer(ScriptedPrompt::TEXT, "   ");
            else
                prompt.Answer(ScriptedPrompt::CHOICE, other).CancelText();
            // The baud rate is asked for last in every case, even after the port question was
            // cancelled, so this answer has to be queued after the others.
            prompt.Answer(ScriptedPrompt::CHOICE, -1);
            port.Configure();
        }
        EXPECT_EQ("/dev/ttyS0", port.GetCommPort());
        EXPECT_EQ(57600u, port.GetBaudRate());
        EXPECT_TRUE(status.Has("SerialPort - COM port set to /dev/ttyS0.")) << status.Dump();
        EXPECT_TRUE(status.Has("SerialPort - Baudrate set to 57600.")) << status.Dump();
    }
}
