/*
 * Drives a flyer whose reply to each motor command is a set of camera values. A manual command
 * narrows in steps: ManualControl builds three values in [-1, 1], the float SetMotors turns them
 * into bytes, and the byte SetMotors adds trims, limits, sends and waits for the reply. The trims
 * are read afresh at each command from an object shared with the trim window, so a change there
 * takes effect with the next command.
 */
#include "robot/glidra.h"

#include <cstdio>
#include <cstring>

#include <wx/dc.h>
#include <wx/pen.h>

#include "comm/commlink.h"
#include "robot/glidrapacket.h"
#include "robot/glidratrimdialog.h"
#include "robot/motorvalue.h"
#include "robot/sensorpaint.h"
#include "utils/logger.h"
#include "utils/statusline.h"
#include "utils/xml/xmlelement.h"

const wxString Glidra::ItemDesc = "Glidra";

namespace
{
typedef GlidraPacket G;

const size_t PACKET_BUFFER_SIZE = 700;

int Limit(int value, int min, int max)
{
    return value < min ? min : (value > max ? max : value);
}

// The propeller's byte for an input in [-1, 1]: -1 stops it, 1 is full power.
unsigned char PropellerByte(float value)
{
    // An input of 0 gives (0 + 1) / 2 * 255 = 127.5, cut to 127, so a zero vector means half power
    // and not a stop.
    return (unsigned char)(int)((ClampUnit(value) + 1.0f) / 2.0f * 255.0f);
}
} // namespace

// mTrims must stay declared before mTrimWindowId, because Open is handed it while the members are
// being initialised.
Glidra::Glidra()
    : mBoard(PACKET_BUFFER_SIZE, "Glidra - ", nullptr, nullptr),
      mMotorValue(0),
      mPitchValue(0),
      mDirValue(0),
      mVisionData(new unsigned char[mNumVision]()),
      mOV7Brightness(INITIAL_BRIGHTNESS),
      mOV7Flags(INITIAL_FLAGS),
      mTrims(std::make_shared<GlidraTrims>()),
      mTrimWindowId(GlidraTrimDialog::Open(mTrims))
{
}

Glidra::~Glidra()
{
    GlidraTrimDialog::Close(mTrimWindowId, mTrims.get());
}

void Glidra::Initialize()
{
    std::printf("Glidra - Initialize\n");
    std::fflush(stdout);
    std::memset(mVisionData.get(), 0, mNumVision);
    mMotorValue = 0;
    mPitchValue = 0;
    mDirValue = 0;
}

signed char Glidra::SendCameraSetting(unsigned char code, unsigned char value)
{
    return mBoard.Send(mCommLink, code, &value, 1);
}

signed char Glidra::Connect()
{
    if (!mCommLink)
        return 1;
    signed char result = mCommLink->Connect();
    if (result != 0)
        return result;
    // Both settings come from members, so a brightness or flag changed by joystick is sent again
    // after a reconnect.
    result = SendCameraSetting(G::BRIGHTNESS, mOV7Brightness);
    if (result != 0)
        return result;
    return SendCameraSetting(G::FLAGS, mOV7Flags);
}

signed char Glidra::Disconnect()
{
    if (!mCommLink)
        return 1;
    // Motor byte 0 is the stopped propeller; the servos go to their trims.
    if (mCommLink->GetConnected())
        SetMotors(0, 0, 0);
    // The result of the stop command is dropped, so the link is closed even if the flyer did not
    // answer.
    return mCommLink->Disconnect();
}

signed char Glidra::SetLED(unsigned char, bool)
{
    return 0;
}

signed char Glidra::ReadSensors()
{
    return 0;
}

signed char Glidra::SetMotors(float* speeds)
{
    return SetMotors(UnitToSignedByte(speeds[0]), UnitToSignedByte(speeds[1]), PropellerByte(speeds[2]));
}

signed char Glidra::SetMotors(signed char pitchServo, signed char dirServo, unsigned char motor)
{
    // The sum is formed as an int and limited before the cast, so it cannot wrap: a pitch of 127
    // with a trim of 10 is 137 and becomes 70. The stored values include the trim.
    mPitchValue = (signed char)Limit(pitchServo + mTrims->GetPitch(), mPitchMin, mPitchMax);
    mDirValue = (signed char)Limit(dirServo + mTrims->GetDirection(), mDirMin, mDirMax);
    mMotorValue = motor;

    // The packet order is motor, pitch, direction, unlike the parameters. Negative servo values
    // travel as two's complement: -60 is sent as 196.
    const unsigned char values[3] = {mMotorValue, (unsigned char)mPitchValue, (unsigned char)mDirValue};
    // Send returns 1 for a null link, so the early return below also guards the use of mCommLink
    // after it.
    signed char result = mBoard.Send(mCommLink, G::SET_MOTORS, values, 3);
    if (result != 0)
    {
        StatusLine("Couldn't set motor speeds!");
        return result;
    }
    result = mCommLink->ReceiveBuffer(mBoard.Buffer(), (unsigned short)G::CAMERA_REPLY_SIZE);
    if (result != 0)
    {
        StatusLine("Glidra - Did not receive camera data");
        return result;
    }
    // Reached only after a complete receive, so a failed command leaves the previous camera values
    // in place.
    G::ParseCamera(mBoard.Buffer(), G::CAMERA_REPLY_SIZE, mVisionData.get());
    return 0;
}

signed char Glidra::ManualControl(int* jsButtons, float* jsAxes)
{
    signed char result = 0;
    // The whole mask is compared, so two buttons held together (8 + 16 = 24) match no case and
    // change nothing.
    switch (jsButtons[0])
    {
    case BUTTON_FLAGS:
        mOV7Flags ^= 1;
        StatusLine(wxString::Format("Glidra - Flags set to 0x%X.", (unsigned int)mOV7Flags));
        result = SendCameraSetting(G::FLAGS, mOV7Flags);
        break;
    case BUTTON_BRIGHTER:
        // Without this check the byte would wrap from 255 to 0. The result stays 0 here, so the
        // motors are still driven.
        if (mOV7Brightness == 255)
        {
            StatusLine("Glidra - Brightness is 255, cannot increase.");
            break;
        }
        ++mOV7Brightness;
        StatusLine(wxString::Format("Glidra - Increasing brightness to %d.", (int)mOV7Brightness));
        result = SendCameraSetting(G::BRIGHTNESS, mOV7Brightness);
        break;
    case BUTTON_DARKER:
        if (mOV7Brightness == 0)
        {
            StatusLine("Glidra - Brightness is 0, cannot decrease.");
            break;
        }
        --mOV7Brightness;
        StatusLine(wxString::Format("Glidra -  Decreasing brightness to %d.", (int)mOV7Brightness));
        result = SendCameraSetting(G::BRIGHTNESS, mOV7Brightness);
        break;
    default:
        break;
    }
    // A camera setting that could not be sent ends the call before any motor command.
    if (result != 0)
        return result;

    // Pitch forward is negative on the stick; roll steers.
    float speeds[3] = {ClampUnit(-jsAxes[1]), ClampUnit(jsAxes[0]), ClampUnit(jsAxes[3])};
    // The array is in the order SetMotors expects: pitch, direction, propeller. jsAxes needs at
    // least four entries, as index 3 is read.
    result = SetMotors(speeds);
    if (result != 0)
        StatusLineErr("Couldn't set motor speeds!", result);
    return result;
}

void Glidra::LogLegenda(Logger* logger)
{
    // With 32 values this writes vision[0..31], matching the order of the numbers in Log.
    logger->WriteString(wxString::Format("vision[0..%d]\n", (int)mNumVision - 1));
}

void Glidra::Log(Logger* logger)
{
    wxString line;
    for (unsigned char i = 0; i < mNumVision; ++i)
        line << wxString::Format("%d ", (int)mVisionData[i]);
    line << "\n";
    logger->WriteString(line);
}

void Glidra::Load(XMLElement* element, XMLLoader* loader)
{
    Robot::Load(element, loader);
}

XMLElement* Glidra::SaveSelf()
{
    XMLElement* element = Robot::SaveSelf();
    element->SetName(GetStaticXMLType());
    return element;
}

wxString Glidra::GetXMLName()
{
    return GetShortXMLName();
}

wxString Glidra::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString Glidra::GetDesc() const
{
    return ItemDesc;
}

void Glidra::PaintSensorData(wxDC& dc, wxPoint& position, wxSize&)
{
    const int x = position.x;
    const int y = position.y;
    dc.DrawText(wxString::Format("Vision (mean value = %d)", MeanValue(mVisionData.get(), mNumVision)), x, y);
    // This pen draws no outlines. It stays selected in the dc afterwards.
    dc.SetPen(*wxTRANSPARENT_PEN);
    PaintGreySquares(dc, mVisionData.get(), mNumVision, x, y + 20, 16, 30);
    PaintGauges(dc, "Actuators (including trim): Pitch, Direction", mPitchValue, mDirValue, x, y + 65);
}
