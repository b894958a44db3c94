// The basic Khepera's ASCII command protocol against a scripted link: every
// command line byte for byte, every reply parsed, every failure code.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "robot/khepera/basickhep.h"
#include "robot/robot.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "support/scriptedlink.h"
#include "support/scriptedprompt.h"

namespace
{
// Drives BasicKhep by queueing replies on a ScriptedLink, calling a method, then comparing the
// command lines sent, the returned code and the decoded values. BasicKhep holds the link and the
// sensor mask by pointer, so a test steers it by changing the mask in place. Replies are used up
// in order and must be queued before the call that consumes them. For an exchange, 0 is success, 1
// a failed send, 2 silence, 3 a wrong reply letter and 4 numbers that can't be parsed. The tests
// expect one resynchronization after codes 1 to 3 and none after 4.
const unsigned int BASIC_MASK = SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_AMBIENT;

class BasicKhepTest : public ::testing::Test
{
public:
    // Members are built in declaration order, so mMask holds its value before mImpl is given its
    // address, whatever the order written here. The mask and the link must outlive mImpl, which
    // the same order ensures at destruction.
    BasicKhepTest() : mMask(BASIC_MASK), mImpl(&mMask)
    {
        // Marks the link as open without going through Connect(), so no speed controller or turret
        // set-up is sent. That is why the read tests see nothing but the command of the read
        // itself.
        mLink.SetConnected(true);
        mImpl.SetCommLink(&mLink);
    }
    // Copies what the link recorded since its last ClearSent() into plain strings, so that a whole
    // exchange can be compared with one Lines value.
    std::vector<std::string> Sent() const
    {
        std::vector<std::string> lines;
        for (const wxString& s : mLink.SentStrings())
            lines.push_back(std::string(s.utf8_str()));
        return lines;
    }
    CaptureStatus mStatus;
    ScriptedLink mLink;
    // Shared with mImpl through the pointer: changing it takes effect on the next call, and
    // Configure() writes its answers back into it.
    unsigned int mMask;
    BasicKhep mImpl;
    signed char mLeft = 0, mRight = 0;
    // Far larger than the sixteen values of the longest reply, so the tests can look past the last
    // value a read may store.
    unsigned char mData[256] = {};
};

using Lines = std::vector<std::string>;
} // namespace

TEST_F(BasicKhepTest, FixedCountsAndNames)
{
    EXPECT_EQ(KHEPERA_BASIC, mImpl.GetType());
    EXPECT_EQ("Basic Khepera", mImpl.GetDesc());
    EXPECT_EQ(8, mImpl.GetNumDistance());
    // The implementation reports its sixteen vision values even though the vision bit is not set
    // in the mask here.
    EXPECT_EQ(16, mImpl.GetNumVision());
    EXPECT_EQ(1, mImpl.GetNumFloorSensors());
    EXPECT_EQ(0, mImpl.GetNumAnalog());
    // Analog inputs, genome and epoch are refused with fixed codes and without using the link,
    // which the empty list of sent lines confirms.
    EXPECT_EQ(123, mImpl.ReadAnalogSensors(mData));
    EXPECT_EQ(1, mImpl.SetEmbeddedGenome(mData, 4));
    EXPECT_EQ(1, mImpl.StartEmbeddedEpoch(10, 100));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(BasicKhepTest, ConnectSetsUpTheSpeedControllerAndTheFittedTurrets)
{
    struct Case
    {
        // Chooses which set-up commands follow the speed controller's: the vision bit adds the T
        // line, the floor bit the W line, in that order.
        unsigned int mask;
        Lines expected;
        Lines replies;
    };
    const Case cases[] = {
        {BASIC_MASK, {"A,3800,800,100\n"}, {"a\r\n"}},
        {BASIC_MASK | SENSOR_VISION, {"A,3800,800,100\n", "T,2,U,1\n"}, {"a\r\n", "t,2,u\r\n"}},
        {SENSOR_SPEED | SENSOR_FLOOR, {"A,3800,800,100\n", "W,19,48\n"}, {"a\r\n", "w\r\n"}},
        {SENSOR_VISION | SENSOR_FLOOR,
         {"A,3800,800,100\n", "T,2,U,1\n", "W,19,48\n"},
         {"a\r\n", "t,2,u\r\n", "w\r\n"}},
    };
    for (const Case& c : cases)
    {
        // A new link for each case, because the call counters and the recorded lines add up over a
        // link's life. It starts unconnected, so Connect() has to open it.
        ScriptedLink link;
        for (const std::string& r : c.replies)
            link.ReplyLine(r);
        unsigned int mask = c.mask;
        BasicKhep impl(&mask);
        impl.SetCommLink(&link);
        EXPECT_EQ(0, impl.Connect());
        EXPECT_EQ(1, link.ConnectCalls());
        // Stale input is dropped before the first command.
        EXPECT_EQ(1, link.SynchronizeCalls());
        std::vector<std::string> sent;
        for (const wxString& s : link.SentStrings())
            sent.push_back(std::string(s.utf8_str()));
        EXPECT_EQ(c.expected, sent);
    }
}

TEST_F(BasicKhepTest, ConnectFailures)
{
    // The link's own code when it cannot be opened; nothing is sent.
    ScriptedLink closed;
    // Makes opening the link fail with 6. Connect() must pass that number on unchanged instead of
    // turning it into one of its own codes.
    closed.ConnectResults({6});
    BasicKhep impl(&mMask);
    impl.SetCommLink(&closed);
    EXPECT_EQ(6, impl.Connect());
    EXPECT_TRUE(closed.SentStrings().empty());

    // The first failing command stops the set-up with its code.
    mMask |= SENSOR_VISION | SENSOR_FLOOR;
    ScriptedLink link;
    // The speed controller is accepted, then the turret command gets a reply that starts with z
    // instead of t. The result is 3, and two lines sent means the floor sensor's command never
    // went out.
    link.ReplyLine("a\r\n").ReplyLine("z,Protocol error\r\n");
    impl.SetCommLink(&link);
    EXPECT_EQ(3, impl.Connect());
    EXPECT_EQ(2u, link.SentStrings().size());
}

TEST_F(BasicKhepTest, EveryReadSendsItsCommandAndParsesItsReply)
{
    struct Case
    {
        const char* name;
        // Runs the read on the fixture and returns its code. The fixture comes in as an argument,
        // so the table can be built without capturing anything.
        std::function<signed char(BasicKhepTest&)> run;
        Lines replies;
        Lines sent;
        // Checks the decoded values. It is left null for commands whose reply carries no data, and
        // the loop then skips it.
        std::function<void(BasicKhepTest&)> check;
    };
    // Distance, ambient and floor readings are ten-bit numbers divided by four to fit a byte: 1023
    // gives 255, 375 gives 93 and 401 gives 100. Distances outside the range are clamped, so 5000
    // gives 255 and -4 gives 0. Vision values are not clamped but cut to their low byte: 300 gives
    // 44 and -1 gives 255. Speeds are clamped to a signed byte, even when the number is too long
    // for an int.
    const Case cases[] = {
        {"speeds", [](BasicKhepTest& t) { return t.mImpl.ReadEncoders(t.mLeft, t.mRight); }, {"e,12,-7\r\n"}, {"E\n"},
         [](BasicKhepTest& t) {
             EXPECT_EQ(12, t.mLeft);
             EXPECT_EQ(-7, t.mRight);
         }},
        {"speeds beyond a byte saturate",
         [](BasicKhepTest& t) { return t.mImpl.ReadEncoders(t.mLeft, t.mRight); },
         {"e,99999999999,-300\r\n"}, {"E\n"},
         [](BasicKhepTest& t) {
             EXPECT_EQ(127, t.mLeft);
             EXPECT_EQ(-128, t.mRight);
         }},
        {"delta positions, halved toward zero, then the counters reset",
         [](BasicKhepTest& t) { return t.mImpl.ReadDeltaPosition(t.mLeft, t.mRight); },
         {"h,-3,5\r\n", "g\r\n"}, {"H\n", "G,0,0\n"},
         [](BasicKhepTest& t) {
             EXPECT_EQ(-1, t.mLeft);
             EXPECT_EQ(2, t.mRight);
         }},
        {"distances", [](BasicKhepTest& t) { return t.mImpl.ReadDistanceSensors(t.mData); },
         {"n,1023,0,4,8,12,16,20,1000\r\n"}, {"N\n"},
         [](BasicKhepTest& t) {
             const std::vector<int> expected = {255, 0, 1, 2, 3, 4, 5, 250};
             EXPECT_EQ(expected, std::vector<int>(t.mData, t.mData + 8));
         }},
        {"distances beyond ten bits saturate, a ninth value is ignored",
         [](BasicKhepTest& t) { return t.mImpl.ReadDistanceSensors(t.mData); },
         {"n,5000,-4,1,2,3,4,5,6,777\r\n"}, {"N\n"},
         [](BasicKhepTest& t) {
             EXPECT_EQ(255, t.mData[0]);
             EXPECT_EQ(0, t.mData[1]);
             EXPECT_EQ(0, t.mData[8]);
         }},
        {"ambient light", [](BasicKhepTest& t) { return t.mImpl.ReadAmbientLightSensors(t.mData); },
         {"o,500,480,400,375,250,100,75,0\r\n"}, {"O\n"},
         [](BasicKhepTest& t) {
             const std::vector<int> expected = {125, 120, 100, 93, 62, 25, 18, 0};
             EXPECT_EQ(expected, std::vector<int>(t.mData, t.mData + 8));
         }},
        {"floor sensor", [](BasicKhepTest& t) { return t.mImpl.ReadFloorSensor(t.mData); }, {"i,401\r\n"}, {"I,3\n"},
         [](BasicKhepTest& t) { EXPECT_EQ(100, t.mData[0]); }},
        {"vision: sixteen 16-bit values, low bytes kept",
         [](BasicKhepTest& t) { return t.mImpl.ReadVisionSensors(t.mData); },
         {"t,2,t,0,1,2,3,4,5,6,7,8,9,10,11,12,255,300,-1\r\n"}, {"T,2,T\n"},
         [](BasicKhepTest& t) {
             const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 255, 44, 255};
             EXPECT_EQ(expected, std::vector<int>(t.mData, t.mData + 16));
         }},
        {"motors", [](BasicKhepTest& t) { return t.mImpl.SetMotors(-5, 100); }, {"d\r\n"}, {"D,-5,100\n"}, nullptr},
        {"LED on", [](BasicKhepTest& t) { return t.mImpl.SetLED(0, true); }, {"l\r\n"}, {"L,0,1\n"}, nullptr},
        {"LED off", [](BasicKhepTest& t) { return t.mImpl.SetLED(3, false); }, {"l\r\n"}, {"L,3,0\n"}, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mLink.ClearSent();
        // ReadVisionSensors() needs the vision bit, otherwise it returns 10 without sending. The
        // floor bit stays off, and the floor case shows that its read doesn't depend on it.
        mMask = BASIC_MASK | SENSOR_VISION;
        // Clears what the last case stored, so that a zero at index 8 proves the ninth distance
        // was dropped.
        std::fill(mData, mData + 256, 0);
        for (const std::string& r : c.replies)
            mLink.ReplyLine(r);
        EXPECT_EQ(0, c.run(*this));
        EXPECT_EQ(c.sent, Sent());
        // A reply left over would be taken as the answer to the next case's command, so each case
        // must use up exactly what it queued.
        EXPECT_EQ(0u, mLink.UnreadReplyLines());
        EXPECT_EQ(0, mLink.SynchronizeCalls());
        if (c.check)
            c.check(*this);
    }
    // Successful exchanges must stay silent: the status lines gathered over the whole table are
    // checked once here.
    EXPECT_TRUE(mStatus.Lines().empty()) << mStatus.Dump();
}

TEST_F(BasicKhepTest, FailuresGiveTheirCodesAndMessages)
{
    struct Case
    {
        const char* name;
        std::function<signed char(BasicKhepTest&)> run;
        Lines replies;
        signed char code;
        // The exact status lines expected, in order. An empty list means that the code is the only
        // sign of the failure.
        Lines status;
        // How often the link is resynchronized: once when the reply is absent or belongs to
        // another command, not at all when the right letter came with bad numbers.
        int synchronized;
    };
    auto speeds = [](BasicKhepTest& t) { return t.mImpl.ReadEncoders(t.mLeft, t.mRight); };
    auto positions = [](BasicKhepTest& t) { return t.mImpl.ReadDeltaPosition(t.mLeft, t.mRight); };
    auto distances = [](BasicKhepTest& t) { return t.mImpl.ReadDistanceSensors(t.mData); };
    auto ambient = [](BasicKhepTest& t) { return t.mImpl.ReadAmbientLightSensors(t.mData); };
    auto vision = [](BasicKhepTest& t) { return t.mImpl.ReadVisionSensors(t.mData); };
    auto floor = [](BasicKhepTest& t) { return t.mImpl.ReadFloorSensor(t.mData); };
    // Has the right letter but 5000 empty fields, so it gets as far as the parser and must end as
    // zero values found, whatever its length.
    const std::string longLine = "n" + std::string(5000, ',') + "\r\n";
    // Codes 2 and 3 come without a message except for the floor sensor, which adds its own line. A
    // delta position read needs two exchanges, so it fails with 2 when the positions arrive but
    // the reset stays unanswered. The vision header is not counted as data: "t,2,t,9,9" yields two
    // values, and "t," ends before the header does and yields none.
    const Case cases[] = {
        {"silence", speeds, {}, 2, {}, 1},
        {"wrong letter", speeds, {"z,Protocol error\r\n"}, 3, {}, 1},
        {"empty line", speeds, {"\r\n"}, 3, {}, 1},
        {"speed reply without numbers", speeds, {"e\r\n"}, 4,
         {"BasicKhep - Couldn't parse motor speeds!", "BasicKhep - Received \"e\r\n\""}, 0},
        {"speed reply with one number", speeds, {"e,5\r\n"}, 4,
         {"BasicKhep - Couldn't parse motor speeds!", "BasicKhep - Received \"e,5\r\n\""}, 0},
        {"garbage positions", positions, {"h,x,y\r\n"}, 4,
         {"BasicKhep - Couldn't parse wheel positions!", "BasicKhep - Received \"h,x,y\r\n\""}, 0},
        {"positions read, counter reset unanswered", positions, {"h,8,8\r\n"}, 2, {}, 1},
        {"two distances", distances, {"n,5,6\r\n"}, 4, {"BasicKhep - Expected 8 distance values, got only 2!"}, 0},
        {"garbage distances", distances, {"n,abc,def\r\n"}, 4,
         {"BasicKhep - Expected 8 distance values, got only 0!"}, 0},
        {"a distance line of commas only", distances, {longLine}, 4,
         {"BasicKhep - Expected 8 distance values, got only 0!"}, 0},
        {"distance reply to another command", distances, {"e,1,2\r\n"}, 3, {}, 1},
        {"three ambient values", ambient, {"o,1,2,3\r\n"}, 4, {"BasicKhep - Expected 8 ambient light values, got 3!"},
         0},
        {"short vision line", vision, {"t,2,t,9,9\r\n"}, 4,
         {"BasicKhep - Expected 16 vision values, got only 2!", "BasicKhep - Received \"t,2,t,9,9\r\n\""}, 0},
        {"vision reply shorter than its header", vision, {"t,\r\n"}, 4,
         {"BasicKhep - Expected 16 vision values, got only 0!", "BasicKhep - Received \"t,\r\n\""}, 0},
        {"floor exchange unanswered", floor, {}, 2, {"BasicKhep - Error while reading floor sensor value!"}, 1},
        {"floor reply without a number", floor, {"i,\r\n"}, 4,
         {"BasicKhep - Couldn't parse floor sensor value!", "BasicKhep - Received \"i,\r\n\""}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Unused replies and resynchronization counts must not carry over from one failure to the
        // next, hence a link of its own for each case.
        ScriptedLink link;
        link.SetConnected(true);
        for (const std::string& r : c.replies)
            link.ReplyLine(r);
        mImpl.SetCommLink(&link);
        mMask = BASIC_MASK | SENSOR_VISION;
        mStatus.Clear();
        mLeft = 33;
        mRight = 44;
        // A marker value: a byte that is no longer 7 after the call has been written to.
        std::fill(mData, mData + 256, 7);
        EXPECT_EQ(c.code, c.run(*this));
        std::vector<std::string> status;
        for (const wxString& s : mStatus.Lines())
            status.push_back(std::string(s.utf8_str()));
        EXPECT_EQ(c.status, status);
        EXPECT_EQ(c.synchronized, link.SynchronizeCalls());
        // Nothing beyond the robot's eight (or sixteen) values is ever written.
        EXPECT_EQ(7, mData[16]);
    }
}

TEST_F(BasicKhepTest, ValuesReadBeforeAShortReplyEndsStayStored)
{
    mLink.ReplyLine("n,20,24\r\n");
    std::fill(mData, mData + 8, 9);
    // Distances are stored as they are parsed, so 20 and 24 become 5 and 6 and the other six
    // entries keep their old 9. A caller that gets 4 may therefore hold a mix of new and old
    // readings.
    EXPECT_EQ(4, mImpl.ReadDistanceSensors(mData));
    const std::vector<int> expected = {5, 6, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(expected, std::vector<int>(mData, mData + 8));
}

TEST_F(BasicKhepTest, ParseFailuresKeepThePreviousSpeeds)
{
    mLink.ReplyLine("e,x\r\n");
    mLeft = 10;
    mRight = -10;
    // Unlike the distance array, the speeds are left alone when the reply can't be parsed, so the
    // caller still has the last good pair.
    EXPECT_EQ(4, mImpl.ReadEncoders(mLeft, mRight));
    EXPECT_EQ(10, mLeft);
    EXPECT_EQ(-10, mRight);
}

TEST_F(BasicKhepTest, SendFailureAndMissingTurret)
{
    mLink.FailSends(5);
    EXPECT_EQ(1, mImpl.ReadEncoders(mLeft, mRight));
    EXPECT_EQ(1, mLink.SynchronizeCalls());
    mLink.FailSends(0);

    // Without the turret nothing is sent.
    mMask = BASIC_MASK;
    // The mask is checked before the link is used: 10 means the turret isn't enabled, not that the
    // exchange failed.
    EXPECT_EQ(10, mImpl.ReadVisionSensors(mData));
    EXPECT_TRUE(Sent().empty());

    // A link that is not connected fails the send.
    mLink.SetConnected(false);
    wxString reply;
    EXPECT_EQ(1, mImpl.ExecCommand("E\n", reply));
    // Without any link, both the command and Connect() must return 1 rather than use a null
    // pointer.
    BasicKhep unlinked(&mMask);
    EXPECT_EQ(1, unlinked.ExecCommand("E\n", reply));
    EXPECT_EQ(1, unlinked.Connect());
}

// Experiments enable the turret or the floor sensor after the connection:
// its set-up command goes out before the first reading, once per connection.
TEST_F(BasicKhepTest, ATurretEnabledAfterConnectingIsSetUpBeforeItsFirstReading)
{
    const std::string vision = "t,2,t,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\r\n";
    // A plain function pointer is enough, as the lambdas in the table capture nothing. It lets one
    // sequence serve both the turret and the floor sensor.
    typedef signed char (*Read)(BasicKhep&, unsigned char*);
    struct Case
    {
        const char* name;
        unsigned int group;
        Read read;
        std::string setUpReply;
        std::string readReply;
        // The set-up command, then the read command twice, as seen after the failed attempt has
        // been cleared. The set-up appears once although there are two reads.
        Lines sent;
    };
    const Case cases[] = {
        {"vision turret", SENSOR_VISION, [](BasicKhep& k, unsigned char* d) { return k.ReadVisionSensors(d); },
         "t,2,u\r\n", vision, {"T,2,U,1\n", "T,2,T\n", "T,2,T\n"}},
        {"floor sensor", SENSOR_FLOOR, [](BasicKhep& k, unsigned char* d) { return k.ReadFloorSensor(d); }, "w\r\n",
         "i,400\r\n", {"W,19,48\n", "I,3\n", "I,3\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedLink link;
        unsigned int mask = BASIC_MASK;
        BasicKhep impl(&mask);
        impl.SetCommLink(&link);
        link.ReplyLine("a\r\n");
        ASSERT_EQ(0, impl.Connect());
        link.ClearSent();
        // Changes the mask behind the implementation's back, as nothing but the shared pointer
        // tells it that the sensor is now wanted.
        mask |= c.group;

        // A failed set-up returns its code, reads nothing and is tried again next time.
        link.ReplyLine("x\r\n");
        EXPECT_EQ(3, c.read(impl, mData));
        std::vector<wxString> sent = link.SentStrings();
        EXPECT_EQ(Lines{c.sent[0]}, Lines(sent.begin(), sent.end()));
        link.ClearSent();

        link.ReplyLine(c.setUpReply).ReplyLine(c.readReply).ReplyLine(c.readReply);
        EXPECT_EQ(0, c.read(impl, mData));
        EXPECT_EQ(0, c.read(impl, mData));
        sent = link.SentStrings();
        EXPECT_EQ(c.sent, Lines(sent.begin(), sent.end()));

        // A new connection sets up again only what is enabled.
        link.Disconnect();
        link.ClearSent();
        // Connect() takes the first two replies and the read the third. The set-up must be sent
        // again after reconnecting, but only by Connect(): a second one before the read would take
        // the read's reply.
        link.ReplyLine("a\r\n").ReplyLine(c.setUpReply).ReplyLine(c.readReply);
        ASSERT_EQ(0, impl.Connect());
        EXPECT_EQ(0, c.read(impl, mData));
        sent = link.SentStrings();
        EXPECT_EQ((Lines{"A,3800,800,100\n", c.sent[0], c.sent[1]}), Lines(sent.begin(), sent.end()));
    }
}

TEST_F(BasicKhepTest, ConfigureChoosesTurretAndFloorSensorOrAmbientLight)
{
    struct Case
    {
        int turret, floor;
        unsigned int expected;
    };
    // A floor sensor excludes ambient light: answering yes clears the ambient bit, answering no
    // leaves it set. The turret's answer only affects the vision bit.
    const Case cases[] = {
        {wxYES, wxYES, SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_VISION | SENSOR_FLOOR},
        {wxNO, wxNO, SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_AMBIENT},
        {wxYES, wxNO, SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_AMBIENT | SENSOR_VISION},
    };
    for (const Case& c : cases)
    {
        ScriptedPrompt prompt;
        prompt.Answer(ScriptedPrompt::MESSAGE, c.turret).Answer(ScriptedPrompt::MESSAGE, c.floor);
        // Starts with the floor bit set and the vision bit clear, so a "no" has to remove a flag
        // and a "yes" has to add one.
        mMask = SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_AMBIENT | SENSOR_FLOOR;
        mImpl.Configure();
        EXPECT_EQ(c.expected, mMask);
        const std::vector<wxString> asked = prompt.Asked();
        ASSERT_EQ(2u, asked.size());
        EXPECT_EQ("message: Configure Basic Khepera: Is the K213 turret available?", asked[0]);
        EXPECT_EQ("message: Configure Basic Khepera: Is the floor sensor available?", asked[1]);
    }
}

TEST_F(BasicKhepTest, SavedAsAnElementWithoutAttributes)
{
    std::string text = SaveToText(mImpl);
    EXPECT_NE(std::string::npos, text.find("<khepimpl-basic>")) << text;
    // No equals sign anywhere in the text means that no attribute was written.
    EXPECT_EQ(std::string::npos, text.find("=")) << text;
    EXPECT_TRUE(LoadFromText(text, mImpl));
    // The lookup needs the exact tag name: a different case or the bare base name gives
    // KHEPERA_UNDEFINED.
    EXPECT_EQ(KHEPERA_BASIC, KheperaImpl::GetKheperaTypeByXMLTagName("khepimpl-basic"));
    EXPECT_EQ(KHEPERA_TERVIX, KheperaImpl::GetKheperaTypeByXMLTagName("khepimpl-tervix"));
    EXPECT_EQ(KHEPERA_UNDEFINED, KheperaImpl::GetKheperaTypeByXMLTagName("khepimpl"));
    EXPECT_EQ(KHEPERA_UNDEFINED, KheperaImpl::GetKheperaTypeByXMLTagName("Khepimpl-basic"));
}
