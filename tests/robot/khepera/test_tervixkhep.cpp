// The extension board's packet protocol against a scripted link: every
// reply-header error with its code and message, receive and send failures,
// the analog reply's own count, the embedded epoch, the camera options and
// the settings. The requests byte for byte over real links are in
// test_tervixkhep_link.cpp.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "robot/khepera.h"
#include "robot/khepera/tervixkhep.h"
#include "robot/khepera/tervixpacket.h"
#include "robot/robot.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "support/scriptedlink.h"
#include "support/scriptedprompt.h"
#include "support/workerstop.h"

namespace
{
typedef std::chrono::steady_clock Clock;

const unsigned int MASK = SENSOR_SPEED | SENSOR_DISTANCE;

// The implementation keeps a pointer to the mask, as the Configure test shows by reading changes
// back through its own variable. mMask is therefore declared before mImpl, and is initialised
// first and destroyed last.
class TervixKhepTest : public ::testing::Test
{
protected:
    TervixKhepTest() : mMask(MASK), mImpl(&mMask)
    {
        // The link counts as open from the start, so a test can go straight to an exchange without
        // queuing a reply for the connection test.
        mLink.SetConnected(true);
        mImpl.SetCommLink(&mLink);
    }
    CaptureStatus mStatus;
    ScriptedLink mLink;
    unsigned int mMask;
    TervixKhep mImpl;
    // A count byte can announce at most 255 values, so 256 elements hold the largest reply and
    // leave one to show a write beyond it.
    unsigned char mData[256] = {};
};

// A board implementation on a scripted link of its own, for one case of a
// table: the reply bytes queued, the camera chosen, its status captured.
struct Rig
{
    // Members are initialised in the order they are declared, not in the order written here: mask
    // has its value before impl receives its address.
    Rig(const std::vector<int>& reply, KTervixVision camera, bool connected) : impl(&mask)
    {
        // Pass false for cases that call Connect themselves and should see the link being opened,
        // true for cases that begin with a request.
        link.SetConnected(connected);
        for (int b : reply)
            link.Reply({b});
        impl.SetCommLink(&link);
        impl.SetVisionMode(camera);
    }
    CaptureStatus status;
    ScriptedLink link;
    unsigned int mask = MASK;
    TervixKhep impl;
};

// One signature for every request lets a table mix them. Operations without a data buffer ignore
// the second argument.
typedef std::function<signed char(TervixKhep&, unsigned char*)> Operation;

// The values read are thrown away, because the tables using these wrappers judge the return code,
// the messages and the link.
signed char Speeds(TervixKhep& k, unsigned char*)
{
    signed char l, r;
    return k.ReadEncoders(l, r);
}
signed char Delta(TervixKhep& k, unsigned char*)
{
    signed char l, r;
    return k.ReadDeltaPosition(l, r);
}
signed char Distance(TervixKhep& k, unsigned char* d)
{
    return k.ReadDistanceSensors(d);
}
signed char Floor(TervixKhep& k, unsigned char* d)
{
    return k.ReadFloorSensor(d);
}
signed char Ambient(TervixKhep& k, unsigned char* d)
{
    return k.ReadAmbientLightSensors(d);
}
signed char Vision(TervixKhep& k, unsigned char* d)
{
    return k.ReadVisionSensors(d);
}
signed char Analog(TervixKhep& k, unsigned char* d)
{
    return k.ReadAnalogSensors(d);
}
signed char Motors(TervixKhep& k, unsigned char*)
{
    return k.SetMotors(10, -10);
}
// Flag 0 is the virtual wall, the one flag that leads to an exchange with the board.
signed char Wall(TervixKhep& k, unsigned char*)
{
    return k.SetFlag(0, true);
}
signed char Genome(TervixKhep& k, unsigned char* d)
{
    return k.SetEmbeddedGenome(d, 3);
}
// One cycle of 1 ms keeps the wait for the board negligible in the tables.
signed char Epoch(TervixKhep& k, unsigned char*)
{
    return k.StartEmbeddedEpoch(1, 1);
}
signed char Connect(TervixKhep& k, unsigned char*)
{
    return k.Connect();
}
// Button bit 8 asks for a longer exposure. It has an effect only with the TSL3301 in its plain
// mode, so a case using this must choose that camera.
signed char ExposureUp(TervixKhep& k, unsigned char*)
{
    int buttons[1] = {8};
    float axes[4] = {};
    return k.ManualControl(buttons, axes);
}
} // namespace

TEST_F(TervixKhepTest, CountsAndNamesFollowTheAttachedCamera)
{
    EXPECT_EQ(KHEPERA_TERVIX, mImpl.GetType());
    EXPECT_EQ("ktervix", mImpl.GetDesc());
    EXPECT_EQ("khepimpl-tervix", mImpl.GetShortXMLName());
    EXPECT_EQ(8, mImpl.GetNumDistance());
    EXPECT_EQ(1, mImpl.GetNumFloorSensors());
    EXPECT_EQ(50, mImpl.GetNumAnalog());
    EXPECT_EQ(TervixKhep::DEFAULT_EXPOSURE, mImpl.GetTSL3301ExpTime());
    // The number of vision values depends on the mode, not just on the camera: the TSL3301 gives
    // 25 values in plain mode and 32 in Laplace mode.
    const struct
    {
        KTervixVision mode;
        int values;
    } cameras[] = {{KTervix_NoVision, 0},
                   {KTervix_TSL3301, 25},
                   {KTervix_VLQX, 32},
                   {KTervix_K213, 16},
                   {KTervix_TSL3301_Laplace, 32}};
    for (const auto& c : cameras)
    {
        mImpl.SetVisionMode(c.mode);
        EXPECT_EQ(c.values, mImpl.GetNumVision()) << c.mode;
    }
    // The board has no LED and no flag besides the virtual wall: nothing is sent.
    EXPECT_EQ(0, mImpl.SetLED(0, true));
    EXPECT_EQ(0, mImpl.SetFlag(1, true));
    mImpl.SetVisionMode(KTervix_NoVision);
    EXPECT_EQ(TervixKhep::ERR_NO_VISION, mImpl.ReadVisionSensors(mData));
    EXPECT_EQ("", mLink.SentHex());
}

// A wrong reply header gives its code and message, synchronises the link,
// and leaves the caller's data alone.
TEST_F(TervixKhepTest, EveryWrongReplyHeaderHasItsCodeAndMessage)
{
    struct Case
    {
        const char* name;
        Operation operation;
        KTervixVision camera;
        // The first byte is the packet code and the second the payload length. Either one being
        // wrong is enough to reject the packet, as the two speed cases show.
        std::vector<int> reply;
        signed char code;
        const char* status; // null: no message of its own
    };
    // The code depends on the request: 7 for speeds, positions and most acknowledges, 8 for
    // distance, floor and ambient light, 9 for vision and analog, 1 for the virtual wall. The
    // vision message names only the lengths, so a wrong packet code with the right length reads
    // "Got 32, expected 32".
    const Case cases[] = {
        {"speeds, length", Speeds, KTervix_NoVision, {0x3A, 0x03}, 7,
         "ktervix - Incorrect packet header (0x3A,3) on receive speed data."},
        {"speeds, code", Speeds, KTervix_NoVision, {0x3B, 0x02}, 7,
         "ktervix - Incorrect packet header (0x3B,2) on receive speed data."},
        {"delta positions", Delta, KTervix_NoVision, {0x3A, 0x02}, 7,
         "ktervix - Incorrect packet header (0x3A,2) on receive delta position data."},
        {"distances", Distance, KTervix_NoVision, {0x20, 0x07, 1, 2, 3, 4, 5, 6, 7}, 8,
         "ktervix - Incorrect packet header (0x20,7) on receive distance data."},
        {"floor", Floor, KTervix_NoVision, {0x25, 0x02}, 8,
         "ktervix - Incorrect packet header (0x25,2) on receive floor sensor data."},
        {"ambient light", Ambient, KTervix_NoVision, {0x20, 0x08}, 8,
         "ktervix - Incorrect packet header (0x20,8) on receive ambient light data."},
        {"vision", Vision, KTervix_K213, {0x1A, 0x0F}, 9, "ktervix - Got 15, expected 16 vision values."},
        {"vision, code", Vision, KTervix_VLQX, {0x10, 0x20}, 9, "ktervix - Got 32, expected 32 vision values."},
        {"analog", Analog, KTervix_NoVision, {0x22, 0x05}, 9, nullptr},
        {"motors", Motors, KTervix_NoVision, {0x30, 0x01, 0x00}, 7,
         "ktervix - Incorrect packet header (0x30,1) on receive acknowledge for set motor speeds."},
        {"virtual wall", Wall, KTervix_NoVision, {0x10, 0x00}, 1,
         "ktervix - Incorrect packet header (0x10,0) on determination to the activation of virtual_wall."},
        {"genome", Genome, KTervix_NoVision, {0xAA, 0x01, 0x00}, 7,
         "ktervix - Incorrect packet header (0xAA,1) on receive acknowledge for set genome."},
        {"start of epoch", Epoch, KTervix_NoVision, {0xA0, 0x01, 0x00}, 7,
         "ktervix - Incorrect packet header (0xA0,1) on receive acknowledge for start epoch."},
        {"end of epoch", Epoch, KTervix_NoVision, {0xA0, 0x00, 0xA1, 0x04, 1, 2, 3, 4}, 7,
         "ktervix - Incorrect packet header (0xA1,4) on receive end of epoch packet."},
        {"end of epoch, length", Epoch, KTervix_NoVision, {0xA0, 0x00, 0xA0, 0x02, 1, 2}, 7,
         "ktervix - Incorrect packet header (0xA0,2) on receive end of epoch packet."},
        {"exposure in manual control", ExposureUp, KTervix_TSL3301, {0x12, 0x00}, 7, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig(c.reply, c.camera, true);
        CaptureStatus& status = rig.status;
        ScriptedLink& link = rig.link;
        TervixKhep& impl = rig.impl;
        unsigned char data[256];
        // 0x77 is a marker that no reply in the table has as its first payload byte. The distance
        // case, for instance, would leave a 1 in data[0] if the payload were copied before the
        // header was checked.
        std::fill(data, data + 256, 0x77);
        EXPECT_EQ(c.code, c.operation(impl, data));
        // Exactly one synchronisation is expected: none would leave the two sides out of step, and
        // a second would mean that the error was handled on two levels.
        EXPECT_EQ(1, link.SynchronizeCalls());
        // A wrong header during normal work does not close the link, unlike the same error at
        // connection.
        EXPECT_TRUE(link.GetConnected());
        if (c.status)
        {
            EXPECT_TRUE(status.Has(c.status)) << status.Dump();
        }
        else
        {
            EXPECT_FALSE(status.Contains("Incorrect packet header")) << status.Dump();
        }
        EXPECT_EQ(0x77, data[0]);
    }
}

// A wrong answer at connection closes the link again.
TEST_F(TervixKhepTest, AWrongAnswerAtConnectionClosesTheLink)
{
    // The code tells the stage that failed: 4 for the connection test, 6 for the exposure that
    // follows it. In the second case the test itself passes, so both requests appear in the sent
    // bytes.
    struct Case
    {
        const char* name;
        KTervixVision camera;
        std::vector<int> reply;
        signed char code;
        const char* sent;
    };
    const Case cases[] = {
        {"connection test", KTervix_NoVision, {0xFE, 0x00}, 4, "FF 00"},
        {"exposure set-up", KTervix_TSL3301, {0xFF, 0x00, 0x12, 0x00}, 6, "FF 00 11 01 04"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The link starts closed, so that Connect has to open it and the single disconnect counted
        // below can only be the clean-up after the error.
        Rig rig(c.reply, c.camera, false);
        ScriptedLink& link = rig.link;
        TervixKhep& impl = rig.impl;
        EXPECT_EQ(c.code, impl.Connect());
        EXPECT_FALSE(link.GetConnected());
        EXPECT_EQ(1, link.DisconnectCalls());
        EXPECT_EQ(c.sent, link.SentHex());
    }
}

TEST_F(TervixKhepTest, ConnectionTestAndCameraSetUp)
{
    struct Case
    {
        KTervixVision camera;
        std::vector<int> reply;
        const char* sent;
        const char* status;
    };
    // The connection test's reply is read whole whatever its length; only its code counts.
    const Case cases[] = {
        {KTervix_NoVision, {0xFF, 0x02, 0x01, 0x02}, "FF 00", nullptr},
        {KTervix_VLQX, {0xFF, 0x00}, "FF 00", "ktervix - Setting up VLQX camera."},
        {KTervix_TSL3301, {0xFF, 0x00, 0x11, 0x01, 0x09}, "FF 00 11 01 04", "ktervix - Setting up TLS3301 camera."},
        {KTervix_TSL3301_Laplace, {0xFF, 0x00}, "FF 00", nullptr},
        {KTervix_K213, {0xFF, 0x00}, "FF 00", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.camera);
        Rig rig(c.reply, c.camera, false);
        CaptureStatus& status = rig.status;
        ScriptedLink& link = rig.link;
        TervixKhep& impl = rig.impl;
        EXPECT_EQ(0, impl.Connect()) << status.Dump();
        EXPECT_TRUE(link.GetConnected());
        EXPECT_EQ(c.sent, link.SentHex());
        // The two payload bytes of the first case must be consumed as well. Left in the link, they
        // would be taken for the header of the next reply.
        EXPECT_EQ(0u, link.UnreadReplyBytes());
        EXPECT_TRUE(status.Has("ktervix - Testing connection."));
        if (c.status)
        {
            EXPECT_TRUE(status.Has(c.status)) << status.Dump();
        }
    }
    // The link's own code when it cannot be opened; nothing is sent.
    ScriptedLink closed;
    // 5 is not one of the codes the board protocol gave above, so getting it back shows that the
    // link's result is passed on unchanged.
    closed.ConnectResults({5});
    mImpl.SetCommLink(&closed);
    EXPECT_EQ(5, mImpl.Connect());
    EXPECT_EQ("", closed.SentHex());
}

TEST_F(TervixKhepTest, ReceiveAndSendFailuresPassTheLinksCodeUp)
{
    struct Case
    {
        const char* name;
        Operation operation;
        std::vector<int> reply;
        // 0 means that sending works; any other value is the code with which the link refuses to
        // send.
        signed char sendFailure;
        signed char code;
        std::vector<const char*> status;
    };
    // Code 2 comes from a link that runs out of reply bytes, 3 from the scripted send failure. In
    // the payload case the header 0x30, 0x02 announces two bytes and only one follows, which gives
    // 2 + 3 = 5.
    const Case cases[] = {
        {"silent board", Speeds, {}, 0, 2, {"ktervix - Couldn't receive speed data."}},
        {"short payload", Distance, {0x20, 0x08, 1, 2}, 0, 2, {"ktervix - Couldn't receive distance data."}},
        {"short floor", Floor, {0x25}, 0, 2, {"ktervix - Couldn't receive floor sensor data."}},
        {"short ambient", Ambient, {0x22, 0x08, 1}, 0, 2, {"ktervix - Couldn't receive ambient data."}},
        {"short delta", Delta, {}, 0, 2, {"ktervix - Couldn't receive delta position data."}},
        {"short analog", Analog, {0x21, 0x04, 1}, 0, 2, {"ktervix - Couldn't receive analog data."}},
        {"request speeds", Speeds, {}, 3, 3, {"ktervix - Couldn't request speed data."}},
        {"request delta", Delta, {}, 3, 3, {"ktervix - Couldn't request delta position data."}},
        {"request distances", Distance, {}, 3, 3, {"ktervix - Couldn't request distance data."}},
        {"request floor", Floor, {}, 3, 3, {"ktervix - Couldn't request floor sensor data."}},
        {"request ambient", Ambient, {}, 3, 3, {"ktervix - Couldn't request ambient data."}},
        {"request analog", Analog, {}, 3, 3, {"ktervix - Couldn't request analog data."}},
        {"request motors", Motors, {}, 3, 3, {}},
        // Packets read header first: a missing header is the link's code, a
        // short payload the link's code plus 3.
        {"motor acknowledge", Motors, {}, 0, 2,
         {"ktervix - ReceivePacket error 1", "ktervix - Couldn't receive acknowledge on set motor speeds."}},
        {"motor acknowledge payload", Motors, {0x30, 0x02, 0x00}, 0, 5,
         {"Tervix - ReceivePacket error 2", "ktervix - Couldn't receive acknowledge on set motor speeds."}},
        {"virtual wall", Wall, {}, 0, 2, {"ktervix - Couldn't determine the activation of virtual_wall."}},
        {"genome", Genome, {}, 0, 2, {"ktervix - Couldn't receive acknowledge on set genome."}},
        {"start of epoch", Epoch, {}, 0, 2, {"ktervix - Couldn't receive acknowledge on start epoch"}},
        {"connection test", Connect, {}, 0, 2, {"ktervix - ReceivePacket error 1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig(c.reply, KTervix_NoVision, true);
        CaptureStatus& status = rig.status;
        if (c.sendFailure)
            rig.link.FailSends(c.sendFailure);
        TervixKhep& impl = rig.impl;
        unsigned char data[256] = {};
        EXPECT_EQ(c.code, c.operation(impl, data));
        for (const char* line : c.status)
            EXPECT_TRUE(status.Has(line)) << line << "\n" << status.Dump();
        // An empty list is a check of its own: a failed motor request returns its code without
        // writing any message.
        if (c.status.empty())
        {
            EXPECT_TRUE(status.Lines().empty()) << status.Dump();
        }
    }
}

// The analog reply announces its own count: exactly that many values are
// read, and the next request expects the new count.
TEST_F(TervixKhepTest, TheAnalogReplyAnnouncesItsOwnCount)
{
    // The implementation starts out expecting 50 values, so the first reply of 12 is already
    // shorter than expected. 0 and 255 are the limits of the count byte.
    const struct
    {
        int count;
        int first;
    } replies[] = {{12, 100}, {3, 7}, {0, 0}, {255, 1}};
    for (const auto& r : replies)
    {
        SCOPED_TRACE(r.count);
        // Only the sent bytes are cleared. The implementation is kept from one round to the next,
        // so each reply meets the count learned from the previous one.
        mLink.ClearSent();
        mLink.Reply({0x21, r.count});
        for (int i = 0; i < r.count; ++i)
            mLink.Reply({(r.first + i) & 0xFF});
        // 0xEE marks untouched elements. With 3 values starting at 7, elements 0 to 2 become 7, 8
        // and 9, and element 3 must still be 0xEE.
        std::fill(mData, mData + 256, 0xEE);
        EXPECT_EQ(0, mImpl.ReadAnalogSensors(mData));
        EXPECT_EQ("21 00", mLink.SentHex());
        EXPECT_EQ(r.count, mImpl.GetNumAnalog());
        EXPECT_EQ(0u, mLink.UnreadReplyBytes());
        for (int i = 0; i < r.count; ++i)
            ASSERT_EQ((r.first + i) & 0xFF, mData[i]) << i;
        // Nothing beyond the announced values is written.
        if (r.count < 255)
        {
            EXPECT_EQ(0xEE, mData[r.count]);
        }
    }
    // A count that differs from the previous one is normal and must not be treated as a header
    // error, which would synchronise the link.
    EXPECT_EQ(0, mLink.SynchronizeCalls());
}

TEST_F(TervixKhepTest, AnEmbeddedEpochReportsTheBoardsCyclesAndFitness)
{
    // The first packet acknowledges the start, the second ends the epoch. Its payload holds two
    // little-endian numbers: 5A 00 is 90 cycles, 10 27 is 0x2710 = 10000 for the fitness.
    mLink.Reply({0xA0, 0x00}).Reply({0xA0, 0x04, 0x5A, 0x00, 0x10, 0x27});
    auto start = Clock::now();
    EXPECT_EQ(0, mImpl.StartEmbeddedEpoch(4, 25));
    // The board runs 4 cycles of 25 ms before the end packet is waited for.
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - start).count(), 0.099);
    // After the code and length 4 come the cycles and the cycle time, two bytes each: 04 00 is 4
    // and 19 00 is 25.
    EXPECT_EQ("A0 04 04 00 19 00", mLink.SentHex());
    EXPECT_EQ(90, mImpl.GetActualEmbeddedNumCycles());
    EXPECT_EQ(10000, mImpl.GetEmbeddedFitness());

    // Numbers above one byte are sent little-endian.
    mLink.ClearSent();
    // FF FF must come back as 65535, so the count may not pass through a signed 16-bit type. 01 02
    // is 0x0201, which a swapped byte order would turn into 0x0102.
    mLink.Reply({0xA0, 0x00}).Reply({0xA0, 0x04, 0xFF, 0xFF, 0x01, 0x02});
    // A cycle time of 0 makes the whole wait 0, however many cycles are asked for.
    EXPECT_EQ(0, mImpl.StartEmbeddedEpoch(0x0102, 0));
    EXPECT_EQ("A0 04 02 01 00 00", mLink.SentHex());
    EXPECT_EQ(65535, mImpl.GetActualEmbeddedNumCycles());
    EXPECT_EQ(0x0201, mImpl.GetEmbeddedFitness());
}

TEST_F(TervixKhepTest, WithoutAnEndOfEpochPacketTheEpochFailsAfterFiveTries)
{
    // Only the start is acknowledged. With 0 cycles there is nothing to sleep through, so the test
    // goes straight to waiting for the end packet.
    mLink.Reply({0xA0, 0x00});
    EXPECT_EQ(8, mImpl.StartEmbeddedEpoch(0, 0));
    int tries = 0;
    // Each attempt to read the end packet fails on its header and writes this line once, so
    // counting the lines counts the attempts.
    for (const wxString& line : mStatus.Lines())
        if (line == "ktervix - ReceivePacket error 1")
            ++tries;
    EXPECT_EQ(5, tries) << mStatus.Dump();
    EXPECT_TRUE(mStatus.Has("ktervix - Didn't receive end of epoch packet.")) << mStatus.Dump();
}

// Sleeping through an epoch notices a stop request within a slice.
TEST_F(TervixKhepTest, AStopRequestEndsTheEpochWaitAtOnce)
{
    mLink.Reply({0xA0, 0x00});
    // 100 cycles of 50 ms: 5 s on the board.
    const StopOutcome stop = RunAndStop([this] { return (int)mImpl.StartEmbeddedEpoch(100, 50); }, 150);
    // The full wait would last 5 s, so returning within 0.1 s is possible only if the sleep is cut
    // into slices that look for the stop request.
    EXPECT_LT(stop.secondsToStop, 0.1);
    // A stop has its own result, so a caller can tell it from a missing or wrong end packet.
    EXPECT_EQ(TervixKhep::STOPPED, stop.result);
    EXPECT_EQ("A0 04 64 00 32 00", mLink.SentHex());
}

TEST_F(TervixKhepTest, TheGenomeTravelsInOnePacket)
{
    unsigned char genome[256];
    for (int i = 0; i < 256; ++i)
        genome[i] = (unsigned char)(i * 7 + 3);
    mLink.Reply({0xAA, 0x00});
    EXPECT_EQ(0, mImpl.SetEmbeddedGenome(genome, 41));
    const std::vector<unsigned char> sent = mLink.SentBytes();
    // Two header bytes plus 41 genome bytes. The check is fatal because sent[0] and sent[1] are
    // read next.
    ASSERT_EQ(43u, sent.size());
    EXPECT_EQ(0xAA, sent[0]);
    EXPECT_EQ(41, sent[1]);
    EXPECT_EQ(std::vector<unsigned char>(genome, genome + 41), std::vector<unsigned char>(sent.begin() + 2, sent.end()));

    // The length byte cannot announce more than 255 bytes: such a buffer is refused whole.
    mLink.ClearSent();
    // 256 stored in one byte would become 0, and the board would take the genome for an empty
    // packet. 255 is the last length that fits, as the second half shows.
    EXPECT_EQ(TervixKhep::ERR_GENOME_TOO_LONG, mImpl.SetEmbeddedGenome(genome, 256));
    EXPECT_EQ("", mLink.SentHex());
    EXPECT_TRUE(mStatus.Has("ktervix - Genome buffer of 256 bytes can't be sent, a packet carries at most 255."));
    mLink.Reply({0xAA, 0x00});
    EXPECT_EQ(0, mImpl.SetEmbeddedGenome(genome, 255));
    // Two header bytes and the 255 bytes of the longest genome allowed.
    EXPECT_EQ(257u, mLink.SentBytes().size());
}

TEST_F(TervixKhepTest, ManualControlChangesTheTSL3301Exposure)
{
    // The exposure is held in steps of 100 us: 5 is reported as 500 us and the largest value, 255,
    // as 25500 us. At either end the value stays put instead of wrapping round.
    struct Case
    {
        const char* name;
        KTervixVision camera;
        unsigned char exposure;
        // The buttons form a bit mask, 8 for longer and 16 for shorter. Both together, 24, change
        // nothing.
        int buttons;
        unsigned char after;
        const char* sent;
        const char* status;
    };
    const Case cases[] = {
        {"longer", KTervix_TSL3301, 4, 8, 5, "11 01 05", "ktervix - Increasing TSL3301 exposition time to 500 us."},
        {"shorter", KTervix_TSL3301, 4, 16, 3, "11 01 03", "ktervix - Decreasing TSL3301 exposition time to 300 us."},
        {"at 0", KTervix_TSL3301, 0, 16, 0, "", "ktervix - TSL3301 exposition time is 0, cannot decrease."},
        {"at 255", KTervix_TSL3301, 255, 8, 255, "", "ktervix - TSL3301 exposition time is 25500 us, cannot increase."},
        {"two buttons", KTervix_TSL3301, 4, 8 | 16, 4, "", nullptr},
        {"no button", KTervix_TSL3301, 4, 0, 4, "", nullptr},
        {"Laplace mode", KTervix_TSL3301_Laplace, 4, 8, 4, "", nullptr},
        {"no camera", KTervix_NoVision, 4, 8, 4, "", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The acknowledge is queued for every case, but the cases that send no request leave it
        // unread.
        Rig rig({0x11, 0x00}, c.camera, true);
        CaptureStatus& status = rig.status;
        ScriptedLink& link = rig.link;
        TervixKhep& impl = rig.impl;
        impl.SetTSL3301ExpTime(c.exposure);
        int buttons[1] = {c.buttons};
        float axes[4] = {};
        EXPECT_EQ(0, impl.ManualControl(buttons, axes));
        EXPECT_EQ(c.after, impl.GetTSL3301ExpTime());
        EXPECT_EQ(c.sent, link.SentHex());
        if (c.status)
        {
            EXPECT_TRUE(status.Has(c.status)) << status.Dump();
        }
        else
        {
            // Being in the wrong mode or pressing no usable button is not an error, so no message
            // may appear.
            EXPECT_TRUE(status.Lines().empty()) << status.Dump();
        }
    }
}

TEST_F(TervixKhepTest, ConfigureAsksForCameraLensAnalogInputAndFloorSensor)
{
    // The answers follow the path through the questions. Yes to the TSL3301 leads to Laplace mode,
    // lens and floor sensor; No leads to the VLQX, then the K213, and the analog input is asked
    // about only if there is no camera. The floor sensor comes last on every path.
    struct Case
    {
        const char* name;
        std::vector<int> answers;
        KTervixVision camera;
        // The lens decides this for the TSL3301: 40 with the EL-20, 4 with the other one. The
        // remaining paths end with 4 as well.
        unsigned char exposure;
        unsigned int set;
        unsigned int cleared;
    };
    const int Y = wxYES, N = wxNO;
    const Case cases[] = {
        {"TSL3301 with EL-20 lens", {Y, N, Y, N}, KTervix_TSL3301, 40, SENSOR_VISION, SENSOR_FLOOR | SENSOR_AMBIENT},
        {"Laplace, Marshall lens, floor", {Y, Y, N, Y}, KTervix_TSL3301_Laplace, 4, SENSOR_VISION | SENSOR_FLOOR,
         SENSOR_AMBIENT},
        {"VLQX", {N, Y, N}, KTervix_VLQX, 4, SENSOR_VISION, SENSOR_FLOOR},
        {"K213", {N, N, Y, N}, KTervix_K213, 4, SENSOR_VISION, SENSOR_FLOOR},
        {"analog input and floor", {N, N, N, Y, Y}, KTervix_NoVision, 4, SENSOR_ANALOG | SENSOR_FLOOR,
         SENSOR_VISION},
        // A No to the analog question leaves the analog bit as it was (set below).
        {"nothing", {N, N, N, N, N}, KTervix_NoVision, 4, SENSOR_ANALOG, SENSOR_VISION | SENSOR_FLOOR},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The optional sensors all start enabled, so the bits in the cleared column have to be
        // removed by Configure itself.
        unsigned int mask = MASK | SENSOR_AMBIENT | SENSOR_ANALOG | SENSOR_VISION | SENSOR_FLOOR;
        TervixKhep impl(&mask);
        // 99 occurs in no row of the table, so an exposure that Configure failed to set would be
        // noticed.
        impl.SetTSL3301ExpTime(99);
        impl.SetVisionMode(KTervix_VLQX);
        ScriptedPrompt prompt;
        for (int a : c.answers)
            prompt.Answer(ScriptedPrompt::MESSAGE, a);
        impl.Configure();
        EXPECT_EQ(c.camera, impl.GetVisionMode());
        EXPECT_EQ(c.exposure, impl.GetTSL3301ExpTime());
        EXPECT_EQ(c.set, mask & c.set);
        EXPECT_EQ(0u, mask & c.cleared);
        // Speed and distance belong to the robot itself and must come through the questions
        // unchanged.
        EXPECT_EQ(MASK, mask & MASK);
        for (const wxString& asked : prompt.Asked())
            EXPECT_TRUE(asked.StartsWith("message: Configure ktervix: ")) << asked;
    }
    // The wording and order are checked on the K213 path: two cameras refused, the third accepted,
    // and then the floor sensor without any question about lens or analog input.
    ScriptedPrompt prompt;
    prompt.Answer(ScriptedPrompt::MESSAGE, wxNO).Answer(ScriptedPrompt::MESSAGE, wxNO);
    prompt.Answer(ScriptedPrompt::MESSAGE, wxYES).Answer(ScriptedPrompt::MESSAGE, wxNO);
    mImpl.Configure();
    const std::vector<wxString> asked = prompt.Asked();
    // Fatal, because the four elements are indexed below.
    ASSERT_EQ(4u, asked.size());
    EXPECT_EQ("message: Configure ktervix: Is the TSL3301 camera available?", asked[0]);
    EXPECT_EQ("message: Configure ktervix: Is the VLQX available?", asked[1]);
    EXPECT_EQ("message: Configure ktervix: Is the K213 camera available (only kalnix)", asked[2]);
    EXPECT_EQ("message: Configure ktervix: Is the floor sensor available?", asked[3]);
}

TEST_F(TervixKhepTest, SettingsKeepCameraAndExposure)
{
    mImpl.SetVisionMode(KTervix_TSL3301_Laplace);
    mImpl.SetTSL3301ExpTime(40);
    const std::string text = SaveToText(mImpl);
    // The vision mode is saved as the number of its enumerator, 4 for Laplace. Renumbering the
    // enumeration would change the meaning of files already saved.
    EXPECT_NE(std::string::npos, text.find("<khepimpl-tervix tsl3301exptime=\"40\" visionmode=\"4\">")) << text;
    unsigned int mask = 0;
    TervixKhep loaded(&mask);
    ASSERT_TRUE(LoadFromText(text, loaded));
    EXPECT_EQ(KTervix_TSL3301_Laplace, loaded.GetVisionMode());
    EXPECT_EQ(40, loaded.GetTSL3301ExpTime());

    // A value the board could not use keeps the current one (K213, 7) and is named.
    const struct
    {
        const char* attributes;
        const char* status;
        KTervixVision camera;
        int exposure;
    } bad[] = {
        {"tsl3301exptime=\"260\" visionmode=\"4\"", "ktervix - Invalid value 260 for attribute tsl3301exptime",
         KTervix_TSL3301_Laplace, 7},
        {"tsl3301exptime=\"-1\" visionmode=\"4\"", "ktervix - Invalid value -1 for attribute tsl3301exptime",
         KTervix_TSL3301_Laplace, 7},
        {"tsl3301exptime=\"40\" visionmode=\"5\"", "ktervix - Invalid value 5 for attribute visionmode", KTervix_K213,
         40},
        {"tsl3301exptime=\"40\"", "Attribute \"visionmode\" missing in <khepimpl-tervix>", KTervix_K213, 40},
    };
    for (const auto& b : bad)
    {
        SCOPED_TRACE(b.attributes);
        CaptureStatus status;
        std::string changed = text;
        // The replacement runs from the first attribute up to the closing bracket, so both
        // attributes are exchanged at once and the rest of the saved text stays as it was.
        const size_t from = changed.find("tsl3301exptime");
        changed.replace(from, changed.find('>', from) - from, b.attributes);
        unsigned int m = 0;
        TervixKhep k(&m);
        // Both starting values differ from those in the file, so the result shows whether a value
        // was kept or loaded.
        k.SetVisionMode(KTervix_K213);
        k.SetTSL3301ExpTime(7);
        // A bad attribute does not make loading fail; it is reported through the status only.
        ASSERT_TRUE(LoadFromText(changed, k)) << changed;
        EXPECT_TRUE(status.Contains(b.status)) << status.Dump();
        EXPECT_EQ(b.camera, k.GetVisionMode());
        EXPECT_EQ(b.exposure, k.GetTSL3301ExpTime());
    }
}

// The Khepera offers the extension board and loads it from settings files.
TEST(KheperaTervixTest, ConfigureAndLoadSelectTheExtensionBoard)
{
    CaptureStatus status;
    Khepera robot;
    {
        ScriptedPrompt prompt;
        // Choice 1 selects the extension board. The No after it answers a question that comes
        // before the board's own.
        prompt.Answer(ScriptedPrompt::CHOICE, 1).Answer(ScriptedPrompt::MESSAGE, wxNO);
        // The board's questions: TSL3301 yes, no Laplace filter, EL-20 lens, no floor sensor.
        prompt.Answer(ScriptedPrompt::MESSAGE, wxYES).Answer(ScriptedPrompt::MESSAGE, wxNO);
        prompt.Answer(ScriptedPrompt::MESSAGE, wxYES).Answer(ScriptedPrompt::MESSAGE, wxNO);
        robot.Configure();
    }
    ASSERT_EQ(KHEPERA_TERVIX, robot.GetKheperaType());
    EXPECT_TRUE(status.Has("Selected ktervix or kalnix.")) << status.Dump();
    EXPECT_TRUE(robot.GetSensorEnabled(SENSOR_VISION));
    EXPECT_EQ(25, robot.GetNumVision());

    // The robot's text contains the element of its implementation, which is how loading knows
    // which one to create before reading its settings.
    const std::string text = SaveToText(robot);
    EXPECT_NE(std::string::npos, text.find("<khepimpl-tervix tsl3301exptime=\"40\" visionmode=\"1\">")) << text;
    Khepera loaded;
    ASSERT_TRUE(LoadFromText(text, loaded));
    // This must be fatal: the static_cast below checks nothing itself and is valid only if the
    // implementation really is a TervixKhep.
    ASSERT_EQ(KHEPERA_TERVIX, loaded.GetKheperaType());
    const TervixKhep* board = static_cast<const TervixKhep*>(loaded.GetImpl());
    EXPECT_EQ(KTervix_TSL3301, board->GetVisionMode());
    EXPECT_EQ(40, board->GetTSL3301ExpTime());
    EXPECT_EQ(robot.GetSensorMask(), loaded.GetSensorMask());

    // And back to the basic protocol.
    EXPECT_TRUE(loaded.SetImpl(KHEPERA_BASIC));
    EXPECT_EQ(KHEPERA_BASIC, loaded.GetKheperaType());
    // A type without an implementation is refused, and the current one stays in place, so the
    // robot is not left without any.
    EXPECT_FALSE(loaded.SetImpl(KHEPERA_UNDEFINED));
    EXPECT_EQ(KHEPERA_BASIC, loaded.GetKheperaType());
}

// The packet readers take any bytes: they never read past the buffer and
// accept only the packet they expect.
TEST(TervixPacketTest, ReadersAcceptOnlyTheirPacket)
{
    // Header 0x20, 8 followed by the eight values, ten bytes in all. Each refusal below spoils one
    // thing: a missing last byte, another packet code, half a header, no buffer.
    const unsigned char distance[] = {0x20, 0x08, 1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char out[256] = {};
    EXPECT_TRUE(TervixPacket::ParseFixed(distance, sizeof distance, 0x20, 8, out));
    EXPECT_EQ(8, out[7]);
    EXPECT_FALSE(TervixPacket::ParseFixed(distance, sizeof distance - 1, 0x20, 8, out));
    EXPECT_FALSE(TervixPacket::ParseFixed(distance, sizeof distance, 0x22, 8, out));
    EXPECT_FALSE(TervixPacket::ParseFixed(distance, 1, 0x20, 8, out));
    // Even with an expected payload of 0 bytes the two header bytes are required, so an empty
    // buffer is refused without the pointer being read.
    EXPECT_FALSE(TervixPacket::ParseFixed(nullptr, 0, 0x20, 0, out));

    const unsigned char analog[] = {0x21, 0x03, 9, 8, 7};
    unsigned char count = 42;
    // The packet announces 3 values and so needs 5 bytes, but only 4 are offered. In the next call
    // the packet is complete, but the output has room for only 2 values.
    EXPECT_FALSE(TervixPacket::ParseAnalog(analog, 4, out, 255, count));
    EXPECT_FALSE(TervixPacket::ParseAnalog(analog, 5, out, 2, count));
    // A refused packet leaves the count alone, so the caller keeps the last valid number.
    EXPECT_EQ(42, count);
    EXPECT_TRUE(TervixPacket::ParseAnalog(analog, 5, out, 255, count));
    EXPECT_EQ(3, count);
    EXPECT_EQ(7, out[2]);

    const unsigned char end[] = {0xA0, 0x04, 0x5A, 0x00, 0x10, 0x27};
    unsigned short cycles = 0, fitness = 0;
    // The end packet is two header bytes and four of payload; with 5 bytes the high byte of the
    // fitness would be missing.
    EXPECT_FALSE(TervixPacket::ParseEndOfEpoch(end, 5, cycles, fitness));
    EXPECT_TRUE(TervixPacket::ParseEndOfEpoch(end, 6, cycles, fitness));
    EXPECT_EQ(90, cycles);
    EXPECT_EQ(10000, fitness);
}
