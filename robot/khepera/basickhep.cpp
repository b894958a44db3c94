/*
 * Drives the robot with one ASCII command line per operation and turns the reply line into bytes.
 * Operations send their text through ExecCommand and pass a non-zero code straight back; a reply
 * with values then goes through ToAscii and a ReplyParser reader. Connect opens the link given by
 * SetCommLink and forgets which optional parts are set up. SetUpOnce sends the missing set-up
 * commands, either from Connect, for the parts enabled in the shared sensor mask, or just before a
 * vision or floor reading.
 */
#include "robot/khepera/basickhep.h"

#include <wx/defs.h>

#include "comm/commlink.h"
#include "robot/khepera/kteamcommand.h"
#include "robot/khepera/replyparser.h"
#include "robot/robot.h"
#include "utils/prompt.h"
#include "utils/statusline.h"
#include "utils/xml/xmlelement.h"

namespace
{
// Number of proximity and of ambient light values in one reply.
const int NUM_IR_VALUES = 8;
// A vision reply starts with "t,2,t" before its values.
const size_t VISION_REPLY_HEADER = 5;
}

namespace
{
// Used by Connect and by the readings alike, so both routes leave the hardware in the same state.
// The first letter also fixes the expected reply: 't' here, 'w' for the floor command.
const char* const VISION_SETUP = "T,2,U,1\n";
const char* const FLOOR_SETUP = "W,19,48\n";
}

BasicKhep::BasicKhep(unsigned int* sensorMask) : KheperaImpl(sensorMask), mSetUpGroups(SENSOR_VISION | SENSOR_FLOOR)
{
    mType = KHEPERA_BASIC;
}

BasicKhep::~BasicKhep() = default;

void BasicKhep::Load(XMLElement*, XMLLoader*) {}

XMLElement* BasicKhep::SaveSelf()
{
    return KheperaImpl::SaveSelf();
}

signed char BasicKhep::ExecCommand(const wxString& command, wxString& reply)
{
    return KTeamCommand::Exec(mCommLink, command, reply);
}

void BasicKhep::ReportReceived(const wxString& reply)
{
    StatusLine("BasicKhep - Received \"" + reply + "\"");
}

signed char BasicKhep::Connect()
{
    if (!mCommLink)
        return ERR_SEND;
    signed char result = mCommLink->Connect();
    if (result != 0)
        return result;
    // Must precede the first command: Exec takes the next line as the answer, so a leftover line
    // would be matched against the wrong command.
    mCommLink->Synchronize();
    // Cleared before any command is sent, so that after a failure further down the groups not yet
    // set up are still owed.
    mSetUpGroups = 0;

    wxString reply;
    result = ExecCommand("A,3800,800,100\n", reply);
    if (result != 0)
        return result;
    if (SensorEnabled(SENSOR_VISION))
    {
        result = SetUpOnce(SENSOR_VISION, VISION_SETUP);
        if (result != 0)
            return result;
    }
    if (SensorEnabled(SENSOR_FLOOR))
        return SetUpOnce(SENSOR_FLOOR, FLOOR_SETUP);
    return 0;
}

signed char BasicKhep::SetUpOnce(unsigned int group, const wxString& command)
{
    // `group` should be a single bit: with two combined, one finished group would make the other
    // count as finished too.
    if (mSetUpGroups & group)
        return 0;
    wxString reply;
    signed char result = ExecCommand(command, reply);
    // The bit is set only after success, so a failed set-up is tried again at the next reading
    // instead of being taken as done.
    if (result == 0)
        mSetUpGroups |= group;
    return result;
}

// For "e,200,-5" the speeds become 127 and -5, because values beyond a signed byte are limited,
// not wrapped. On any failure both outputs keep their values.
signed char BasicKhep::ReadEncoders(signed char& speedLeft, signed char& speedRight)
{
    wxString reply;
    signed char result = ExecCommand("E\n", reply);
    if (result != 0)
        return result;
    int left, right;
    if (!ReplyParser::ReadPair(ReplyParser::ToAscii(reply), 'e', left, right))
    {
        StatusLine("BasicKhep - Couldn't parse motor speeds!");
        ReportReceived(reply);
        return ERR_PARSE;
    }
    speedLeft = ReplyParser::ToSignedByte(left);
    speedRight = ReplyParser::ToSignedByte(right);
    return 0;
}

// A reply of "h,41,-300" gives 20 and -128: -300 / 2 is -150, which is then limited. Halving comes
// before limiting, so counts from -257 to 255 pass without being cut. When the reply cannot be
// parsed the counters are not reset, so that movement is still in the next reading.
signed char BasicKhep::ReadDeltaPosition(signed char& dPLeft, signed char& dPRight)
{
    wxString reply;
    signed char result = ExecCommand("H\n", reply);
    if (result != 0)
        return result;
    int left, right;
    if (!ReplyParser::ReadPair(ReplyParser::ToAscii(reply), 'h', left, right))
    {
        StatusLine("BasicKhep - Couldn't parse wheel positions!");
        ReportReceived(reply);
        return ERR_PARSE;
    }
    // Integer division truncates toward zero: -3 becomes -1.
    dPLeft = ReplyParser::ToSignedByte(left / 2);
    dPRight = ReplyParser::ToSignedByte(right / 2);
    // Counters back to 0, so that the next reading is again a change.
    return ExecCommand("G,0,0\n", reply);
}

signed char BasicKhep::ReadDistanceSensors(unsigned char* distanceData)
{
    wxString reply;
    signed char result = ExecCommand("N\n", reply);
    if (result != 0)
        return result;
    // Index 1 is the comma after the letter, where ReadList has to start. In "n,12,1023,..." the
    // first entries become 3 and 255. Values are stored while the list is being read, so a reply
    // that is too short has already overwritten the leading entries when ERR_PARSE comes back.
    int count = ReplyParser::ReadList(ReplyParser::ToAscii(reply), 1, NUM_IR_VALUES, [distanceData](int i, int v) {
        distanceData[i] = ReplyParser::TenBitToByte(v);
    });
    if (count != NUM_IR_VALUES)
    {
        StatusLine(wxString::Format("BasicKhep - Expected %d distance values, got only %d!", NUM_IR_VALUES, count));
        return ERR_PARSE;
    }
    return 0;
}

signed char BasicKhep::ReadAmbientLightSensors(unsigned char* ambientData)
{
    wxString reply;
    signed char result = ExecCommand("O\n", reply);
    if (result != 0)
        return result;
    int count = ReplyParser::ReadList(ReplyParser::ToAscii(reply), 1, NUM_IR_VALUES, [ambientData](int i, int v) {
        ambientData[i] = ReplyParser::TenBitToByte(v);
    });
    if (count != NUM_IR_VALUES)
    {
        StatusLine(wxString::Format("BasicKhep - Expected %d ambient light values, got %d!", NUM_IR_VALUES, count));
        return ERR_PARSE;
    }
    return 0;
}

signed char BasicKhep::ReadFloorSensor(unsigned char* floorData)
{
    signed char result = SetUpOnce(SENSOR_FLOOR, FLOOR_SETUP);
    if (result != 0)
        return result;
    wxString reply;
    result = ExecCommand("I,3\n", reply);
    if (result != 0)
    {
        StatusLine("BasicKhep - Error while reading floor sensor value!");
        return result;
    }
    int value;
    if (!ReplyParser::ReadSingle(ReplyParser::ToAscii(reply), 'i', value))
    {
        // Without a number there is no reading: keep the previous value and say so.
        StatusLine("BasicKhep - Couldn't parse floor sensor value!");
        ReportReceived(reply);
        return ERR_PARSE;
    }
    // A reply of "i,512" stores 128.
    floorData[0] = ReplyParser::TenBitToByte(value);
    return 0;
}

signed char BasicKhep::ReadVisionSensors(unsigned char* visionData)
{
    if (!SensorEnabled(SENSOR_VISION))
        return ERR_NO_VISION;
    signed char result = SetUpOnce(SENSOR_VISION, VISION_SETUP);
    if (result != 0)
        return result;
    wxString reply;
    result = ExecCommand("T,2,T\n", reply);
    if (result != 0)
        return result;
    // In "t,2,t,4660,..." the list starts at index 5, the comma after the header, and 4660
    // (0x1234) is stored as 52 (0x34).
    const int expected = GetNumVision();
    // Each value is a 16-bit number of which the pixel is the low byte.
    int count = ReplyParser::ReadList(ReplyParser::ToAscii(reply), VISION_REPLY_HEADER, expected,
                                      [visionData](int i, int v) { visionData[i] = (unsigned char)(v & 0xFF); });
    if (count != expected)
    {
        StatusLine(wxString::Format("BasicKhep - Expected %d vision values, got only %d!", expected, count));
        ReportReceived(reply);
        return ERR_PARSE;
    }
    return 0;
}

signed char BasicKhep::SetMotors(signed char speedL, signed char speedR)
{
    wxString reply;
    return ExecCommand(wxString::Format("D,%d,%d\n", (int)speedL, (int)speedR), reply);
}

signed char BasicKhep::SetLED(unsigned char num, bool enable)
{
    wxString reply;
    return ExecCommand(wxString::Format("L,%d,%d\n", (int)num, enable ? 1 : 0), reply);
}

wxString BasicKhep::GetDesc()
{
    return "Basic Khepera";
}

unsigned char BasicKhep::GetNumFloorSensors()
{
    return 1;
}

unsigned char BasicKhep::GetNumVision()
{
    return NUM_VISION;
}

void BasicKhep::Configure()
{
    const wxString caption = "Configure Basic Khepera";
    // Only the mask changes here; once Connect has run, a part enabled now receives its set-up
    // command from SetUpOnce at its next reading, without reconnecting.
    SetSensorEnabled(SENSOR_VISION, iMessageBox("Is the K213 turret available?", caption, wxYES_NO) == wxYES);
    // The floor sensor and ambient light are never read together.
    bool floor = iMessageBox("Is the floor sensor available?", caption, wxYES_NO) == wxYES;
    SetSensorEnabled(SENSOR_FLOOR, floor);
    SetSensorEnabled(SENSOR_AMBIENT, !floor);
}

wxString BasicKhep::GetShortXMLName()
{
    return GetStaticXMLType();
}
