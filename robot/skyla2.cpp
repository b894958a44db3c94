/*
 * Drives the Skyla II over a byte link, either as the real robot or as a simulation that
 * acknowledges commands. Commands go out as packets through mBoard; ReadSensors fetches one
 * fixed-size reply, stores it in the members that the log and the panel show, and feeds the
 * altitude controller. SetMotors may then replace the vertical command with the controller's, so
 * readings should come before motor commands. Repeated failed readings, counted in sFailures, lead
 * to an alert and a request to pause the evolution.
 */
#include "robot/skyla2.h"

#include <cstring>

#include <wx/brush.h>
#include <wx/datetime.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include "comm/commlink.h"
#include "robot/khepera/tervixpacket.h"
#include "robot/motorvalue.h"
#include "robot/sensorpaint.h"
#include "robot/skyla2packet.h"
#include "utils/evolutionpause.h"
#include "utils/ithread.h"
#include "utils/logger.h"
#include "utils/prompt.h"
#include "utils/statusline.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

const wxString Skyla2::ItemDesc = "Skyla II";

// Static, so failed readings of all Skyla2 objects add up in one counter, and a good reading by
// any of them clears it.
std::atomic<int> Skyla2::sFailures{0};

namespace
{
typedef Skyla2Packet S;

// A buffer of 100 bytes would be overrun by a longer announced payload; it
// holds one whole packet here, so that any payload a board announces fits.
const size_t PACKET_BUFFER_SIZE = TervixPacket::MAX_PACKET;
// The board needs a moment after the link opens.
const unsigned long CONNECT_SETTLE_MS = 100;

const char* const CAPTION = "Configure SkylaII";

// Reports a rejected setting together with the value that stays in force; the caller does the
// keeping.
void ReportInvalid(const char* attribute, long value, const char* allowed, long kept)
{
    StatusLine(wxString::Format("Skyla2 - Invalid value %ld for attribute %s (%s), keeping %ld.", value, attribute,
                                allowed, kept));
}

// Reads a 0/1 switch; anything else keeps `value`.
void ReadSwitch(XMLElement* element, const char* name, unsigned char& value)
{
    long number = 0;
    if (!element->ReadLong(name, number))
        XMLElement::ReportMissing(element, name);
    else if (number != 0 && number != 1)
        ReportInvalid(name, number, "0 or 1", value);
    else
        value = (unsigned char)number;
}
} // namespace

// The vision buffer is allocated zeroed and at the larger size, so the number of values can change
// later without a new allocation.
Skyla2::Skyla2()
    : mBoard(PACKET_BUFFER_SIZE, "BTervix - ", nullptr, nullptr),
      mError(0),
      mBatteryLevel(0.0f),
      mLastVBat(0.0f),
      mVisionData(new unsigned char[S::NUM_VISION_LARGE]()),
      mBumperStatus(0),
      mYawGyro(0),
      mAltitudeSensor(0),
      mSpeed(0),
      mMaintainAlt(0),
      mSimulation(0),
      mNumVision(S::NUM_VISION_LARGE)
{
    mBatteryLifeTime = 0;
}

Skyla2::~Skyla2() = default;

void Skyla2::Initialize()
{
    std::memset(mVisionData.get(), 0, S::NUM_VISION_LARGE);
    mBumperStatus = 0;
    mYawGyro = 0;
    mAltitudeSensor = 0;
    mSpeed = 0;
    mAltitude.Reset();
    mError = 0;
    // Zero marks the level as not yet measured, so the next good reading starts the smoothing
    // afresh.
    mBatteryLevel = 0.0f;
}

// An invalid count is ignored without a message and the old one stays. The check also keeps the
// count within the size of mVisionData.
void Skyla2::SetNumVision(unsigned char numVision)
{
    if (S::IsValidNumVision(numVision))
        mNumVision = numVision;
}

// --- packets ---

signed char Skyla2::ReceivePacket()
{
    return mBoard.ReceivePacket(mCommLink);
}

// Takes the next packet and accepts it only with the header of the command just sent and an empty
// payload. A failed receive and a wrong packet both end in ERR_ACKNOWLEDGE, so the link's own code
// is not passed on.
signed char Skyla2::Acknowledge(unsigned char code, const char* missing)
{
    if (ReceivePacket() == 0 && mBoard.HasHeader(code, 0))
        return 0;
    // What is left of a wrong reply must not answer the next request.
    mBoard.WrongHeader(mCommLink, "", ERR_ACKNOWLEDGE);
    StatusLine(missing);
    return ERR_ACKNOWLEDGE;
}

// --- connection ---

signed char Skyla2::Connect()
{
    mError = 0;
    mBatteryLevel = 0.0f;
    if (!mCommLink)
        return 1;
    // Closes a link that may still be open, so that each connection attempt starts from a closed
    // one.
    mCommLink->Disconnect();
    const signed char result = mCommLink->Connect();
    if (result != 0)
        return result;
    iSleep(CONNECT_SETTLE_MS);
    // Their failures are reported by themselves; the connection stands.
    SetExpositionTime(LightingTime);
    SetPowerRange(MotorPower);
    SetChanged();
    return 0;
}

signed char Skyla2::Disconnect()
{
    if (!mCommLink)
        return 1;
    // Calls SendMotors directly, because SetMotors would replace the vertical zero with the
    // controller's value while altitude control is on, and the propeller might not stop. As in the
    // base, a failed stop does not keep the link open.
    if (mCommLink->GetConnected())
        SendMotors(0, 0, 0);
    return mCommLink->Disconnect();
}

signed char Skyla2::SetExpositionTime(float time)
{
    const unsigned char exposure = S::ExposureByte(time);
    const signed char result = mBoard.Send(mCommLink, S::EXPOSURE_TIME, &exposure, 1);
    if (result != 0)
    {
        StatusLine("SkylaII - Couldn't set exposition time.");
        return result;
    }
    // An acknowledgement is awaited only in simulation mode; otherwise a successful send is the
    // whole exchange.
    if (!mSimulation)
        return 0;
    return Acknowledge(S::EXPOSURE_TIME, "SkylaII - Didn't receive acknoledge on set exposition time.");
}

signed char Skyla2::SetPowerRange(float pa)
{
    // The byte for the same range depends on the mode, so a change of mSimulation takes effect
    // here only at the next call, normally the next Connect.
    const unsigned char range = S::PowerRangeByte(pa, mSimulation != 0);
    const signed char result = mBoard.Send(mCommLink, S::POWER_RANGE, &range, 1);
    if (result != 0)
    {
        StatusLineErr("Skyla2 - Couldn't set motor power range.", result);
        return result;
    }
    if (!mSimulation)
        return 0;
    return Acknowledge(S::POWER_RANGE, "SkylaII - Didn't receive acknoledge on set motor power range.");
}

// --- sensors ---

signed char Skyla2::ReadSensors()
{
    signed char result = mBoard.Send(mCommLink, S::SensorRequest(mNumVision), nullptr, 0);
    if (result != 0)
    {
        CountFailure("Skyla2 - Couldn't request sensor data", result);
        return result;
    }
    // The reply is read as a block of known length, not through ReceivePacket. Request, length and
    // parsing all use mNumVision, so the three must agree on one value.
    const size_t size = S::SensorReplySize(mNumVision);
    result = mCommLink->ReceiveBuffer(mBoard.Buffer(), (unsigned short)size);
    // Parsing fills a local structure first, so a reply that cannot be used leaves the previous
    // readings in the members.
    S::Sensors sensors;
    if (result != 0 || !S::ParseSensors(mBoard.Buffer(), size, mNumVision, sensors))
    {
        CountFailure("Skyla2 - Did not receive sensor data", result);
        return result;
    }

    std::memcpy(mVisionData.get(), sensors.pixels, mNumVision);
    mBumperStatus = sensors.bumpers;
    mSpeed = sensors.speed;
    mYawGyro = sensors.yawGyro;
    mAltitudeSensor = sensors.altitude;
    mError = sensors.error;
    mLastVBat = sensors.battery;
    // The first reading counts as full batteries; later ones are smoothed.
    if (mBatteryLevel == 0.0f)
        mBatteryLevel = BatteryLevelFull;
    else
        mBatteryLevel = BatteryMovingAvrgParam * mLastVBat + (1.0f - BatteryMovingAvrgParam) * mBatteryLevel;
    // NextVertical works from what is recorded here, so the controller needs a successful reading
    // to see a new altitude.
    mAltitude.Record(mAltitudeSensor);

    SetChanged();
    // Clearing the counter also arms the alert again for the next run of failures.
    sFailures = 0;
    return 0;
}

void Skyla2::CountFailure(const char* what, signed char code)
{
    // Only the failure that makes it three alerts; later ones stay silent
    // until a reading succeeds.
    if (++sFailures != ALERT_FAILURES)
        return;
    const wxString message = wxString::Format("%s (err %d) - Batteries may need to be changed (", what, (int)code) +
                             wxDateTime::Now().Format("%c") + ").";
    // The converted text is a temporary that lives until the call returns, so AlertAndPause must
    // not keep the pointer.
    AlertAndPause(message.utf8_str());
}

void Skyla2::AlertAndPause(const char* message)
{
    StatusLine(wxString::FromUTF8(message));
    // A test or manual control has nothing to pause and goes on.
    iRequestEvolutionPause();
}

// --- motors ---

signed char Skyla2::SetMotors(float* speeds)
{
    // Needs at least three entries: front, yaw and vertical. They are converted without being
    // changed in place; 0.5 becomes 63, since 63.5 is truncated, and -2 becomes -127.
    return SetMotors(UnitToSignedByte(speeds[0]), UnitToSignedByte(speeds[1]), UnitToSignedByte(speeds[2]));
}

signed char Skyla2::SetMotors(signed char frontProp, signed char yawProp)
{
    return SetMotors(frontProp, yawProp, 0);
}

// The path that the other overloads end in. With altitude control on, the caller's vertical value
// is discarded: the simulation derives one from the last altitude alone, the real robot takes it
// from the controller's recorded readings.
signed char Skyla2::SetMotors(signed char frontProp, signed char yawProp, signed char verticalProp)
{
    // The board takes -127 ... 127.
    if (frontProp == -128)
        frontProp = -127;
    if (yawProp == -128)
        yawProp = -127;
    if (verticalProp == -128)
        verticalProp = -127;
    if (mMaintainAlt)
        verticalProp = mSimulation ? Skyla2Altitude::SimulationVertical(mAltitudeSensor) : mAltitude.NextVertical();
    return SendMotors(frontProp, yawProp, verticalProp);
}

signed char Skyla2::SendMotors(signed char frontProp, signed char yawProp, signed char verticalProp)
{
    // The casts keep the bit pattern, so -1 travels as 255 and -127 as 129.
    const unsigned char values[3] = {(unsigned char)frontProp, (unsigned char)yawProp, (unsigned char)verticalProp};
    const signed char result = mBoard.Send(mCommLink, S::SET_MOTORS, values, 3);
    if (result != 0)
    {
        StatusLineErr("SkylaII - Couldn't send set motor command", result);
        return result;
    }
    if (mSimulation)
    {
        const signed char acknowledged =
            Acknowledge(S::SET_MOTORS, "SkylaII - Didn't receive acknoledge on set motor command.");
        if (acknowledged != 0)
            return acknowledged;
    }
    // Reached only after the acknowledgement in simulation mode, so observers are not told of a
    // command that went unconfirmed.
    SetChanged();
    return 0;
}

signed char Skyla2::RandomMovement(unsigned char)
{
    return 0;
}

signed char Skyla2::ManualControl(int*, float* jsAxes)
{
    // Pitch is negated, so an axis at -1 drives the front propeller at full positive speed. Roll
    // and the buttons have no effect, and the throttle is overridden while altitude control is on.
    float speeds[3] = {ClampUnit(-jsAxes[1]), ClampUnit(jsAxes[2]), ClampUnit(jsAxes[3])};
    const signed char result = SetMotors(speeds);
    if (result != 0)
        StatusLineErr("Couldn't set motor speeds!", result);
    return result;
}

// Sends nothing to the board; it only notifies observers and reports success.
signed char Skyla2::SetLED(unsigned char, bool)
{
    SetChanged();
    return 0;
}

// Bypasses the timer of the base class, so a battery lifetime set there has no effect on this
// answer. For this robot the hint to change batteries comes from CountFailure.
bool Skyla2::BatteriesOK()
{
    return true;
}

// --- embedded network ---

signed char Skyla2::SetEmbeddedGenome(unsigned char* genomeBuffer, unsigned short genomeBufferSize)
{
    return mBoard.SetEmbeddedGenome(mCommLink, genomeBuffer, genomeBufferSize);
}

signed char Skyla2::StartEmbeddedEpoch(unsigned short numCycles, unsigned short cycleTime)
{
    return mBoard.StartEmbeddedEpoch(mCommLink, numCycles, cycleTime, mActualEmbeddedNumCycles, mEmbeddedFitness);
}

// --- options and settings ---

void Skyla2::Configure()
{
    // Yes means the real robot and therefore stores 0; every other answer selects the simulation.
    mSimulation = iMessageBox("Are you connecting to the real SkylaII? Answer *No* for simulation.", CAPTION,
                              wxYES_NO) == wxYES
                      ? 0
                      : 1;
    mMaintainAlt = iMessageBox("Enable automatic altitude control?", CAPTION, wxYES_NO) == wxYES ? 1 : 0;
    wxArrayString counts;
    counts.Add("8");
    counts.Add("50");
    // The current count is preselected. An index other than 0 or 1, as from a cancelled dialog,
    // keeps it.
    const int choice = iGetSingleChoiceIndex("Number of vision (or sensor) values.", CAPTION, counts,
                                             mNumVision == S::NUM_VISION_SMALL ? 0 : 1);
    if (choice == 0)
        mNumVision = S::NUM_VISION_SMALL;
    else if (choice == 1)
        mNumVision = S::NUM_VISION_LARGE;
}

void Skyla2::Load(XMLElement* element, XMLLoader* loader)
{
    // The base accepts a null element, but the reads below would dereference it, hence the check
    // that follows.
    Robot::Load(element, loader);
    if (!element)
        return;
    ReadSwitch(element, "altitude_controller", mMaintainAlt);
    ReadSwitch(element, "simulation", mSimulation);
    // The count is checked as a long before it is narrowed: 306 cast to one byte would be 50 and
    // pass as valid.
    long count = 0;
    if (!element->ReadLong("num_vision", count))
        XMLElement::ReportMissing(element, "num_vision");
    else if (!S::IsValidNumVision(count))
        ReportInvalid("num_vision", count, "8 or 50", mNumVision);
    else
        mNumVision = (unsigned char)count;
}

XMLElement* Skyla2::SaveSelf()
{
    // The base element already holds the sensor mask; it is renamed so that the type can be
    // recognised on loading, and the attribute names must match those Load reads.
    XMLElement* element = Robot::SaveSelf();
    element->SetName(GetStaticXMLType());
    element->AddAttribute(new XMLAttribute("altitude_controller", (int)mMaintainAlt));
    element->AddAttribute(new XMLAttribute("simulation", (int)mSimulation));
    element->AddAttribute(new XMLAttribute("num_vision", (int)mNumVision));
    return element;
}

wxString Skyla2::GetXMLName()
{
    return GetShortXMLName();
}

wxString Skyla2::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString Skyla2::GetDesc() const
{
    return ItemDesc;
}

// --- log and panel ---

void Skyla2::LogLegenda(Logger* logger)
{
    // The legend gives the last index, so 8 values are announced as vision[0..7]. A count changed
    // after StartLog no longer matches the legend already written.
    logger->WriteString(wxString::Format("bumper anemo_period anemo_direction forward_speed distance vision[0..%d]\n",
                                         (int)mNumVision - 1));
}

void Skyla2::Log(Logger* logger)
{
    wxString line = wxString::Format("%d %d %d ", (int)mBumperStatus, (int)mSpeed, (int)mAltitudeSensor);
    for (unsigned char i = 0; i < mNumVision; ++i)
        line << wxString::Format("%d ", (int)mVisionData[i]);
    line << "\n";
    logger->WriteString(line);
}

// Draws from top to bottom, with y moving down past each row. The bars share one zero mark 130
// pixels right of the text and use one pixel per unit.
void Skyla2::PaintSensorData(wxDC& dc, wxPoint& position, wxSize&)
{
    const int x = position.x;
    int y = position.y;
    dc.DrawText(wxString::Format("Vision (exposition time = %.1f [ms] / mean value = %d)", (double)LightingTime,
                                 MeanValue(mVisionData.get(), mNumVision)),
                x, y);
    y += 20;
    // Without an outline the squares touch and show only their grey level; 50 values take 750
    // pixels. The black pen is set again below because the zero mark needs it.
    dc.SetPen(*wxTRANSPARENT_PEN);
    PaintGreySquares(dc, mVisionData.get(), mNumVision, x, y, 15, 30);
    y += 45;

    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    // The speed is signed: its bar runs left or right of the zero mark.
    const int zero = x + 130;
    dc.DrawText(wxString::Format("Speed(%d)", (int)mSpeed), x, y);
    dc.DrawText("0", zero - 3, y + 12);
    dc.DrawLine(zero, y, zero, y + 12);
    // A negative speed moves the left edge instead of giving a negative width: -40 draws from zero
    // - 40, 40 pixels wide.
    if (mSpeed >= 0)
        dc.DrawRectangle(zero, y + 2, (int)mSpeed, 8);
    else
        dc.DrawRectangle(zero + mSpeed, y + 2, -(int)mSpeed, 8);
    y += 30;
    dc.DrawText(wxString::Format("Yaw gyro (%d)", (int)mYawGyro), x, y);
    dc.DrawRectangle(zero, y + 2, (int)mYawGyro, 8);
    y += 20;
    dc.DrawText(wxString::Format("Altitude (%d)", (int)mAltitudeSensor), x, y);
    dc.DrawRectangle(zero, y + 2, (int)mAltitudeSensor, 8);
    y += 25;
    dc.DrawText(wxString::Format("Bumpers: %d", (int)mBumperStatus), x, y);
    y += 20;
    dc.DrawText(wxString::Format("Last error: %d", (int)mError), x, y);
    y += 20;

    dc.DrawText(BatteryText(mBatteryLevel, mLastVBat), x, y);
}

// Shows the smoothed level as volts and as a percentage, beside the last raw value. A level of 255
// reads 3.99 V and 128 about 2.00 V. The percentage runs linearly from BatteryLevelLimit to
// BatteryLevelFull and is clamped, since a level can lie outside these two.
wxString Skyla2::BatteryText(float level, float lastVBat)
{
    const float volts = level * 1.33f * 3.0f / 255.0f;
    float percent = (level - BatteryLevelLimit) * 100.0f / (BatteryLevelFull - BatteryLevelLimit);
    if (percent < 0.0f)
        percent = 0.0f;
    if (percent > 100.0f)
        percent = 100.0f;
    return wxString::Format("Battery level: %.2fV (%.0f%%) Raw value: %.1f (%.0f) Motor power: %.0f%%", (double)volts,
                            (double)percent, (double)level, (double)lastVBat, (double)(MotorPower * 100.0f));
}
