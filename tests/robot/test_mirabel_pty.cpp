// The hovering robot end to end: Mirabel on the real serial port, against a
// stand-in for its board on the far end of a pseudo-terminal that answers
// the byte protocol (10 -> altitude, 10; 91 03 m0 m1 m2 -> 91; any other
// byte -> its echo).
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "comm/serialport.h"
#include "robot/mirabel.h"
#include "support/capturestatus.h"
#include "support/pty.h"

namespace
{
// The board: reads one request at a time from the master side, records its
// bytes and answers it. `answer` may be replaced before Start to play a
// board that answers wrongly or not at all.
class MirabelBoard
{
public:
    using Answer = std::function<std::string(const std::string& request)>;

    MirabelBoard() : answer(ProperAnswer) {}
    ~MirabelBoard()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }

    bool IsOk() const { return mPty.IsOk(); }
    const std::string& DevicePath() const { return mPty.SlavePath(); }
    void Start()
    {
        mThread = std::thread([this] { Run(); });
    }
    // Every request byte received so far, as hexadecimal pairs.
    std::string ReceivedHex() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return Hex(mReceived);
    }
    void ClearReceived()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mReceived.clear();
    }

    static std::string ProperAnswer(const std::string& request)
    {
        if ((unsigned char)request[0] == 0x10)
            return std::string{(char)ALTITUDE, 0x10};
        if ((unsigned char)request[0] == 0x91)
            return std::string(1, (char)0x91);
        return request;
    }
    static std::string Hex(const std::string& bytes)
    {
        static const char* const digits = "0123456789ABCDEF";
        std::string text;
        for (unsigned char b : bytes)
        {
            if (!text.empty())
                text += ' ';
            text += digits[b >> 4];
            text += digits[b & 15];
        }
        return text;
    }

    static constexpr unsigned char ALTITUDE = 0x2A;
    Answer answer;

private:
    void Run()
    {
        while (!mStop)
        {
            std::string request;
            if (!mPty.ReadExactly(1, request, 10))
                continue;
            // The motor command is five bytes: 91, the count 03, three values.
            if ((unsigned char)request[0] == 0x91)
            {
                std::string rest;
                mPty.ReadExactly(4, rest, 1000);
                request += rest;
            }
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mReceived += request;
            }
            const std::string reply = answer(request);
            if (!reply.empty())
                mPty.Write(reply);
        }
    }

    PseudoTerminal mPty;
    std::thread mThread;
    std::atomic<bool> mStop{false};
    mutable std::mutex mMutex;
    std::string mReceived;
};

// A Mirabel connected through a SerialPort to the board.
class MirabelPtyTest : public ::testing::Test
{
protected:
    void Connect()
    {
        ASSERT_TRUE(board.IsOk());
        board.Start();
        port.SetCommPort(board.DevicePath());
        robot.SetCommLink(&port);
        robot.Initialize();
        ASSERT_EQ(0, robot.Connect()) << status.Dump();
    }
    CaptureStatus status;
    MirabelBoard board;
    SerialPort port;
    Mirabel robot;
};
} // namespace

TEST_F(MirabelPtyTest, ReadSensorsAsksWithOneByteAndKeepsTheAltitude)
{
    Connect();
    EXPECT_EQ(0, robot.ReadSensors());
    EXPECT_EQ("10", board.ReceivedHex());
    EXPECT_EQ(MirabelBoard::ALTITUDE, robot.GetAltitude());
}

TEST_F(MirabelPtyTest, SetMotorsSendsTheScaledPropellerBytesAndTakesTheAcknowledge)
{
    Connect();
    float speeds[3] = {0.5f, -2.0f, 1.0f};
    EXPECT_EQ(0, robot.SetMotors(speeds));
    EXPECT_EQ("91 03 3F 81 7F", board.ReceivedHex());
    EXPECT_FLOAT_EQ(0.5f, speeds[0]);
    EXPECT_FLOAT_EQ(-1.0f, speeds[1]);
    EXPECT_FLOAT_EQ(1.0f, speeds[2]);
}

TEST_F(MirabelPtyTest, ACommandByteIsEchoedByTheBoard)
{
    Connect();
    EXPECT_EQ(0, robot.ExecCommand(Mirabel::CMD_HOVER_ON));
    EXPECT_EQ(0, robot.ExecCommand(Mirabel::CMD_UP));
    EXPECT_EQ("2B 38", board.ReceivedHex());
    // The exchanges follow one another on the line without leftovers: a
    // sensor reading after them still gets its own reply.
    EXPECT_EQ(0, robot.ReadSensors());
    EXPECT_EQ(MirabelBoard::ALTITUDE, robot.GetAltitude());
}

namespace
{
struct WrongReplyCase
{
    const char* name;
    MirabelBoard::Answer answer;
    std::function<signed char(Mirabel&)> exchange;
    signed char code;
};

void PrintTo(const WrongReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class MirabelWrongReply : public ::testing::TestWithParam<WrongReplyCase>
{
};

signed char ReadSensors(Mirabel& robot)
{
    return robot.ReadSensors();
}
signed char SetMotors(Mirabel& robot)
{
    float speeds[3] = {0.1f, 0.2f, 0.3f};
    return robot.SetMotors(speeds);
}
signed char Hover(Mirabel& robot)
{
    return robot.ExecCommand(Mirabel::CMD_HOVER_ON);
}
// Two bytes whatever was asked: a wrong tail to the sensor request, a wrong
// acknowledge (and a stray byte) to the others.
std::string WrongBytes(const std::string&)
{
    return std::string{0x2A, 0x11};
}
} // namespace

TEST_P(MirabelWrongReply, GivesItsCode)
{
    const WrongReplyCase& c = GetParam();
    CaptureStatus status;
    MirabelBoard board;
    ASSERT_TRUE(board.IsOk());
    board.answer = c.answer;
    board.Start();
    SerialPort port;
    port.SetCommPort(board.DevicePath());
    // A silent board is given up on after 50 empty reads: keep them short.
    SerialTimeouts quick;
    quick.readIntervalMs = 5;
    quick.readTotalMs = 5;
    port.SetTimeouts(quick);
    Mirabel robot;
    robot.SetCommLink(&port);
    robot.Initialize();
    ASSERT_EQ(0, robot.Connect());
    EXPECT_EQ(c.code, c.exchange(robot)) << status.Dump();
    EXPECT_EQ(0, robot.GetAltitude()) << "nothing is taken from a wrong reply";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MirabelWrongReply,
    ::testing::Values(WrongReplyCase{"SensorReplyWithoutItsTail", WrongBytes, ReadSensors, 7},
                      WrongReplyCase{"MotorsNotAcknowledged", WrongBytes, SetMotors, 7},
                      WrongReplyCase{"CommandNotEchoed", WrongBytes, Hover, 7},
                      // ReceiveBuffer's "too few bytes" (2) + 3.
                      WrongReplyCase{"SilentBoard", [](const std::string&) { return std::string(); }, ReadSensors,
                                     5},
                      WrongReplyCase{"HalfASensorReply",
                                     [](const std::string&) { return std::string(1, (char)0x2A); }, ReadSensors, 5}),
    [](const ::testing::TestParamInfo<WrongReplyCase>& info) { return std::string(info.param.name); });
