/*
 * Gives concrete robots their common behaviour: connecting and stopping over a borrowed link, the
 * sensor mask, the battery timer, the settings element and the frame of the panel. AttemptConnect
 * repeats the virtual Connect until it succeeds or the user declines, then restarts the timer;
 * ChangeBatteries runs Disconnect, a prompt and AttemptConnect in that order. The link may be
 * null, so each method here that uses it tests it first.
 */
#include "robot/robot.h"

#include <wx/dc.h>
#include <wx/font.h>

#include "comm/commlink.h"
#include "utils/logger.h"
#include "utils/prompt.h"
#include "utils/statusline.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

namespace
{
// Disconnect stops the motors with a zero vector; it is longer than any
// robot's motor vector so that no robot reads past it.
const int ZERO_MOTOR_ENTRIES = 8;
}

Robot::Robot()
    : mCommLink(nullptr), mBatteryStart(time(nullptr)), mBatteryLifeTime(0), mSensorMask(0xFFFFFFFFu), mID(0)
{
}

Robot::~Robot() = default;

void Robot::StartLog(Logger* logger)
{
    logger->WriteString("%ROBOT - " + GetDesc() + "\n");
    LogLegenda(logger);
}

void Robot::EndLog(Logger*) {}

void Robot::Initialize() {}

signed char Robot::Connect()
{
    StatusLine("Connecting to " + GetDesc() + "...");
    if (!mCommLink)
    {
        StatusLineErr(GetDesc() + " - No communication link is set.", 1);
        return 1;
    }
    signed char result = mCommLink->Connect();
    if (result != 0)
        return result;
    StatusLine("Connection established.");
    SetChanged();
    return 0;
}

signed char Robot::Disconnect()
{
    if (!mCommLink)
        return 1;
    if (mCommLink->GetConnected())
    {
        // The result of the stop command is ignored, so the link is closed even when the motors
        // could not be reached. The array is local and writable because SetMotors may overwrite
        // its entries.
        float zeros[ZERO_MOTOR_ENTRIES] = {};
        SetMotors(zeros);
    }
    return mCommLink->Disconnect();
}

bool Robot::IsLinkConnected() const
{
    return mCommLink && mCommLink->GetConnected();
}

signed char Robot::ResetPos()
{
    return 0;
}

signed char Robot::ManualControl(int*, float*)
{
    return 0;
}

bool Robot::BatteriesOK()
{
    if (mBatteryLifeTime == 0)
        return true;
    // The limit itself still counts as good: with 600 seconds allowed, 600 elapsed passes and 601
    // fails.
    return time(nullptr) - mBatteryStart <= mBatteryLifeTime;
}

void Robot::Configure() {}

void Robot::Load(XMLElement* element, XMLLoader*)
{
    if (!element)
        return;
    // Saved as a signed decimal; the bits are what counts.
    int mask = (int)mSensorMask;
    if (element->ReadInt("sensormask", mask))
        mSensorMask = (unsigned int)mask;
    else
        XMLElement::ReportMissing(element, "sensormask");
}

void Robot::SaveChilds(XMLSaver*) {}

void Robot::SetParentName(const wxString&) {}

XMLElement* Robot::SaveSelf()
{
    XMLElement* element = new XMLElement(GetStaticXMLType());
    // The whole 32-bit mask as a signed decimal: all bits set reads "-1".
    element->AddAttribute(new XMLAttribute("sensormask", (int)mSensorMask));
    return element;
}

wxString Robot::GetXMLName()
{
    return GetShortXMLName();
}

wxString Robot::GetShortXMLName()
{
    return GetStaticXMLType();
}

signed char Robot::AttemptConnect()
{
    signed char result;
    for (;;)
    {
        // The call is virtual, so a robot's own Connect with its start-up commands runs again on
        // each retry.
        result = Connect();
        if (result == 0)
            break;
        // A box nobody can answer (or one cancelled while a run stops) says No.
        if (iMessageBox("Failed to connect to robot. Do you want to re-try?", "Connecting", wxYES_NO) != wxYES)
            break;
    }
    NewBatteries();
    return result;
}

int Robot::BatteryTime()
{
    if (mBatteryLifeTime == 0)
        return -1;
    // A start at 1000 with a limit of 600 gives -100 at time 1700.
    return (int)(mBatteryStart + mBatteryLifeTime - time(nullptr));
}

signed char Robot::ChangeBatteries()
{
    Disconnect();
    iMessageBox("Please change the batteries of the robot and press OK.", "Change batteries", wxOK);
    return AttemptConnect();
}

void Robot::NewBatteries()
{
    SetChanged();
    mBatteryStart = time(nullptr);
}

void Robot::Paint(wxDC& dc, wxPoint& position, wxSize& size)
{
    wxFont font = dc.GetFont();
    // A weight can only be set on a valid font; without one the text is drawn with whatever the
    // context has. Afterwards the weight is set to normal, not to the one found here.
    if (font.IsOk())
    {
        font.SetWeight(wxFONTWEIGHT_BOLD);
        dc.SetFont(font);
    }
    dc.DrawText(GetDesc(), position.x + 10, position.y + 15);
    if (font.IsOk())
    {
        font.SetWeight(wxFONTWEIGHT_NORMAL);
        dc.SetFont(font);
    }
    // An area of 300 by 200 at (0, 0) becomes 280 by 165 at (10, 50).
    position.x += 10;
    position.y += 50;
    size.x -= 20;
    size.y -= 35;
    PaintSensorData(dc, position, size);
}

// Several groups can be switched in one call, and other bits stay as they are: disabling 2 in a
// mask of 7 leaves 5.
void Robot::SetSensorEnabled(unsigned int sensorMask, bool enable)
{
    if (enable)
        mSensorMask |= sensorMask;
    else
        mSensorMask &= ~sensorMask;
}
