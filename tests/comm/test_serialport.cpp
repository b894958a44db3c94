// The serial port link against a real pseudo-terminal: the test plays the
// robot on the master side, the port opens the slave like a serial device.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "comm/serialport.h"
#include "support/capturestatus.h"
#include "support/pty.h"
#include "support/tempdir.h"

namespace
{
// A monotonic clock: setting the system time during a test cannot shift the durations compared
// below.
typedef std::chrono::steady_clock Clock;

// Expected in three situations: a full buffer, a line given up after too many empty reads, and a
// peer that closes in mid-line. The return code tells them apart: 3 for the first two, 1 for the
// closed peer.
const char* const NO_END_OF_LINE = "SerialPort - ReceiveString - Couldn't receive string (no end of line).";

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A thread that is always joined, also when an assertion leaves the test early.
class JoinedThread
{
public:
    // The body starts running here, at once. Bodies capture by reference, so declare the thread
    // after everything its body uses: locals are destroyed in reverse order, and the join then
    // comes before those objects go.
    explicit JoinedThread(std::function<void()> body) : mThread(std::move(body)) {}
    ~JoinedThread() { Join(); }
    // May be called early and again by the destructor: after the first join joinable() is false,
    // and joining such a thread would throw.
    void Join()
    {
        if (mThread.joinable())
            mThread.join();
    }

private:
    std::thread mThread;
};

// Pieces the robot writes, each after a pause.
struct Chunk
{
    // Waited before the bytes are written, not after; 0 writes at once.
    int pauseMs;
    std::string bytes;
};

// Runs on the robot's thread while the test thread receives. The result of a write is not checked
// here, so lost bytes show up as a wrong or missing line at the receiving end.
void PlayChunks(PseudoTerminal& pty, const std::vector<Chunk>& chunks)
{
    for (const Chunk& c : chunks)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
        pty.Write(c.bytes);
    }
}

// The text a line of bytes becomes: one character per byte.
wxString ByteText(const std::string& bytes)
{
    wxString text;
    // The loop variable must be unsigned: byte 0xB0 then gives character 176, while a signed char
    // would be negative and convert to a huge code.
    for (unsigned char c : bytes)
        text.append(1, wxUniChar((unsigned int)c));
    return text;
}

// Waits short enough that counted empty reads take milliseconds.
SerialTimeouts FastTimeouts()
{
    SerialTimeouts t;
    t.readIntervalMs = 1;
    t.readTotalMs = 1;
    // Nothing is added per byte, so the limit does not grow with the block. At 1 ms a byte, 65535
    // bytes would be allowed more than 65 s, and the write test expects its failure within 2 s.
    t.writePerByteMs = 0;
    t.writeTotalMs = 50;
    return t;
}

class SerialPortPtyTest : public ::testing::Test
{
protected:
    // Only sets the path. Each test connects for itself, so it can first change timeouts or line
    // settings, or write input that is stale by then. If the assertion fails, googletest does not
    // run the test body.
    void SetUp() override
    {
        ASSERT_TRUE(mPty.IsOk());
        mPort.SetCommPort(mPty.SlavePath());
    }
    // A void function because ASSERT_ macros return without a value. A failure leaves only this
    // helper; the calling test goes on with its next statement.
    void ConnectPort() { ASSERT_EQ(0, mPort.Connect()); }

    // Declared first: the port closes its device before the master goes.
    PseudoTerminal mPty;
    // Declared before the port and so destroyed after it: it still exists while the port's
    // destructor disconnects.
    CaptureStatus mStatus;
    SerialPort mPort;
};
} // namespace

TEST_F(SerialPortPtyTest, EveryOperationOfAPortNotConnectedReturns1AndLeavesTheDeviceAlone)
{
    unsigned char bytes[4] = {1, 2, 3, 4};
    wxString line = "unchanged";
    EXPECT_EQ(1, mPort.SendBuffer(bytes, 4));
    EXPECT_EQ(1, mPort.SendString("D,1,1\n"));
    EXPECT_EQ(1, mPort.ReceiveBuffer(bytes, 4));
    EXPECT_EQ(1, mPort.ReceiveString(line));
    // A refused receive must not clear or overwrite the caller's string.
    EXPECT_EQ("unchanged", line);
    // With nothing to synchronize or close, these two report success, unlike the four transfers
    // above, which return 1.
    EXPECT_EQ(0, mPort.Synchronize());
    EXPECT_EQ(0, mPort.Disconnect());
    EXPECT_FALSE(mPort.GetConnected());
    EXPECT_FALSE(mPty.PeerOpen()) << "the device was opened";
    EXPECT_EQ("", mPty.ReadAvailable(20));
}

TEST(SerialPortOpenTest, OnlyAnExistingTerminalDeviceIsOpened)
{
    TempDir dir;
    wxString file = dir.File("settings.txt");
    ASSERT_TRUE(TempDir::Write(file, "not a port"));
    wxString fifo = dir.File("fifo");
    // A FIFO is a special case because a plain open for one direction blocks until the other end
    // is opened. Connect must come back with 1 instead of hanging.
    ASSERT_EQ(0, mkfifo(fifo.fn_str(), 0600));
    wxString missing = dir.File("ttyMissing");

    // Each path fails for its own reason: nothing there, a regular file, a FIFO, a directory, a
    // character device that is no terminal, and no path at all.
    const wxString paths[] = {missing, file, fifo, dir.Path(), "/dev/null", ""};
    for (const wxString& path : paths)
    {
        SCOPED_TRACE(std::string(path.utf8_str()));
        SerialPort port(2, 57600, path);
        EXPECT_EQ(1, port.Connect());
        EXPECT_FALSE(port.GetConnected());
        EXPECT_EQ(1, port.SendString("x\n"));
    }
    EXPECT_FALSE(wxFileExists(missing)) << "opening created the port";
    // Unchanged contents show that the failed Connect neither truncated the file nor wrote line
    // data into it.
    EXPECT_EQ("not a port", TempDir::Read(file));
}

TEST_F(SerialPortPtyTest, ConnectAcceptsOnlyLinesTheDeviceCanCarry)
{
    struct Case
    {
        const char* what;
        unsigned int baud;
        // Codes, not counts, as the rows show: stop bits 0, 1 and 2 mean one, one and a half and
        // two; parity 0 is none, 2 even and 3 mark. So 8N1 is written 8, 0, 0.
        unsigned char byteSize, parity, stopBits;
        int code;
    };
    const Case cases[] = {
        {"the default line, 57600 8N2", 57600, 8, 0, 2, 0},
        {"9600 8N1", 9600, 8, 0, 0, 0},
        {"230400 8N2", 230400, 8, 0, 2, 0},
        {"a baud rate that does not exist", 12345, 8, 0, 2, 3},
        {"4 data bits", 57600, 4, 0, 2, 3},
        {"9 data bits", 57600, 9, 0, 2, 3},
        {"parity code 5", 57600, 8, 5, 2, 3},
        {"stop-bit code 3", 57600, 8, 0, 3, 3},
        {"one and a half stop bits with 8 data bits", 57600, 8, 0, 1, 3},
        // A pseudo-terminal always carries 8 data bits without parity: the
        // driver drops the request, and the port must notice it.
        {"even parity, which the device drops", 57600, 8, 2, 2, 3},
        {"mark parity, which the device drops", 57600, 8, 3, 2, 3},
        {"7 data bits, which the device drops", 57600, 7, 0, 2, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The port is closed whenever these setters run, because every pass ends with Disconnect;
        // the values take effect in the Connect below.
        mPort.SetBaudRate(c.baud);
        mPort.SetByteSize(c.byteSize);
        mPort.SetParity(c.parity);
        mPort.SetStopBits(c.stopBits);
        EXPECT_EQ(c.code, mPort.Connect());
        EXPECT_EQ(c.code == 0, mPort.GetConnected());
        // Returns 0 after a refused Connect too, so one port object can go through all rows
        // without a special case.
        EXPECT_EQ(0, mPort.Disconnect());
        // A failed Connect leaves the device free for the next attempt.
        EXPECT_FALSE(mPty.PeerOpen());
    }
}

TEST_F(SerialPortPtyTest, ConnectWhenConnectedReturns0WithoutReopening)
{
    ConnectPort();
    ASSERT_TRUE(mPty.Write("kept\n"));
    // Gives the line time to reach the slave's input. Otherwise a Connect that wrongly discarded
    // input could run before the line arrived, and the test would pass by luck.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Clock::time_point start = Clock::now();
    EXPECT_EQ(0, mPort.Connect());
    // Reopening would wait for stale input and drop the line.
    EXPECT_LT(SecondsSince(start), 0.05);
    wxString line;
    EXPECT_EQ(0, mPort.ReceiveString(line));
    EXPECT_EQ("kept\n", line);
}

TEST_F(SerialPortPtyTest, ASecondPortCannotOpenTheDeviceWhileTheFirstHoldsIt)
{
    ConnectPort();
    SerialPort second(2, 57600, mPty.SlavePath());
    EXPECT_EQ(1, second.Connect());
    EXPECT_FALSE(second.GetConnected());
    EXPECT_EQ(0, mPort.Disconnect());
    // The same object that was refused now succeeds: the failed attempt left nothing behind in it,
    // and Disconnect gave up the first port's hold.
    EXPECT_EQ(0, second.Connect());
}

TEST_F(SerialPortPtyTest, ConnectDropsWhatTheRobotSentBefore)
{
    // Written before the port opens the slave, so it is already waiting there. If Connect kept it,
    // the receive below would return this line instead of the fresh one.
    ASSERT_TRUE(mPty.Write("stale\r\n"));
    ConnectPort();
    ASSERT_TRUE(mPty.Write("fresh\n"));
    wxString line;
    EXPECT_EQ(0, mPort.ReceiveString(line));
    EXPECT_EQ("fresh\n", line);
}

TEST_F(SerialPortPtyTest, SendsExactlyTheBytesGivenWithoutTerminator)
{
    ConnectPort();
    std::string got;
    EXPECT_EQ(0, mPort.SendString("D,10,-10\n"));
    // Nine is the whole command, newline included. The "B" read next would show any extra byte
    // appended to it.
    EXPECT_TRUE(mPty.ReadExactly(9, got, 1000));
    EXPECT_EQ("D,10,-10\n", got);

    EXPECT_EQ(0, mPort.SendString("B"));
    EXPECT_TRUE(mPty.ReadExactly(1, got, 1000));
    EXPECT_EQ("B", got);

    // A raw line: no newline translation, no flow-control characters eaten.
    const unsigned char bytes[] = {0x00, 0xFF, '\n', '\r', 0x11, 0x13, 0x03, 0x7F};
    EXPECT_EQ(0, mPort.SendBuffer(bytes, sizeof bytes));
    EXPECT_TRUE(mPty.ReadExactly(sizeof bytes, got, 1000));
    // Built with an explicit length because the first byte is 0, which would end a C string and
    // make the expected text empty.
    EXPECT_EQ(std::string((const char*)bytes, sizeof bytes), got);

    // An empty string, a zero length and a null pointer all give 2, distinct from the 1 of a
    // closed port. The read afterwards checks that none of the three calls put a byte on the line.
    EXPECT_EQ(2, mPort.SendString(""));
    EXPECT_EQ(2, mPort.SendBuffer(bytes, 0));
    EXPECT_EQ(2, mPort.SendBuffer(nullptr, 3));
    EXPECT_EQ("", mPty.ReadAvailable(50));
}

TEST_F(SerialPortPtyTest, ReceiveStringReturnsOneLineWithItsEnding)
{
    struct Case
    {
        const char* what;
        std::vector<Chunk> chunks;
        // One ReceiveString call is made per entry, whatever the number of writes: "e,1" and
        // "2,3\r\n" come back as the single line "e,12,3\r\n", while "one\ntwo\r\n" needs two
        // calls.
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a line split across two writes", {{0, "e,1"}, {30, "2,3\r\n"}}, {"e,12,3\r\n"}},
        {"three characters and \\r\\n", {{0, "a,1\r\n"}}, {"a,1\r\n"}},
        {"two lines in one write", {{0, "one\ntwo\r\n"}}, {"one\n", "two\r\n"}},
        {"the longest line, 510 characters and \\n", {{0, std::string(510, 'a') + "\n"}},
         {std::string(510, 'a') + "\n"}},
        {"bytes outside ASCII", {{0, "\xB0\x01\xFF\n"}}, {"\xB0\x01\xFF\n"}},
    };
    // One connection serves all rows, so a byte left over from one row would spoil the first line
    // of the next.
    ConnectPort();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Lives for one pass of the loop: its destructor joins at the closing brace, so the writes
        // of two rows cannot mix.
        JoinedThread robot([&] { PlayChunks(mPty, c.chunks); });
        for (const std::string& expected : c.lines)
        {
            wxString line;
            EXPECT_EQ(0, mPort.ReceiveString(line));
            EXPECT_EQ(ByteText(expected), line);
        }
    }
    EXPECT_TRUE(mStatus.Lines().empty()) << mStatus.Dump();
}

TEST_F(SerialPortPtyTest, AFullLineBufferWithoutNewlineEndsWith3AndLeavesTheRestForTheNextRead)
{
    ConnectPort();
    // One byte past the longest good line: 510 characters and a newline make 511 bytes and are
    // accepted, but here 511 bytes arrive without a newline. Those are consumed and dropped, and
    // "rest\n" stays for the second call.
    ASSERT_TRUE(mPty.Write(std::string(511, 'x') + "rest\n"));
    wxString line = "unchanged";
    Clock::time_point start = Clock::now();
    EXPECT_EQ(3, mPort.ReceiveString(line));
    EXPECT_LT(SecondsSince(start), 1.0) << "a full buffer does not wait";
    EXPECT_EQ("unchanged", line);
    EXPECT_TRUE(mStatus.Has(NO_END_OF_LINE)) << mStatus.Dump();
    EXPECT_EQ(0, mPort.ReceiveString(line));
    EXPECT_EQ("rest\n", line);
}

TEST_F(SerialPortPtyTest, ALineThatNeverEndsGivesUpAfter1000EmptyReads)
{
    mPort.SetTimeouts(FastTimeouts());
    ConnectPort();
    ASSERT_TRUE(mPty.Write("abc"));
    wxString line;
    Clock::time_point start = Clock::now();
    EXPECT_EQ(3, mPort.ReceiveString(line));
    double seconds = SecondsSince(start);
    EXPECT_GE(seconds, 0.9) << "fewer than 1000 empty reads of 1 ms";
    EXPECT_LT(seconds, 10.0);
    EXPECT_TRUE(mStatus.Has(NO_END_OF_LINE)) << mStatus.Dump();
    // The "abc" was used up by the failed receive, so the next line is "def\n" and not "abcdef\n".
    ASSERT_TRUE(mPty.Write("def\n"));
    EXPECT_EQ(0, mPort.ReceiveString(line));
    EXPECT_EQ("def\n", line);
}

TEST_F(SerialPortPtyTest, ReceiveStringWithoutAnyDataReturns2AfterAbout10Seconds)
{
    ConnectPort();
    wxString line = "unchanged";
    Clock::time_point start = Clock::now();
    // Runs with the default timeouts, hence the long wait. No byte at all gives 2 and no status
    // line, whereas a line that was begun but not ended gives 3 and a message.
    EXPECT_EQ(2, mPort.ReceiveString(line));
    double seconds = SecondsSince(start);
    EXPECT_GE(seconds, 9.5);
    EXPECT_LT(seconds, 13.0);
    EXPECT_EQ("unchanged", line);
    EXPECT_TRUE(mStatus.Lines().empty()) << mStatus.Dump();
}

TEST_F(SerialPortPtyTest, ReceiveBufferOfTenWhenSixArriveReturns2AfterAbout5Seconds)
{
    ConnectPort();
    ASSERT_TRUE(mPty.Write("123456"));
    unsigned char buffer[10] = {0};
    Clock::time_point start = Clock::now();
    EXPECT_EQ(2, mPort.ReceiveBuffer(buffer, 10));
    double seconds = SecondsSince(start);
    EXPECT_GE(seconds, 4.5);
    EXPECT_LT(seconds, 7.0);
    // The bytes that did arrive are in the caller's buffer although the call failed; only the
    // status line tells how many there are.
    EXPECT_EQ("123456", std::string((const char*)buffer, 6));
    EXPECT_TRUE(mStatus.Has("SerialPort - ReceiveBuffer - Read 6 bytes, expected 10.")) << mStatus.Dump();
}

TEST_F(SerialPortPtyTest, ReceiveBufferCollectsSplitWritesAndLeavesTheRest)
{
    ConnectPort();
    // Twelve bytes in two writes: the first receive waits over the 50 ms gap and takes "abcd" plus
    // "efghij", which makes ten. "XY" must remain for the second.
    JoinedThread robot([&] { PlayChunks(mPty, {{0, "abcd"}, {50, "efghijXY"}}); });
    unsigned char buffer[10];
    EXPECT_EQ(0, mPort.ReceiveBuffer(buffer, 10));
    EXPECT_EQ("abcdefghij", std::string((const char*)buffer, 10));
    EXPECT_EQ(0, mPort.ReceiveBuffer(buffer, 2));
    EXPECT_EQ("XY", std::string((const char*)buffer, 2));
    EXPECT_TRUE(mStatus.Lines().empty()) << mStatus.Dump();
}

TEST_F(SerialPortPtyTest, SynchronizeDropsPendingInput)
{
    ConnectPort();
    ASSERT_TRUE(mPty.Write("junk without end"));
    // Lets the junk arrive before it is discarded. Arriving later, it would stand in front of
    // "ok\n" and be returned as part of that line.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(0, mPort.Synchronize());
    ASSERT_TRUE(mPty.Write("ok\n"));
    wxString line;
    EXPECT_EQ(0, mPort.ReceiveString(line));
    EXPECT_EQ("ok\n", line);
}

// A device that sends without pause must not keep Connect or Synchronize
// discarding for ever.
TEST_F(SerialPortPtyTest, DiscardingStaleInputEndsAgainstADeviceThatNeverStopsSending)
{
    // Atomic because this thread sets it while the robot's thread reads it; declared first so that
    // it outlives the join.
    std::atomic<bool> stop(false);
    JoinedThread robot([&] {
        const std::string chunk(512, 'z');
        Clock::time_point start = Clock::now();
        // The 20 s limit keeps the test from hanging: if Connect went on discarding for as long as
        // data came, the robot would fall silent, Connect would return, and the 5 s check would
        // fail.
        while (!stop && SecondsSince(start) < 20.0)
            mPty.Write(chunk, 5);
    });
    Clock::time_point start = Clock::now();
    EXPECT_EQ(0, mPort.Connect());
    EXPECT_LT(SecondsSince(start), 5.0);
    start = Clock::now();
    EXPECT_EQ(0, mPort.Synchronize());
    EXPECT_LT(SecondsSince(start), 5.0);
    // Must come before the end of the scope, where the robot is joined; without it the join would
    // wait for the rest of the 20 s.
    stop = true;
}

// The robot side disappears (cable pulled, adapter unplugged, simulator
// ended) while the port waits: the receive ends at once, instead of counting
// thousands of empty reads, and the port is no longer connected (code 1).
TEST(SerialPortPeerGoneTest, AReceiveEndsPromptlyAndThePortIsNotConnectedWhenThePeerCloses)
{
    struct Case
    {
        const char* what;
        std::string before;
        bool line; // ReceiveString, else ReceiveBuffer of 10 bytes
        int code;
        // Null where no message is checked besides the lost connection, which is expected in every
        // row.
        const char* status;
    };
    const Case cases[] = {
        {"line, nothing sent", "", true, 1, nullptr},
        {"line, no end", "abc", true, 1, NO_END_OF_LINE},
        {"block, nothing sent", "", false, 1, "SerialPort - ReceiveBuffer - Read 0 bytes, expected 10."},
        {"block, six of ten", "123456", false, 1, "SerialPort - ReceiveBuffer - Read 6 bytes, expected 10."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PseudoTerminal pty;
        ASSERT_TRUE(pty.IsOk());
        CaptureStatus status;
        SerialPort port(2, 57600, pty.SlavePath());
        ASSERT_EQ(0, port.Connect());
        // The 50 ms pause lets the receive below take in the bytes and be waiting when the master
        // closes.
        JoinedThread robot([&] {
            if (!c.before.empty())
                pty.Write(c.before);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            pty.CloseMaster();
        });
        Clock::time_point start = Clock::now();
        if (c.line)
        {
            wxString line;
            EXPECT_EQ(c.code, port.ReceiveString(line));
        }
        else
        {
            unsigned char buffer[10];
            EXPECT_EQ(c.code, port.ReceiveBuffer(buffer, 10));
        }
        // Far below the waits for a silent but present robot, about 10 s for a line and 5 s for a
        // block, so a receive that merely timed out would fail here.
        EXPECT_LT(SecondsSince(start), 1.5);
        // Joined explicitly so that the master is surely closed and the robot's thread has
        // finished with the pty before this thread uses it again.
        robot.Join();
        if (c.status)
        {
            EXPECT_TRUE(status.Has(c.status)) << status.Dump();
        }
        const wxString lost = "SerialPort - Lost the connection on \"" + wxString::FromUTF8(pty.SlavePath().c_str()) +
                              "\" (hang-up or I/O error).";
        EXPECT_TRUE(status.Has(lost)) << status.Dump();
        EXPECT_FALSE(port.GetConnected());

        // Everything after that fails at once as on a port never connected,
        // and the port still closes cleanly.
        start = Clock::now();
        EXPECT_EQ(1, port.SendString("D,0,0\n"));
        EXPECT_EQ(0, port.Synchronize());
        wxString line;
        EXPECT_EQ(1, port.ReceiveString(line));
        EXPECT_LT(SecondsSince(start), 1.0);
        EXPECT_EQ(0, port.Disconnect());
    }
}

TEST_F(SerialPortPtyTest, AWriteTheDeviceDoesNotTakeWithinTheTimeoutFails)
{
    mPort.SetTimeouts(FastTimeouts());
    ConnectPort();
    // Nobody reads the master: the pseudo-terminal takes a few kilobytes and
    // then no more.
    std::vector<unsigned char> block(65535, 'w');
    Clock::time_point start = Clock::now();
    // The block is 65535 bytes, the largest count an unsigned short holds, so the cast loses
    // nothing.
    EXPECT_EQ(3, mPort.SendBuffer(block.data(), (unsigned short)block.size()));
    EXPECT_LT(SecondsSince(start), 2.0);
}

TEST_F(SerialPortPtyTest, DisconnectClosesTheDeviceAndTheDestructorDisconnects)
{
    ConnectPort();
    EXPECT_TRUE(mPty.PeerOpen());
    EXPECT_EQ(0, mPort.Disconnect());
    EXPECT_FALSE(mPort.GetConnected());
    EXPECT_FALSE(mPty.PeerOpen());
    EXPECT_EQ(1, mPort.SendString("x\n"));
    EXPECT_EQ(0, mPort.Disconnect());

    {
        SerialPort other(2, 57600, mPty.SlavePath());
        ASSERT_EQ(0, other.Connect());
        EXPECT_TRUE(mPty.PeerOpen());
    }
    // No Disconnect was called on the inner port, so only its destructor can have closed the
    // device.
    EXPECT_FALSE(mPty.PeerOpen());
    // The device is free again.
    EXPECT_EQ(0, mPort.Connect());
}

// The robot side as a scripted firmware sees it: commands line by line, the
// rest kept for the next read, and the host's connection visible.
TEST_F(SerialPortPtyTest, TheRobotSideReadsCommandsLineByLine)
{
    EXPECT_FALSE(mPty.PeerOpen());
    ConnectPort();
    EXPECT_TRUE(mPty.WaitForPeer(100));
    EXPECT_EQ(0, mPort.SendString("B\nD,5,5\nN"));
    std::string line;
    EXPECT_TRUE(mPty.ReadLine(line, 1000));
    EXPECT_EQ("B\n", line);
    EXPECT_TRUE(mPty.ReadLine(line, 1000));
    EXPECT_EQ("D,5,5\n", line);
    // Without a newline the read times out and returns false, but the unfinished text is still
    // handed over in the string.
    EXPECT_FALSE(mPty.ReadLine(line, 50));
    EXPECT_EQ("N", line);
    // Holding the slave keeps the line open between two connections.
    EXPECT_TRUE(mPty.HoldSlave());
    EXPECT_EQ(0, mPort.Disconnect());
    // The held slave counts as an open peer, so PeerOpen alone does not prove that the port is
    // connected; after the release it turns false.
    EXPECT_TRUE(mPty.PeerOpen());
    mPty.ReleaseSlave();
    EXPECT_FALSE(mPty.PeerOpen());
}

// A command is drained before the next one only while it may still be on its
// way: after the robot's reply nothing of it is left, so the send needs no
// wait (and no system call for one). The bytes on the line stay the same.
TEST_F(SerialPortPtyTest, ARepliedCommandLeavesNothingToDrainBeforeTheNext)
{
    // Works on the device directly, below SerialPort. The fixture's port stays unconnected here,
    // since a device held by one port cannot be opened by another.
    SerialDevice device;
    ASSERT_TRUE(device.Open(mPty.SlavePath()));
    ASSERT_TRUE(device.FetchLineSettings());
    ASSERT_TRUE(device.ApplyLineSettings(SerialLineSettings()));
    ASSERT_TRUE(device.SetTimeouts(FastTimeouts()));
    EXPECT_FALSE(device.MayHaveOutput());

    const unsigned char command[] = {'E', '\n'};
    ASSERT_EQ(2, device.Write(command, 2));
    EXPECT_TRUE(device.MayHaveOutput());
    std::string got;
    ASSERT_TRUE(mPty.ReadExactly(2, got, 1000));
    EXPECT_EQ("E\n", got);
    ASSERT_TRUE(mPty.Write("e,0,0\r\n"));
    unsigned char reply[7];
    long n = 0;
    // A read that returns 0 only means nothing has come yet, so up to 200 short reads are tried. A
    // negative result also ends the loop, and the check after it then fails.
    for (int i = 0; i < 200 && n == 0; ++i)
        n = device.Read(reply, sizeof reply);
    ASSERT_GT(n, 0);
    EXPECT_FALSE(device.MayHaveOutput()) << "the reply shows the command went out";

    // The same command again, this time without a reply: the mark is set once more, and it is the
    // drain that clears it.
    ASSERT_EQ(2, device.Write(command, 2));
    EXPECT_TRUE(device.MayHaveOutput());
    EXPECT_TRUE(device.Drain());
    EXPECT_FALSE(device.MayHaveOutput()) << "a finished drain leaves nothing queued";
    ASSERT_TRUE(mPty.ReadExactly(2, got, 1000));
    EXPECT_EQ("E\n", got);
}
