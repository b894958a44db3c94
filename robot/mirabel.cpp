/*
 * Controls a robot that reports an altitude and takes three motor values and one-byte commands,
 * using binary exchanges. ReadSensors, SetMotors and ExecCommand follow one pattern: fill the
 * shared buffer, call Exchange, then compare the echoed code. The reply lands in the same buffer
 * as the request, so a caller must not rely on its request bytes afterwards, and two exchanges
 * must not overlap. ManualControl sends the motor values first and then at most one button
 * command.
 */
#include "robot/mirabel.h"

#include <cstring>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include "comm/commlink.h"
#include "robot/motorvalue.h"
#include "utils/logger.h"
#include "utils/statusline.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

const wxString Mirabel::ItemDesc = "Mirabel";

namespace
{
const unsigned char REQ_SENSORS = 0x10;
const unsigned char REQ_MOTORS = 0x91;
const unsigned char NUM_MOTORS = 3;
}

Mirabel::Mirabel() : mAltitude(0), mHover(false) {}

Mirabel::~Mirabel() = default;

void Mirabel::Log(Logger* logger)
{
    logger->WriteString(wxString::Format("%d\n", (int)mAltitude.load()));
}

void Mirabel::Initialize()
{
    std::memset(Buffer(), 0, BUFFER_SIZE);
}

unsigned char* Mirabel::Buffer()
{
    // The buffer is created on first use, zeroed by the trailing (), and then kept, so a pointer
    // taken before Exchange is still valid after it.
    if (!mBuffer)
        mBuffer.reset(new unsigned char[BUFFER_SIZE]());
    return mBuffer.get();
}

signed char Mirabel::SetLED(unsigned char, bool)
{
    return 0;
}

signed char Mirabel::Exchange(unsigned short length, unsigned short replyLength, const char* what)
{
    if (!mCommLink)
    {
        StatusLineErr(wxString("Mirabel - No communication link for ") + what + ".", 1);
        return 1;
    }
    signed char result = mCommLink->SendBuffer(Buffer(), length);
    if (result != 0)
    {
        StatusLineErr(wxString("Mirabel - Couldn't send ") + what + ".", result);
        return result;
    }
    result = mCommLink->ReceiveBuffer(Buffer(), replyLength);
    if (result != 0)
    {
        // Receive failures are moved up by 3 to set them apart from send failures: a link code of
        // 2 becomes 5. The sum is formed in an int and capped, because 126 + 3 = 129 does not fit
        // a signed char.
        int code = result + 3;
        if (code > 127)
            code = 127;
        StatusLineErr(wxString("Mirabel - No reply to ") + what + ".", (signed char)code);
        return (signed char)code;
    }
    return 0;
}

signed char Mirabel::ReadSensors()
{
    unsigned char* buffer = Buffer();
    buffer[0] = REQ_SENSORS;
    signed char result = Exchange(1, 2, "the sensor request");
    if (result != 0)
        return result;
    // The altitude comes first and the echoed code second, unlike the other replies, which start
    // with the code. The altitude is stored after this check, so a wrong reply leaves the previous
    // one.
    if (buffer[1] != REQ_SENSORS)
    {
        StatusLineErr("Mirabel - Wrong reply to the sensor request.", ERR_REPLY);
        return ERR_REPLY;
    }
    mAltitude = buffer[0];
    SetChanged();
    return 0;
}

signed char Mirabel::SetMotors(float* speeds)
{
    unsigned char* buffer = Buffer();
    buffer[0] = REQ_MOTORS;
    buffer[1] = NUM_MOTORS;
    for (int i = 0; i < NUM_MOTORS; ++i)
    {
        // The clamped value goes back into the caller's array, which must hold three entries.
        speeds[i] = ClampUnit(speeds[i]);
        // The cast keeps the bit pattern of a negative value: -100 would travel as 156.
        buffer[2 + i] = (unsigned char)UnitToSignedByte(speeds[i]);
    }
    signed char result = Exchange(2 + NUM_MOTORS, 1, "the motor command");
    if (result != 0)
        return result;
    if (buffer[0] != REQ_MOTORS)
    {
        StatusLineErr("Mirabel - Wrong reply to the motor command.", ERR_REPLY);
        return ERR_REPLY;
    }
    return 0;
}

signed char Mirabel::ExecCommand(unsigned char cmd)
{
    unsigned char* buffer = Buffer();
    buffer[0] = cmd;
    signed char result = Exchange(1, 1, "the command");
    if (result != 0)
        return result;
    if (buffer[0] != cmd)
    {
        StatusLineErr(wxString::Format("Mirabel - Command 0x%02X was not echoed.", cmd), ERR_REPLY);
        return ERR_REPLY;
    }
    return 0;
}

signed char Mirabel::ManualControl(int* jsButtons, float* jsAxes)
{
    // Pitch, yaw and throttle of the joystick (roll is not used).
    float motors[NUM_MOTORS] = {ClampUnit(jsAxes[1]), ClampUnit(jsAxes[2]), ClampUnit(jsAxes[3])};
    signed char result = SetMotors(motors);
    if (result != 0)
        StatusLineErr("Couldn't set motor speeds!", result);

    // The first entry is compared with button codes, not used as a pressed flag. When it matches,
    // the command's result replaces the motor result, which has already been reported.
    switch (jsButtons[0])
    {
    case BUTTON_UP:
        result = ExecCommand(CMD_UP);
        break;
    case BUTTON_DOWN:
        result = ExecCommand(CMD_DOWN);
        break;
    case BUTTON_STOP:
        result = ExecCommand(CMD_STOP);
        break;
    case BUTTON_HOVER:
        if (mHover)
        {
            result = ExecCommand(CMD_HOVER_OFF);
            StatusLine("Disabled hovering.");
        }
        else
        {
            result = ExecCommand(CMD_HOVER_ON);
            StatusLine("Enabled hovering.");
        }
        // The flag mirrors the user's switch, whatever the board answered.
        mHover = !mHover;
        break;
    default:
        break;
    }
    return result;
}

void Mirabel::Configure() {}

void Mirabel::LogLegenda(Logger* logger)
{
    logger->WriteString("altitude\n");
}

void Mirabel::Load(XMLElement* element, XMLLoader* loader)
{
    Robot::Load(element, loader);
    if (!element)
        return;
    // The loaded flag decides what the first hover press sends: with hover set, that is
    // CMD_HOVER_OFF.
    if (!element->ReadBool("hover", mHover))
        XMLElement::ReportMissing(element, "hover");
}

XMLElement* Mirabel::SaveSelf()
{
    XMLElement* element = Robot::SaveSelf();
    element->SetName(GetStaticXMLType());
    element->AddAttribute(new XMLAttribute("hover", (int)mHover));
    return element;
}

wxString Mirabel::GetXMLName()
{
    return GetShortXMLName();
}

wxString Mirabel::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString Mirabel::GetDesc() const
{
    return ItemDesc;
}

void Mirabel::PaintSensorData(wxDC& dc, wxPoint& position, wxSize&)
{
    dc.DrawText("Altitude", position.x, position.y);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    // One pixel stands for one altitude unit: 120 draws a bar 120 pixels wide.
    dc.DrawRectangle(position.x, position.y + 20, (int)mAltitude.load(), 5);
}
