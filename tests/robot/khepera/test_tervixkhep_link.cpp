// A Khepera with the extension board over real links: the Serial Port link
// on a pseudo-terminal and the simulator link on a loopback socket, each
// against a scripted board. Every request byte for byte, the replies
// decoded, and what a bad, silent or late board does to the next exchange.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/socket.h>

#include "comm/serialport.h"
#include "comm/webots.h"
#include "robot/khepera.h"
#include "robot/khepera/tervixkhep.h"
#include "support/capturestatus.h"
#include "support/scriptedboard.h"

namespace
{
// The steady clock never jumps when the system time is adjusted, so a measured wait cannot come
// out too short or negative.
typedef std::chrono::steady_clock Clock;
using Packets = std::vector<std::string>;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// "01 02 ... n" for the values first, first + step, ...
std::string Series(int count, int first, int step)
{
    // Each value is cut to one byte, so callers keep the last one, first + (count - 1) * step, at
    // 255 or below. The 25 pixels from 10 in steps of 10 end at 250.
    std::vector<unsigned char> bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back((unsigned char)(first + i * step));
    return ScriptedBoard::Hex(std::string(bytes.begin(), bytes.end()));
}

std::string Join(const std::string& a, const std::string& b)
{
    // An empty second part adds no trailing space, because requests and replies are compared as
    // exact text.
    return b.empty() ? a : a + " " + b;
}

// Each test body runs once per link. The tests talk to the robot and the scripted board, and ask
// which link is in use only where the two differ.
class TervixLinkTest : public ::testing::TestWithParam<ScriptedBoard::Transport>
{
protected:
    static void SetUpTestSuite() { wxSocketBase::Initialize(); }

    void SetUp() override
    {
        // The board comes first because the links take their device path or port from it. A failed
        // assertion in this method skips the test body, but TearDown still runs.
        mBoard.reset(new ScriptedBoard(GetParam()));
        ASSERT_TRUE(mBoard->IsOk());
        if (GetParam() == ScriptedBoard::PTY)
        {
            // Short waits, so that a silent board costs a fraction of a second.
            SerialTimeouts t;
            t.readIntervalMs = 3;
            t.readTotalMs = 3;
            mSerial.SetCommPort(mBoard->DevicePath());
            mSerial.SetTimeouts(t);
            mLink = &mSerial;
        }
        else
        {
            mWebots.SetPort(mBoard->Port());
            mWebots.SetReceiveTimeout(150);
            mLink = &mWebots;
        }
        ASSERT_TRUE(mRobot.SetImpl(KHEPERA_TERVIX));
        mRobot.SetCommLink(mLink);
        // The camera and the exposure time of 40 must be set before connecting: the connection
        // sends them as "11 01 28", where 0x28 is 40.
        Board()->SetVisionMode(KTervix_TSL3301);
        Board()->SetTSL3301ExpTime(40);
        mRobot.SetSensorMask(SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_FLOOR | SENSOR_AMBIENT | SENSOR_VISION |
                             SENSOR_ANALOG | SENSOR_DELTA_POSITION);
        mRobot.Initialize();
    }
    void TearDown() override
    {
        // Disconnecting sends wheel stops that want an answer, so the board may stop only
        // afterwards. Its list of unexpected requests is read last, when nothing more can be
        // added.
        mRobot.Disconnect();
        mBoard->Stop();
        EXPECT_EQ(Packets{}, mBoard->Unexpected());
    }
    TervixKhep* Board() { return static_cast<TervixKhep*>(mRobot.GetImpl()); }
    bool Socket() const { return GetParam() == ScriptedBoard::SOCKET; }
    // Starts the board and connects; the board must know the connection test first.
    void Connect()
    {
        mBoard->Start();
        ASSERT_EQ(0, mRobot.Connect()) << mStatus.Dump();
        // Drops the connection's own requests, so that a later comparison with Received starts at
        // the first request of the test itself.
        mBoard->ClearReceived();
    }
    // Acknowledges the motor command that stops the wheels at the end.
    static std::string AcknowledgeMotors(const std::string& request)
    {
        // Matching the prefix accepts any pair of speeds after "30 02". Other requests get an
        // empty string.
        return request.rfind("30 02", 0) == 0 ? "30 00" : std::string();
    }

    // Members are destroyed in reverse order: the robot goes first, while the link it points to,
    // the board and the status capture still exist.
    CaptureStatus mStatus;
    std::unique_ptr<ScriptedBoard> mBoard;
    SerialPort mSerial;
    Webots mWebots;
    CommLink* mLink = nullptr;
    Khepera mRobot;
};

// Test names may hold only letters, digits and underscores and must differ within the suite, so
// each link gets a plain word for its name.
std::string TransportName(const ::testing::TestParamInfo<ScriptedBoard::Transport>& info)
{
    return info.param == ScriptedBoard::PTY ? "SerialPortOnAPseudoTerminal" : "WebotsOnALoopbackSocket";
}
} // namespace

TEST_P(TervixLinkTest, EveryRequestByteForByte)
{
    const std::string pixels = Series(25, 10, 10);
    const std::string analog = Series(12, 200, 1);
    unsigned char genome[41];
    // The genes run from 1 to 201, so they fit in a byte and no two are equal; a lost or swapped
    // byte would show in the request.
    for (int i = 0; i < 41; ++i)
        genome[i] = (unsigned char)(i * 5 + 1);
    const std::string genomeHex = ScriptedBoard::Hex(std::string(genome, genome + 41));

    // The second byte of a packet counts the data bytes after it, so the 41 genes follow "AA 29".
    // Numbers of two bytes come low byte first: "2C 01" is 0x012C, or 300. The epoch's answer
    // holds two packets in one, the acknowledgement "A0 00" and the end-of-epoch packet.
    mBoard->On("FF 00", "FF 00")
        .On("11 01 28", "11 00")
        .On("3A 00", "3A 02 F4 22")
        .On("20 00", "20 08 FF 00 01 02 03 04 05 FA")
        .On("25 00", "25 01 80")
        .On("22 00", "22 08 7D 78 64 5D 3E 19 12 00")
        .On("10 00", Join("10 19", pixels))
        .On("21 00", Join("21 0C", analog))
        .On("3B 00", "3B 02 FF 02")
        .On("30 02 32 9C", "30 00")
        .On("01 01 01", "01 00")
        .On("01 01 00", "01 01 00")
        .On("AA 29 " + genomeHex, "AA 00")
        .On("A0 04 03 00 0A 00", "A0 00 A0 04 03 00 2C 01")
        .SilentOn("EE EE")
        .On("30 02 00 00", "30 00")
        .On("30 02 00 00", "30 00");
    if (Socket())
        mBoard->SilentOn("FF FF");
    mBoard->Start();

    ASSERT_EQ(0, mRobot.AttemptConnect()) << mStatus.Dump();
    EXPECT_EQ(0, mRobot.ReadSensors()) << mStatus.Dump();
    // 0.5 goes out as 50 (0x32). -2.0 is limited to -100 (0x9C as a signed byte) instead of
    // becoming -200. The third value has no byte of its own in the request.
    float speeds[3] = {0.5f, -2.0f, 1.0f};
    EXPECT_EQ(0, mRobot.SetMotors(speeds));
    EXPECT_EQ(0, mRobot.SetFlag(0, true));
    EXPECT_EQ(0, mRobot.SetFlag(0, false));
    EXPECT_EQ(0, mRobot.SetEmbeddedGenome(genome, 41));
    EXPECT_EQ(0, mRobot.StartEmbeddedEpoch(3, 10)) << mStatus.Dump();
    EXPECT_EQ(0, mRobot.ResetPos());
    EXPECT_EQ(0, mRobot.Disconnect());
    EXPECT_FALSE(mLink->GetConnected());
    // The last requests may still be on their way when Disconnect returns, so the test waits up to
    // two seconds for them before comparing the lists.
    ASSERT_TRUE(mBoard->WaitForRequests(Socket() ? 18 : 17, 2000));

    Packets expected = {"FF 00",      "11 01 28",    "3A 00",    "20 00",    "25 00",
                        "22 00",      "10 00",       "21 00",    "3B 00",    "30 02 32 9C",
                        "01 01 01",   "01 01 00",    "AA 29 " + genomeHex,   "A0 04 03 00 0A 00",
                        "EE EE",
                        // Disconnecting stops the wheels (the Khepera's own stop, then the robot base's).
                        "30 02 00 00", "30 02 00 00"};
    // The simulator link ends its connection with FF FF.
    if (Socket())
        expected.push_back("FF FF");
    EXPECT_EQ(expected, mBoard->Received());

    // Speeds and position changes are signed bytes, so F4 reads as -12 and FF as -1. Distances are
    // unsigned, and there the same FF reads as 255.
    EXPECT_EQ(-12, mRobot.GetSpeedLeft());
    EXPECT_EQ(34, mRobot.GetSpeedRight());
    EXPECT_EQ((std::vector<int>{255, 0, 1, 2, 3, 4, 5, 250}),
              std::vector<int>(mRobot.GetDistanceData(), mRobot.GetDistanceData() + 8));
    EXPECT_EQ(0x80, mRobot.GetFloorData()[0]);
    EXPECT_EQ((std::vector<int>{125, 120, 100, 93, 62, 25, 18, 0}),
              std::vector<int>(mRobot.GetAmbientData(), mRobot.GetAmbientData() + 8));
    EXPECT_EQ(25, mRobot.GetNumVision());
    EXPECT_EQ(10, mRobot.GetVisionData()[0]);
    EXPECT_EQ(250, mRobot.GetVisionData()[24]);
    // The analog reply announced 12 values: exactly those were read.
    EXPECT_EQ(12, mRobot.GetNumAnalog());
    EXPECT_EQ(200, mRobot.GetAnalogData()[0]);
    EXPECT_EQ(211, mRobot.GetAnalogData()[11]);
    EXPECT_EQ(-1, mRobot.GetDeltaPositionLeft());
    EXPECT_EQ(2, mRobot.GetDeltaPositionRight());
    EXPECT_EQ(3, mRobot.GetActualEmbeddedNumCycles());
    EXPECT_EQ(300, mRobot.GetEmbeddedFitness());
}

TEST_P(TervixLinkTest, EachCameraHasItsRequestAndPixelCount)
{
    const struct
    {
        KTervixVision camera;
        const char* request;
        int values;
    } cameras[] = {{KTervix_VLQX, "14 00", 32}, {KTervix_K213, "1A 00", 16}, {KTervix_TSL3301_Laplace, "12 00", 32}};
    // Without a camera the connection sends no exposure request, so "FF 00" is all that has to be
    // scripted for it.
    Board()->SetVisionMode(KTervix_NoVision);
    mBoard->On("FF 00", "FF 00");
    // The reply is built from the request's first byte, the pixel count and the pixels, which
    // start at the count. For 32 pixels that is "14 20" and then 32 to 63, so the last one is 2 *
    // 32 - 1.
    for (const auto& c : cameras)
        mBoard->On(c.request, Join(std::string(c.request).substr(0, 2) + " " + Series(1, c.values, 0),
                                   Series(c.values, c.values, 1)));
    mBoard->Otherwise(AcknowledgeMotors);
    Connect();
    for (const auto& c : cameras)
    {
        SCOPED_TRACE(c.request);
        Board()->SetVisionMode(c.camera);
        ASSERT_EQ(0, mRobot.ReadVisionSensors()) << mStatus.Dump();
        EXPECT_EQ(c.values, mRobot.GetNumVision());
        EXPECT_EQ(c.values, mRobot.GetVisionData()[0]);
        EXPECT_EQ(2 * c.values - 1, mRobot.GetVisionData()[c.values - 1]);
    }
    // Switching cameras while connected sends nothing by itself; the list holds just the three
    // image requests.
    EXPECT_EQ((Packets{"14 00", "1A 00", "12 00"}), mBoard->Received());
}

// A wrong reply synchronises the link: what is left of it does not answer
// the next request.
TEST_P(TervixLinkTest, AfterAWrongReplyTheNextExchangeWorks)
{
    // Three kinds of wrong reply: a count of 7 instead of 8 with nine bytes behind it, a foreign
    // packet type with data, and a foreign answer to a motor command. The entries for "3A 00" are
    // used in order, and their right speeds 6, 8 and 10 differ, so an old reply cannot pass for a
    // new one.
    mBoard->On("FF 00", "FF 00")
        .On("11 01 28", "11 00")
        .On("20 00", "20 07 01 02 03 04 05 06 07 08 09")
        .On("3A 00", "3A 02 05 06")
        .On("21 00", "22 05 01 02 03 04 05")
        .On("3A 00", "3A 02 07 08")
        .On("30 02 0A 0A", "31 03 00 00 00")
        .On("3A 00", "3A 02 09 0A")
        .Otherwise(AcknowledgeMotors);
    Connect();
    EXPECT_EQ(8, mRobot.ReadDistanceSensors());
    EXPECT_TRUE(mStatus.Has("ktervix - Incorrect packet header (0x20,7) on receive distance data."));
    EXPECT_EQ(0, mRobot.ReadEncoders()) << mStatus.Dump();
    EXPECT_EQ(6, mRobot.GetSpeedRight());
    EXPECT_EQ(9, mRobot.ReadAnalogSensors());
    EXPECT_EQ(0, mRobot.ReadEncoders()) << mStatus.Dump();
    EXPECT_EQ(8, mRobot.GetSpeedRight());
    EXPECT_EQ(7, mRobot.SetMotors(10, 10));
    EXPECT_EQ(0, mRobot.ReadEncoders()) << mStatus.Dump();
    EXPECT_EQ(10, mRobot.GetSpeedRight());
}

// A silent board ends the exchange with the link's code within a bounded
// time, and the board is heard again afterwards.
TEST_P(TervixLinkTest, ASilentBoardEndsTheExchangeInBoundedTime)
{
    // The first "3A 00" stays unanswered and the second gets its reply, which shows that the
    // timeout leaves the link usable.
    mBoard->On("FF 00", "FF 00").On("11 01 28", "11 00").SilentOn("3A 00").On("3A 00", "3A 02 01 02");
    mBoard->Otherwise(AcknowledgeMotors);
    Connect();
    auto start = Clock::now();
    // The serial port's code for too few bytes is 2, the simulator link's 3.
    EXPECT_EQ(Socket() ? 3 : 2, mRobot.ReadEncoders());
    EXPECT_LT(Seconds(start), 2.0);
    EXPECT_TRUE(mStatus.Has("ktervix - Couldn't receive speed data."));
    EXPECT_EQ(0, mRobot.ReadEncoders()) << mStatus.Dump();
    EXPECT_EQ(2, mRobot.GetSpeedRight());
}

// The end-of-epoch packet is waited for up to five times.
TEST_P(TervixLinkTest, ALateEndOfEpochPacketIsStillTaken)
{
    // The script gives only the acknowledgement; the end-of-epoch packet is left to the thread
    // below.
    mBoard->On("FF 00", "FF 00").On("11 01 28", "11 00").On("A0 04 01 00 01 00", "A0 00");
    mBoard->Otherwise(AcknowledgeMotors);
    Connect();
    // StartEmbeddedEpoch blocks until the epoch ends, so the late packet has to come from another
    // thread. Its 350 ms exceed the socket link's receive timeout of 150 ms, so at least one wait
    // runs out first, as the logged error confirms.
    std::thread late([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(350));
        mBoard->Send("A0 04 01 00 07 00");
    });
    // This check must not end the test early: destroying a thread that has not been joined
    // terminates the program.
    EXPECT_EQ(0, mRobot.StartEmbeddedEpoch(1, 1)) << mStatus.Dump();
    late.join();
    EXPECT_EQ(7, mRobot.GetEmbeddedFitness());
    EXPECT_TRUE(mStatus.Has("ktervix - ReceivePacket error 1")) << mStatus.Dump();
}

INSTANTIATE_TEST_SUITE_P(Links, TervixLinkTest, ::testing::Values(ScriptedBoard::PTY, ScriptedBoard::SOCKET),
                         TransportName);
