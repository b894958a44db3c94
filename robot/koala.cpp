/*
 * Runs a sixteen-sensor wheeled robot by text commands over a communication link. Commands go out
 * through ExecCommand, and replies are parsed into the speed and sensor members, which Log and
 * PaintSensorData read later without touching the link. ManualControl and Disconnect both steer
 * through the float SetMotors, which converts to wheel values for the signed char overload.
 * Connect has to succeed before the encoder and sensor reads, which return 1 while the link is not
 * connected.
 */
#include "robot/koala.h"

#include <cmath>
#include <cstring>

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include "comm/commlink.h"
#include "robot/khepera/kteamcommand.h"
#include "robot/khepera/replyparser.h"
#include "robot/motorvalue.h"
#include "robot/sensorpaint.h"
#include "utils/logger.h"
#include "utils/statusline.h"
#include "utils/xml/xmlelement.h"

const wxString Koala::ItemDesc = "Koala";

Koala::Koala() : mSpeedLeft(0), mSpeedRight(0)
{
    std::memset(mDistanceData, 0, sizeof mDistanceData);
    std::memset(mAmbientData, 0, sizeof mAmbientData);
}

Koala::~Koala() = default;

void Koala::Log(Logger* logger)
{
    // The column order must match the text in LogLegenda. The casts turn the stored values into
    // the int that %d expects.
    wxString line = wxString::Format("%d %d", (int)mSpeedLeft.load(), (int)mSpeedRight.load());
    for (int i = 0; i < NUM_SENSORS; ++i)
        line += wxString::Format(" %d", (int)mDistanceData[i]);
    logger->WriteString(line + "\n");
}

void Koala::LogLegenda(Logger* logger)
{
    logger->WriteString("speed_left speed_right distance[0..15]\n");
}

void Koala::Initialize()
{
    std::memset(mDistanceData, 0, sizeof mDistanceData);
    std::memset(mAmbientData, 0, sizeof mAmbientData);
    mSpeedLeft = 0;
    mSpeedRight = 0;
}

bool Koala::LinkConnected() const
{
    return mCommLink && mCommLink->GetConnected();
}

signed char Koala::ExecCommand(const wxString& command, wxString& reply)
{
    return KTeamCommand::Exec(mCommLink, command, reply);
}

signed char Koala::Connect()
{
    if (!mCommLink)
    {
        StatusLineErr("Koala - No communication link is set.", 1);
        return 1;
    }
    if (mCommLink->GetConnected())
        return 0;
    StatusLine("Connecting to " + GetDesc() + "...");
    signed char result = mCommLink->Connect();
    if (result != 0)
        return result;
    // Input left over from before the connection could otherwise be taken as the reply to the
    // first command.
    mCommLink->Synchronize();
    StatusLine("Connection established.");
    SetChanged();
    return 0;
}

signed char Koala::Disconnect()
{
    if (!LinkConnected())
        return 0;
    // The wheels are stopped while the link is still up. The array needs three entries because
    // speeds[2] is the scale, and it cannot be const because the values used are written back. The
    // result is ignored, so a failed stop does not prevent the disconnect.
    float zeros[3] = {0.0f, 0.0f, 0.0f};
    SetMotors(zeros);
    return Robot::Disconnect();
}

signed char Koala::SetLED(unsigned char num, bool enable)
{
    wxString reply;
    signed char result = ExecCommand(wxString::Format("L,%d,%d\n", (int)num, enable ? 1 : 0), reply);
    if (result == 0)
        SetChanged();
    return result;
}

signed char Koala::ReadSensors()
{
    signed char result;
    // The assignment sits behind the mask test, so a disabled group costs no exchange and an unset
    // result is not read. A failure in a later group leaves the readings of the earlier ones
    // stored.
    if (GetSensorEnabled(SENSOR_SPEED) && (result = ReadEncoders()) != 0)
        return result;
    if (GetSensorEnabled(SENSOR_DISTANCE) && (result = ReadDistanceSensors()) != 0)
        return result;
    if (GetSensorEnabled(SENSOR_AMBIENT) && (result = ReadAmbientLightSensors()) != 0)
        return result;
    return 0;
}

signed char Koala::ReadEncoders()
{
    if (!LinkConnected())
        return 1;
    wxString reply;
    signed char result = ExecCommand("E\n", reply);
    if (result != 0)
        return result;
    int left, right;
    // The speeds are assigned after the parse has succeeded, so a malformed reply leaves the
    // previous ones in place.
    if (!ReplyParser::ReadPair(ReplyParser::ToAscii(reply), 'e', left, right))
    {
        StatusLine("Koala - Couldn't parse motor speeds!");
        StatusLine("Koala - Received \"" + reply + "\"");
        return ERR_PARSE;
    }
    mSpeedLeft = ReplyParser::ToSignedByte(left);
    mSpeedRight = ReplyParser::ToSignedByte(right);
    SetChanged();
    return 0;
}

signed char Koala::ReadValueList(const wxString& command, unsigned char* data, const char* what)
{
    if (!LinkConnected())
        return 1;
    wxString reply;
    signed char result = ExecCommand(command, reply);
    if (result != 0)
        return result;
    // The lambda stores values while the list is being parsed, each narrowed from ten bits to fit
    // a byte. With a reply of 12 values, the four entries not delivered keep their previous
    // readings and the method returns 4.
    int count = ReplyParser::ReadList(ReplyParser::ToAscii(reply), 1, NUM_SENSORS,
                                      [data](int i, int v) { data[i] = ReplyParser::TenBitToByte(v); });
    // The values read stay stored either way.
    SetChanged();
    if (count != NUM_SENSORS)
    {
        // A short reply leaves sensors without a reading: that is a failure,
        // not a cycle the experiment may score.
        StatusLine(wxString::Format("Koala - Expected %d %s values, got %d!", (int)NUM_SENSORS, what, count));
        return ERR_PARSE;
    }
    return 0;
}

signed char Koala::ReadDistanceSensors()
{
    return ReadValueList("N\n", mDistanceData, "distance");
}

signed char Koala::ReadAmbientLightSensors()
{
    return ReadValueList("O\n", mAmbientData, "ambient light");
}

signed char Koala::SetMotors(float* speeds)
{
    signed char left, right;
    KTeamCommand::WheelCommands(speeds, left, right);
    return SetMotors(left, right);
}

signed char Koala::SetMotors(signed char speedL, signed char speedR)
{
    wxString reply;
    signed char result = ExecCommand(wxString::Format("D,%d,%d\n", (int)speedL, (int)speedR), reply);
    if (result == 0)
        SetChanged();
    return result;
}

signed char Koala::ManualControl(int*, float* jsAxes)
{
    // Axes: 1 pitch, 2 yaw, 3 throttle.
    float left = ClampUnit(jsAxes[2] - jsAxes[1]);
    float right = ClampUnit(-jsAxes[2] - jsAxes[1]);
    float scale = ClampUnit(jsAxes[3]);
    // asin needs an argument within [-1, 1], hence the clamps above: pitch -1 with yaw 1 would
    // give 2 on the left. The curve is flatter around the centre, so small deflections steer
    // finely: 0.5 becomes 2 * 0.5236 / 3.14 = 0.33, while 1 becomes about 1.
    float speeds[3] = {2.0f * std::asin(left) / 3.14f, 2.0f * std::asin(right) / 3.14f, scale};
    signed char result = SetMotors(speeds);
    if (result != 0)
        StatusLineErr("Couldn't set motor speeds!", result);
    return result;
}

unsigned char Koala::GetNumDistance()
{
    return NUM_SENSORS;
}

void Koala::Load(XMLElement* element, XMLLoader* loader)
{
    Robot::Load(element, loader);
}

XMLElement* Koala::SaveSelf()
{
    XMLElement* element = Robot::SaveSelf();
    element->SetName(GetStaticXMLType());
    return element;
}

wxString Koala::GetXMLName()
{
    return GetShortXMLName();
}

wxString Koala::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString Koala::GetDesc() const
{
    return ItemDesc;
}

void Koala::PaintSensorData(wxDC& dc, wxPoint& position, wxSize&)
{
    int x = position.x;
    int y = position.y;
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawText("Ambient light", x, y);
    PaintGreySquares(dc, mAmbientData, NUM_SENSORS, x, y + 20, 15, 30);
    y += 60;
    dc.DrawText("Distance", x, y);
    dc.SetBrush(*wxBLACK_BRUSH);
    for (int i = 0; i < NUM_SENSORS; ++i)
    {
        // A higher reading draws a shorter bar: 255 gives 0 pixels, 105 gives 30 and 0 gives 51.
        // Subtracting the height from y + 20 + 51 keeps the lower edges on one line.
        int height = (255 - mDistanceData[i]) / 5;
        dc.DrawRectangle(x + i * 12, y + 20 + 51 - height, 10, height);
    }
    y += 80;
    PaintGauges(dc, "Motor speeds", mSpeedLeft, mSpeedRight, x, y);
}
