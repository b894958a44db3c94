/*
 * Turns commands for a two-wheeled robot into calls on a replaceable protocol object and keeps the
 * last readings for logging, steering and painting. A read checks the link, lets the protocol
 * object fill a stored array or a pair of values, and marks the robot changed on success;
 * ReadSensors chains those reads by the sensor mask. Motor commands from floats, the joystick or
 * Disconnect end in the signed char SetMotors. Protocol calls take the object from Impl(), which
 * first renews its link, while ResetPos writes to the link itself.
 */
#include "robot/khepera.h"

#include <cmath>
#include <cstring>

#include <wx/arrstr.h>
#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include "comm/commlink.h"
#include "robot/khepera/basickhep.h"
#include "robot/khepera/kteamcommand.h"
#include "robot/khepera/tervixkhep.h"
#include "robot/motorvalue.h"
#include "robot/sensorpaint.h"
#include "utils/logger.h"
#include "utils/prompt.h"
#include "utils/randomtools.h"
#include "utils/statusline.h"
#include "utils/xml/xmlelement.h"
#include "utils/xml/xmlloader.h"
#include "utils/xml/xmlsaver.h"

const wxString Khepera::ItemDesc = "Khepera";

namespace
{
const int NUM_BRAITENBERG_SENSORS = 8;
// Weights of the reference controller: left motor row, then right motor row.
const float BRAITENBERG_WEIGHTS[2][NUM_BRAITENBERG_SENSORS] = {
    {4, 4, 6, -24, -15, -8, 6, 3},
    {-8, -15, -24, 6, 4, 4, 3, 6},
};
} // namespace

// The sensor mask is inherited, so it exists before the implementation that receives its address
// and outlives it at destruction.
Khepera::Khepera()
    : mImpl(new BasicKhep(&mSensorMask)), mSpeedLeft(0), mSpeedRight(0), mDPLeft(0), mDPRight(0)
{
    std::memset(mDistanceData, 0, sizeof mDistanceData);
    std::memset(mFloorData, 0, sizeof mFloorData);
    std::memset(mAmbientData, 0, sizeof mAmbientData);
    std::memset(mVisionData, 0, sizeof mVisionData);
    std::memset(mAnalogData, 0, sizeof mAnalogData);
    SetSensorEnabled(SENSOR_VISION | SENSOR_FLOOR | SENSOR_ANALOG | SENSOR_DELTA_POSITION, false);
}

Khepera::~Khepera() = default;

void Khepera::Log(Logger* logger)
{
    logger->WriteString(wxString::Format("%d %d\n", (int)mSpeedLeft.load(), (int)mSpeedRight.load()));
}

void Khepera::LogLegenda(Logger* logger)
{
    logger->WriteString("speed_left speed_right\n");
}

void Khepera::Initialize()
{
    std::memset(mDistanceData, 0, sizeof mDistanceData);
    std::memset(mAmbientData, 0, sizeof mAmbientData);
    std::memset(mVisionData, 0, sizeof mVisionData);
    std::memset(mFloorData, 0, sizeof mFloorData);
    std::memset(mAnalogData, 0, sizeof mAnalogData);
    mSpeedLeft = 0;
    mSpeedRight = 0;
}

// Protocol calls must go through here, since SetImpl can install an object that holds no link yet.
// Counts, descriptions and options are taken from mImpl directly.
KheperaImpl* Khepera::Impl()
{
    // The link the settings gave this robot is the one the implementation
    // talks through, even when it was connected before this implementation
    // was created (a robot loaded or reconfigured while the link stays open).
    mImpl->SetCommLink(mCommLink);
    return mImpl.get();
}

bool Khepera::LinkConnected() const
{
    return mCommLink && mCommLink->GetConnected();
}

signed char Khepera::Connect()
{
    if (!mCommLink)
    {
        StatusLineErr("Khepera - No communication link is set.", 1);
        return 1;
    }
    // Fetched before the connected check, so that a link already open still reaches the
    // implementation although nothing is sent.
    KheperaImpl* impl = Impl();
    if (mCommLink->GetConnected())
        return 0;
    StatusLine("Connecting to " + impl->GetDesc() + "...");
    signed char result = impl->Connect();
    if (result != 0)
    {
        StatusLineErr("Connection failure.", result);
        return result;
    }
    StatusLine("Connection established.");
    SetChanged();
    return 0;
}

signed char Khepera::Disconnect()
{
    if (!LinkConnected())
        return 0;
    // The stop must precede the disconnect, because SetMotors returns 1 once the link is closed.
    // Its result is ignored, so a failed stop doesn't keep the link open. The array is writable
    // because the conversion writes its three entries back.
    float zeros[3] = {0.0f, 0.0f, 0.0f};
    SetMotors(zeros);
    return Robot::Disconnect();
}

signed char Khepera::ResetPos()
{
    // Only a missing link is caught here; for an unconnected one the caller gets whatever code
    // SendBuffer returns.
    if (!mCommLink)
        return 1;
    const unsigned char request[2] = {0xEE, 0xEE};
    return mCommLink->SendBuffer(request, 2);
}

signed char Khepera::SetLED(unsigned char num, bool enable)
{
    return Impl()->SetLED(num, enable);
}

signed char Khepera::SetFlag(unsigned char type, bool enable)
{
    return Impl()->SetFlag(type, enable);
}

signed char Khepera::SetEmbeddedGenome(unsigned char* genomeBuffer, unsigned short genomeBufferSize)
{
    return Impl()->SetEmbeddedGenome(genomeBuffer, genomeBufferSize);
}

signed char Khepera::StartEmbeddedEpoch(unsigned short numCycles, unsigned short cycleTime)
{
    return Impl()->StartEmbeddedEpoch(numCycles, cycleTime);
}

signed char Khepera::AfterRead(signed char result)
{
    if (result == 0)
        SetChanged();
    return result;
}

signed char Khepera::ReadEncoders()
{
    if (!LinkConnected())
        return 1;
    // The implementation fills plain references, which can't bind to the atomics, so copies are
    // passed. They are stored only on success: a failed read keeps the last speeds.
    signed char left = mSpeedLeft, right = mSpeedRight;
    signed char result = Impl()->ReadEncoders(left, right);
    if (result == 0)
    {
        mSpeedLeft = left;
        mSpeedRight = right;
    }
    return AfterRead(result);
}

signed char Khepera::ReadDeltaPosition()
{
    if (!LinkConnected())
        return 1;
    // Starting from the current values means that a failure before the implementation writes them
    // stores the old ones back unchanged.
    signed char left = mDPLeft, right = mDPRight;
    signed char result = Impl()->ReadDeltaPosition(left, right);
    // The change is known once the position reply was parsed, even when
    // resetting the counters afterwards failed.
    mDPLeft = left;
    mDPRight = right;
    return AfterRead(result);
}

signed char Khepera::ReadDistanceSensors()
{
    if (!LinkConnected())
        return 1;
    // The implementation writes straight into the member array. Counts are unsigned char, at most
    // 255, so the 256 entries suffice.
    return AfterRead(Impl()->ReadDistanceSensors(mDistanceData));
}

signed char Khepera::ReadFloorSensor()
{
    if (!LinkConnected())
        return 1;
    return AfterRead(Impl()->ReadFloorSensor(mFloorData));
}

signed char Khepera::ReadAmbientLightSensors()
{
    if (!LinkConnected())
        return 1;
    return AfterRead(Impl()->ReadAmbientLightSensors(mAmbientData));
}

signed char Khepera::ReadVisionSensors()
{
    if (!LinkConnected())
        return 1;
    return AfterRead(Impl()->ReadVisionSensors(mVisionData));
}

signed char Khepera::ReadAnalogSensors()
{
    if (!LinkConnected())
        return 1;
    return AfterRead(Impl()->ReadAnalogSensors(mAnalogData));
}

signed char Khepera::ReadSensors()
{
    struct Group
    {
        unsigned int bit;
        signed char (Khepera::*read)();
    };
    // Row order is read order, and a new sensor group needs a row here to be read. After a failure
    // the groups already read keep their new values and the later ones their previous values.
    static const Group groups[] = {
        {SENSOR_SPEED, &Khepera::ReadEncoders},
        {SENSOR_DISTANCE, &Khepera::ReadDistanceSensors},
        {SENSOR_FLOOR, &Khepera::ReadFloorSensor},
        {SENSOR_AMBIENT, &Khepera::ReadAmbientLightSensors},
        {SENSOR_VISION, &Khepera::ReadVisionSensors},
        {SENSOR_ANALOG, &Khepera::ReadAnalogSensors},
        {SENSOR_DELTA_POSITION, &Khepera::ReadDeltaPosition},
    };
    for (const Group& group : groups)
    {
        if (!GetSensorEnabled(group.bit))
            continue;
        // The pointers name virtual methods, so a derived class's override is the one called.
        signed char result = (this->*group.read)();
        if (result != 0)
            return result;
    }
    return 0;
}

signed char Khepera::SetMotors(float* speeds)
{
    signed char left, right;
    // The conversion comes before the link check in the overload below, so the caller's three
    // entries are rewritten even when the command then returns 1.
    KTeamCommand::WheelCommands(speeds, left, right);
    return SetMotors(left, right);
}

signed char Khepera::SetMotors(signed char speedL, signed char speedR)
{
    if (!LinkConnected())
        return 1;
    // The stored speeds stay as they are: they hold what ReadEncoders reported, not what was
    // commanded.
    return Impl()->SetMotors(speedL, speedR);
}

signed char Khepera::ManualControl(int* jsButtons, float* jsAxes)
{
    // Axes: 1 pitch, 2 yaw, 3 throttle.
    float left = ClampUnit(jsAxes[2] - jsAxes[1]);
    // Pitch -1 with yaw 0 gives 1 on both wheels; yaw 0.5 with pitch 0 gives 0.5 and -0.5, a turn
    // on the spot. The limiting must come before the arc sine, which is defined only from -1 to 1.
    float right = ClampUnit(-jsAxes[2] - jsAxes[1]);
    float scale = ClampUnit(jsAxes[3]);
    // The arc sine softens the response near the centre.
    float speeds[3] = {2.0f * std::asin(left) / 3.14f, 2.0f * std::asin(right) / 3.14f, scale};
    // An input of 0.5 has become about 0.33. Full deflection gives slightly more than 1, because
    // 3.14 is below pi, and the conversion in SetMotors limits it.
    signed char result = SetMotors(speeds);
    if (result != 0)
        StatusLineErr("Couldn't set motor speeds!", result);
    // This step runs even after a failed motor command, and its code is the one returned; the
    // motor failure shows only on the status line.
    return Impl()->ManualControl(jsButtons, jsAxes);
}

void Khepera::CalcBraitenberg(float* motorSpeeds)
{
    float offsets[2];
    // Each wheel draws its own random part on every call. With all readings zero the weighted sum
    // vanishes and the offset alone drives the wheels, at 0.067 and 0.05 plus the random parts
    // over 100.
    offsets[0] = RandomTools::RandFloat(4.0f) + 6.6666665f;
    offsets[1] = RandomTools::RandFloat(4.0f) + 5.0f;
    float motor[2];
    for (int m = 0; m < 2; ++m)
    {
        float sum = 0.0f;
        for (int s = 0; s < NUM_BRAITENBERG_SENSORS; ++s)
            sum += (float)(mDistanceData[s] * 4) * BRAITENBERG_WEIGHTS[m][s];
        // If only sensor 3 reads 200, the left sum is 800 * -24 = -19200, giving (-24 + 6.67) /
        // 100 = -0.173 before the random part; the right wheel gets (6 + 5) / 100 = 0.11.
        motor[m] = (sum / 800.0f + offsets[m]) / 100.0f;
    }
    // Turn on the spot instead of backing away.
    if (motor[0] + motor[1] < 0.0f)
    {
        // With a negative sum, the wheel of larger magnitude must be the one running backwards, so
        // the other takes its magnitude forwards: -0.173 and 0.11 become -0.173 and 0.173. Two
        // equal negative values take the else branch and also end with opposite signs.
        if (std::fabs(motor[0]) > std::fabs(motor[1]))
            motor[1] = std::fabs(motor[0]);
        else
            motor[0] = std::fabs(motor[1]);
    }
    // Only two entries are written; a caller passing the array on to SetMotors must fill the
    // third, the scale, itself.
    motorSpeeds[0] = motor[0];
    motorSpeeds[1] = motor[1];
}

bool Khepera::SetImpl(KheperaType kheperaType)
{
    switch (kheperaType)
    {
    case KHEPERA_BASIC:
        // The reset destroys the previous implementation, so pointers from GetImpl become invalid
        // and its embedded-epoch results are gone. The new one gets the link at the next Impl()
        // call.
        mImpl.reset(new BasicKhep(&mSensorMask));
        return true;
    case KHEPERA_TERVIX:
        mImpl.reset(new TervixKhep(&mSensorMask));
        return true;
    default:
        // Keeping the old object also keeps mImpl non-null, which the counts and the painting rely
        // on.
        return false;
    }
}

void Khepera::Configure()
{
    const wxString caption = "Configure Khepera";
    // Switched off first, so that any answer but yes below leaves it off.
    SetSensorEnabled(SENSOR_DELTA_POSITION, false);
    wxArrayString choices;
    choices.Add("Basic Khepera");
    choices.Add("ktervix or kalnix");
    int index = iGetSingleChoiceIndex("Please select your Khepera of choice:", caption, choices);
    // A cancelled choice selects the basic Khepera.
    if (index != 1)
        index = 0;
    SetImpl(index == 1 ? KHEPERA_TERVIX : KHEPERA_BASIC);
    StatusLine("Selected " + choices[index] + ".");
    if (iMessageBox("Enable delta positions reading?", caption, wxYES_NO) == wxYES)
        SetSensorEnabled(SENSOR_DELTA_POSITION, true);
    // Must follow SetImpl, so that the options go to the newly chosen object.
    mImpl->Configure();
}

void Khepera::Load(XMLElement* element, XMLLoader* loader)
{
    Robot::Load(element, loader);
    if (!element || !loader)
        return;
    const wxString name = loader->GetNextElementName();
    // Only an implementation element belongs to the Khepera; anything else
    // is the next object's and stays in the file.
    if (!name.StartsWith(KheperaImpl::GetStaticXMLType()))
        return;
    KheperaType type = KheperaImpl::GetKheperaTypeByXMLTagName(name);
    // When the type is known, this condition has already replaced the implementation; the load
    // below then fills the new object.
    if (type == KHEPERA_UNDEFINED || !SetImpl(type))
    {
        // The unknown element is taken from the loader and deleted, so that loading can go on with
        // what follows it.
        delete loader->GetNextElement(this, name);
        StatusLine("Khepera - Unknown implementation <" + name + ">, keeping the " + mImpl->GetDesc() + ".");
        return;
    }
    loader->Load(this, mImpl.get());
}

void Khepera::SaveChilds(XMLSaver* saver)
{
    // Written as the child element that Load looks for after the robot's own data.
    saver->SaveObject(mImpl.get());
}

XMLElement* Khepera::SaveSelf()
{
    XMLElement* element = Robot::SaveSelf();
    element->SetName(GetStaticXMLType());
    return element;
}

wxString Khepera::GetXMLName()
{
    return GetShortXMLName();
}

wxString Khepera::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString Khepera::GetDesc() const
{
    return ItemDesc;
}

unsigned char Khepera::GetNumDistance()
{
    // The shared mask hides the count: a disabled group reports 0 even though its array still
    // holds old readings.
    return GetSensorEnabled(SENSOR_DISTANCE) ? mImpl->GetNumDistance() : 0;
}

unsigned char Khepera::GetNumFloorSensors()
{
    return GetSensorEnabled(SENSOR_FLOOR) ? mImpl->GetNumFloorSensors() : 0;
}

unsigned char Khepera::GetNumVision()
{
    return GetSensorEnabled(SENSOR_VISION) ? mImpl->GetNumVision() : 0;
}

unsigned char Khepera::GetNumAnalog()
{
    return GetSensorEnabled(SENSOR_ANALOG) ? mImpl->GetNumAnalog() : 0;
}

void Khepera::PaintValues(wxDC& dc, const wxString& label, const unsigned char* data, int count, int x, int y,
                          bool bars)
{
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawText(label, x, y);
    for (int i = 0; bars && i < count; ++i)
    {
        // A near obstacle (high value) gives a short bar.
        int height = (255 - data[i]) / 5;
        dc.SetBrush(*wxBLACK_BRUSH);
        // Heights run from 0 for a reading of 255 to 51 for 0. Subtracting the height puts the
        // bottom of each bar on the same line, y + 71.
        dc.DrawRectangle(x + i * 12, y + 20 + 51 - height, 10, height);
    }
    if (!bars)
        PaintGreySquares(dc, data, count, x, y + 20, 15, 30);
}

void Khepera::PaintSensorData(wxDC& dc, wxPoint& position, wxSize&)
{
    int x = position.x;
    int y = position.y;
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawText(mImpl->GetDesc(), x, y - 18);

    // Taken from the implementation, not from GetNumDistance(), which would give 0 and an empty
    // ambient row while distance reading is off.
    const int numIR = mImpl->GetNumDistance() < 8 ? mImpl->GetNumDistance() : 8;
    if (GetSensorEnabled(SENSOR_AMBIENT))
    {
        PaintValues(dc, "Ambient light", mAmbientData, numIR, x, y, false);
        y += 60;
    }
    if (GetSensorEnabled(SENSOR_DISTANCE))
    {
        PaintValues(dc, "Distance", mDistanceData, GetNumDistance(), x, y, true);
        // Eight bars at a spacing of 12 take 96 pixels, so the floor bars fit beside them from x +
        // 100, and both share one step down.
        if (GetSensorEnabled(SENSOR_FLOOR))
            PaintValues(dc, "Floor sensor", mFloorData, GetNumFloorSensors(), x + 100, y, true);
        y += 80;
    }
    else if (GetSensorEnabled(SENSOR_FLOOR))
    {
        PaintValues(dc, "Floor sensor", mFloorData, GetNumFloorSensors(), x, y, true);
        y += 80;
    }
    PaintGauges(dc, "Motor speeds", mSpeedLeft, mSpeedRight, x, y);
    if (GetSensorEnabled(SENSOR_DELTA_POSITION))
        PaintGauges(dc, "Delta positions", mDPLeft, mDPRight, x + 120, y);
    y += 90;
    if (GetSensorEnabled(SENSOR_VISION))
    {
        const int pixels = GetNumVision();
        dc.DrawText("Vision", x, y);
        for (int i = 0; i < pixels; ++i)
        {
            dc.SetBrush(wxBrush(wxColour(mVisionData[i], mVisionData[i], mVisionData[i])));
            dc.DrawRectangle(x + i * 8, y + 20, 8, 15);
        }
        // The same bytes as signed values: negative in red, positive in blue.
        dc.DrawText("Optic flow", x, y + 45);
        for (int i = 0; i < pixels; ++i)
        {
            // A byte of 200 becomes -56 and is drawn red with intensity 112.
            int value = (signed char)mVisionData[i];
            int intensity = 2 * (value < 0 ? -value : value);
            // Only -128 gets here, as it doubles to 256; 127 gives 254.
            if (intensity > 255)
                intensity = 255;
            wxColour colour = value < 0 ? wxColour(intensity, 0, 0) : wxColour(0, 0, intensity);
            dc.SetBrush(wxBrush(colour));
            dc.DrawRectangle(x + i * 8, y + 65, 8, 15);
        }
    }
}
