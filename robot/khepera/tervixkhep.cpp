/*
 * Speaks to the extension board in byte packets, each a header with command code and value count
 * followed by the values. ReadFixed serves the readings whose size is known beforehand, steered by
 * FixedRead records; ReadAnalogSensors handles the reply that announces its own size; motors,
 * flags and exposure go through BoardLink::Run with an Exchange record. The readings share the
 * buffer of mBoard, so one has to end before the next begins. mVisionMode ties the camera
 * together: it picks the set-up in Connect, the request and size of a reading, and whether
 * ManualControl acts.
 */
#include "robot/khepera/tervixkhep.h"

#include <wx/defs.h>

#include "comm/commlink.h"
#include "robot/khepera/tervixpacket.h"
#include "robot/robot.h"
#include "utils/prompt.h"
#include "utils/statusline.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

namespace
{
typedef TervixPacket P;

// Request code and number of pixel values of each camera, by KTervixVision.
struct VisionRequest
{
    unsigned char code;
    unsigned char values;
};
// mVisionMode indexes this table directly and is saved as a number, so rows must stay in enum
// order and a new camera belongs at the end. Mode 4, for example, asks for 32 values where mode 1
// asks for 25.
const VisionRequest VISION_REQUESTS[] = {
    {0x00, 0},                  // KTervix_NoVision
    {P::TSL3301_VISION, 25},    // KTervix_TSL3301
    {P::VLQX_VISION, 32},       // KTervix_VLQX
    {P::K213_VISION, 16},       // KTervix_K213
    {P::TSL3301_LAPLACE, 32},   // KTervix_TSL3301_Laplace
};
// Five rows, so Load accepts modes 0 to 4; the limit grows with the table.
const int NUM_VISION_MODES = sizeof VISION_REQUESTS / sizeof VISION_REQUESTS[0];

// Exposure of the TSL3301 behind the EL-20 lens and behind the Marshall lens.
const unsigned char EL20_EXPOSURE = 40;
// In steps of 100 us, as ManualControl reports them: 40 is 4000 us and 4 is 400 us.
const unsigned char MARSHALL_EXPOSURE = 4;

const char* const CAPTION = "Configure ktervix";

void ReportInvalid(const char* attribute, long value, const char* allowed, long kept)
{
    StatusLine(wxString::Format("ktervix - Invalid value %ld for attribute %s (%s), keeping %ld.", value, attribute,
                                allowed, kept));
}
} // namespace

// One request of a fixed-size reply and its three messages.
struct TervixKhep::FixedRead
{
    // Code and length serve twice: the code is sent as the request, and both must match the header
    // of the reply.
    unsigned char code;
    unsigned char length;
    const char* requestFailed;
    const char* receiveFailed;
    const char* wrongHeader; // gets the received command code and length
    signed char headerCode;
};

// Initialised by position, so the texts must stay in the order request, receive, header. The
// header text needs both placeholders, code before count.
const TervixKhep::FixedRead TervixKhep::SPEED_READ = {
    P::SPEED, 2, "ktervix - Couldn't request speed data.", "ktervix - Couldn't receive speed data.",
    "ktervix - Incorrect packet header (0x%2X,%d) on receive speed data.", ERR_HEADER};
const TervixKhep::FixedRead TervixKhep::DELTA_POSITION_READ = {
    P::DELTA_POSITION, 2, "ktervix - Couldn't request delta position data.",
    "ktervix - Couldn't receive delta position data.",
    "ktervix - Incorrect packet header (0x%2X,%d) on receive delta position data.", ERR_HEADER};
const TervixKhep::FixedRead TervixKhep::DISTANCE_READ = {
    P::DISTANCE, 8, "ktervix - Couldn't request distance data.", "ktervix - Couldn't receive distance data.",
    "ktervix - Incorrect packet header (0x%2X,%d) on receive distance data.", ERR_SENSOR_HEADER};
const TervixKhep::FixedRead TervixKhep::FLOOR_READ = {
    P::FLOOR, 1, "ktervix - Couldn't request floor sensor data.", "ktervix - Couldn't receive floor sensor data.",
    "ktervix - Incorrect packet header (0x%2X,%d) on receive floor sensor data.", ERR_SENSOR_HEADER};
const TervixKhep::FixedRead TervixKhep::AMBIENT_READ = {
    P::AMBIENT, 8, "ktervix - Couldn't request ambient data.", "ktervix - Couldn't receive ambient data.",
    "ktervix - Incorrect packet header (0x%2X,%d) on receive ambient light data.", ERR_SENSOR_HEADER};

const BoardLink::Exchange TervixKhep::MOTOR_EXCHANGE = {
    P::SET_MOTORS, true, "ktervix - Couldn't receive acknowledge on set motor speeds.",
    "ktervix - Incorrect packet header (0x%2X,%d) on receive acknowledge for set motor speeds.", ERR_HEADER};
const BoardLink::Exchange TervixKhep::WALL_EXCHANGE = {
    P::VIRTUAL_WALL, false, "ktervix - Couldn't determine the activation of virtual_wall.",
    "ktervix - Incorrect packet header (0x%2X,%d) on determination to the activation of virtual_wall.",
    ERR_WALL_HEADER};
const BoardLink::Exchange TervixKhep::EXPOSURE_EXCHANGE = {P::TSL3301_EXPOSURE, false, "", "", ERR_HEADER};

// No camera is assumed until Load or Configure names one. GetNumAnalog gives INITIAL_NUM_ANALOG
// until an analog reply has been parsed.
TervixKhep::TervixKhep(unsigned int* sensorMask)
    : KheperaImpl(sensorMask),
      mBoard(BUFFER_SIZE, "ktervix - ", "ktervix - ReceivePacket error 1", "Tervix - ReceivePacket error 2"),
      mNumAnalog(INITIAL_NUM_ANALOG),
      mVisionMode(KTervix_NoVision), mTSL3301ExpTime(DEFAULT_EXPOSURE)
{
    mType = KHEPERA_TERVIX;
}

TervixKhep::~TervixKhep() = default;

// --- packets ---

signed char TervixKhep::ReceivePacket()
{
    return mBoard.ReceivePacket(mCommLink);
}

// `out` needs room for read.length bytes and is touched only after header and values have both
// arrived; a failure to send or receive is reported with the text of that step. For DISTANCE_READ
// the exchange is a bare request, a header announcing 8 values, then 8 bytes.
signed char TervixKhep::ReadFixed(const FixedRead& read, unsigned char* out)
{
    signed char result = mBoard.Send(mCommLink, read.code, nullptr, 0);
    if (result != 0)
    {
        StatusLine(read.requestFailed);
        return result;
    }
    // The header is received alone, because waiting for the values of a different or shorter
    // packet could mean waiting for bytes that never come.
    result = mCommLink->ReceiveBuffer(mBoard.Buffer(), P::HEADER_SIZE);
    if (result != 0)
    {
        StatusLine(read.receiveFailed);
        return result;
    }
    if (!mBoard.HasHeader(read.code, read.length))
        return mBoard.WrongHeader(mCommLink, read.wrongHeader ? read.wrongHeader : "", read.headerCode);
    // Placed right behind the header, so that ParseFixed finds one continuous packet in the
    // buffer.
    result = mCommLink->ReceiveBuffer(mBoard.Buffer() + P::HEADER_SIZE, read.length);
    if (result != 0)
    {
        StatusLine(read.receiveFailed);
        return result;
    }
    P::ParseFixed(mBoard.Buffer(), P::HEADER_SIZE + read.length, read.code, read.length, out);
    return 0;
}

// --- connection ---

signed char TervixKhep::Connect()
{
    if (!mCommLink)
        return 1;
    // The order matters: open the link, prove that the board answers, then set up a camera. A
    // non-zero code of the link is passed on unchanged.
    signed char result = mCommLink->Connect();
    if (result != 0)
        return result;

    StatusLine("ktervix - Testing connection.");
    result = mBoard.Send(mCommLink, P::CONNECTION_TEST, nullptr, 0);
    if (result == 0)
        result = ReceivePacket();
    if (result != 0)
        return result;
    // The board has to answer the test with the same code. Any other packet closes the link again,
    // so a wrong answer leaves no connection open.
    if (!mBoard.HasCode(P::CONNECTION_TEST))
    {
        mCommLink->Disconnect();
        return ERR_CONNECTION_TEST;
    }

    if (mVisionMode == KTervix_VLQX)
    {
        StatusLine("ktervix - Setting up VLQX camera.");
        return 0;
    }
    if (mVisionMode == KTervix_TSL3301)
    {
        StatusLine("ktervix - Setting up TLS3301 camera.");
        // Sends the value from Load or Configure. A change made by Configure on an open connection
        // reaches the camera only through the next Connect or ManualControl.
        result = mBoard.Send(mCommLink, P::TSL3301_EXPOSURE, &mTSL3301ExpTime, 1);
        if (result == 0)
            result = ReceivePacket();
        if (result != 0)
            return result;
        if (!mBoard.HasCode(P::TSL3301_EXPOSURE))
        {
            mCommLink->Disconnect();
            return ERR_EXPOSURE_SETUP;
        }
    }
    // The Laplace and K213 modes need no set-up.
    return 0;
}

// --- sensors ---

signed char TervixKhep::ReadSignedPair(const FixedRead& read, signed char& left, signed char& right)
{
    // The bytes are two's complement: 246 is read as -10. A local pair keeps both outputs
    // unchanged when the read fails.
    unsigned char pair[2];
    signed char result = ReadFixed(read, pair);
    if (result != 0)
        return result;
    left = (signed char)pair[0];
    right = (signed char)pair[1];
    return 0;
}

signed char TervixKhep::ReadEncoders(signed char& speedLeft, signed char& speedRight)
{
    return ReadSignedPair(SPEED_READ, speedLeft, speedRight);
}

signed char TervixKhep::ReadDeltaPosition(signed char& dPLeft, signed char& dPRight)
{
    return ReadSignedPair(DELTA_POSITION_READ, dPLeft, dPRight);
}

signed char TervixKhep::ReadDistanceSensors(unsigned char* distanceData)
{
    return ReadFixed(DISTANCE_READ, distanceData);
}

signed char TervixKhep::ReadFloorSensor(unsigned char* floorData)
{
    return ReadFixed(FLOOR_READ, floorData);
}

signed char TervixKhep::ReadAmbientLightSensors(unsigned char* ambientData)
{
    return ReadFixed(AMBIENT_READ, ambientData);
}

signed char TervixKhep::ReadVisionSensors(unsigned char* visionData)
{
    // Row 0 has no request of its own, so this mode has to return before the table is used.
    if (mVisionMode == KTervix_NoVision)
        return ERR_NO_VISION;
    const VisionRequest& request = VISION_REQUESTS[mVisionMode];
    // Built for every call, since code and size follow the current camera. `visionData` therefore
    // needs GetNumVision() entries, for instance 16 with the K213.
    const FixedRead read = {request.code,
                            request.values,
                            "ktervix - Couldn't request vision data.",
                            "ktervix - Couldn't receive vision data.",
                            nullptr,
                            ERR_VISION_HEADER};
    signed char result = ReadFixed(read, visionData);
    // The vision message counts values rather than showing the header.
    if (result == ERR_VISION_HEADER && !mBoard.HasHeader(request.code, request.values))
        StatusLine(
            wxString::Format("ktervix - Got %d, expected %d vision values.", (int)mBoard.Buffer()[1],
                             (int)request.values));
    return result;
}

signed char TervixKhep::ReadAnalogSensors(unsigned char* analogData)
{
    signed char result = mBoard.Send(mCommLink, P::ANALOG, nullptr, 0);
    if (result != 0)
    {
        StatusLine("ktervix - Couldn't request analog data.");
        return result;
    }
    // The reply announces its own count, which may change from one reply to
    // the next: the header says how many values follow.
    result = mCommLink->ReceiveBuffer(mBoard.Buffer(), P::HEADER_SIZE);
    if (result != 0)
    {
        StatusLine("ktervix - Couldn't receive analog data.");
        return result;
    }
    if (!mBoard.HasCode(P::ANALOG))
        return mBoard.WrongHeader(mCommLink, "", ERR_VISION_HEADER);
    const unsigned char count = mBoard.Buffer()[1];
    // With a count of 0 nothing more is awaited, but the packet is still parsed, header only.
    if (count > 0)
    {
        result = mCommLink->ReceiveBuffer(mBoard.Buffer() + P::HEADER_SIZE, count);
        if (result != 0)
        {
            StatusLine("ktervix - Couldn't receive analog data.");
            return result;
        }
    }
    P::ParseAnalog(mBoard.Buffer(), P::HEADER_SIZE + count, analogData, P::MAX_PAYLOAD, mNumAnalog);
    return 0;
}

// --- actuators and flags ---

signed char TervixKhep::SetMotors(signed char speedL, signed char speedR)
{
    // The reverse of ReadSignedPair: a speed of -10 travels as the byte 246, left wheel first.
    const unsigned char speeds[2] = {(unsigned char)speedL, (unsigned char)speedR};
    return mBoard.Run(mCommLink, MOTOR_EXCHANGE, speeds, 2);
}

signed char TervixKhep::SetLED(unsigned char, bool)
{
    return 0;
}

signed char TervixKhep::SetFlag(unsigned char type, bool enable)
{
    // Type 0 is the virtual wall; other types are ignored and count as success.
    if (type != 0)
        return 0;
    const unsigned char on = enable ? 1 : 0;
    return mBoard.Run(mCommLink, WALL_EXCHANGE, &on, 1);
}

signed char TervixKhep::ManualControl(int* jsButtons, float*)
{
    if (mVisionMode != KTervix_TSL3301)
        return 0;
    // The value is compared as a whole: 8 lengthens and 16 shortens the exposure, while 24, both
    // together, does nothing.
    if (jsButtons[0] == 8)
    {
        // One byte of 100 us steps: 255 is the longest exposure it can hold.
        if (mTSL3301ExpTime == 255)
        {
            StatusLine("ktervix - TSL3301 exposition time is 25500 us, cannot increase.");
            return 0;
        }
        // Changed before sending, because Run transmits the field itself: 40 becomes 41, or 4100
        // us.
        ++mTSL3301ExpTime;
        StatusLine(wxString::Format("ktervix - Increasing TSL3301 exposition time to %d us.",
                                    (int)mTSL3301ExpTime * 100));
    }
    else if (jsButtons[0] == 16)
    {
        // Without this test the unsigned byte would wrap from 0 to 255, the longest exposure.
        if (mTSL3301ExpTime == 0)
        {
            StatusLine("ktervix - TSL3301 exposition time is 0, cannot decrease.");
            return 0;
        }
        --mTSL3301ExpTime;
        StatusLine(wxString::Format("ktervix - Decreasing TSL3301 exposition time to %d us.",
                                    (int)mTSL3301ExpTime * 100));
    }
    else
        return 0;
    // Sends the absolute value, not a step, so a later press also makes up for one that did not
    // arrive.
    return mBoard.Run(mCommLink, EXPOSURE_EXCHANGE, &mTSL3301ExpTime, 1);
}

// --- embedded network ---

signed char TervixKhep::SetEmbeddedGenome(unsigned char* genomeBuffer, unsigned short genomeBufferSize)
{
    return mBoard.SetEmbeddedGenome(mCommLink, genomeBuffer, genomeBufferSize);
}

signed char TervixKhep::StartEmbeddedEpoch(unsigned short numCycles, unsigned short cycleTime)
{
    return mBoard.StartEmbeddedEpoch(mCommLink, numCycles, cycleTime, mActualEmbeddedNumCycles, mEmbeddedFitness);
}

// --- description and options ---

wxString TervixKhep::GetDesc()
{
    return "ktervix";
}

unsigned char TervixKhep::GetNumFloorSensors()
{
    return 1;
}

unsigned char TervixKhep::GetNumVision()
{
    // The index relies on Load refusing modes outside the table. Without a camera the count is 0.
    return VISION_REQUESTS[mVisionMode].values;
}

unsigned char TervixKhep::GetNumAnalog()
{
    return mNumAnalog;
}

void TervixKhep::Configure()
{
    // Starts from nothing, so earlier answers do not linger; the ambient bit is cleared as well
    // and no question sets it again. The questions up to the analog one form a chain that stops at
    // the first Yes, hence at most one camera, and analog input is offered only without one.
    SetSensorEnabled(SENSOR_AMBIENT | SENSOR_VISION | SENSOR_FLOOR, false);
    mVisionMode = KTervix_NoVision;
    mTSL3301ExpTime = MARSHALL_EXPOSURE;

    if (iMessageBox("Is the TSL3301 camera available?", CAPTION, wxYES_NO) == wxYES)
    {
        // The filter changes the reading as well: 32 values instead of 25, under another request
        // code.
        mVisionMode = iMessageBox("Use embedded Laplace filter?", CAPTION, wxYES_NO) == wxYES
                          ? KTervix_TSL3301_Laplace
                          : KTervix_TSL3301;
        SetSensorEnabled(SENSOR_VISION, true);
        mTSL3301ExpTime =
            iMessageBox("Use EL-20 lens? (Marshall otherwise.)", CAPTION, wxYES_NO) == wxYES ? EL20_EXPOSURE
                                                                                             : MARSHALL_EXPOSURE;
    }
    else if (iMessageBox("Is the VLQX available?", CAPTION, wxYES_NO) == wxYES)
    {
        mVisionMode = KTervix_VLQX;
        SetSensorEnabled(SENSOR_VISION, true);
    }
    else if (iMessageBox("Is the K213 camera available (only kalnix)", CAPTION, wxYES_NO) == wxYES)
    {
        mVisionMode = KTervix_K213;
        SetSensorEnabled(SENSOR_VISION, true);
    }
    else if (iMessageBox("Is analog input available?", CAPTION, wxYES_NO) == wxYES)
    {
        // A No leaves the analog bit as it was.
        SetSensorEnabled(SENSOR_ANALOG, true);
    }
    if (iMessageBox("Is the floor sensor available?", CAPTION, wxYES_NO) == wxYES)
        SetSensorEnabled(SENSOR_FLOOR, true);
}

wxString TervixKhep::GetShortXMLName()
{
    return GetStaticXMLType();
}

XMLElement* TervixKhep::SaveSelf()
{
    XMLElement* element = KheperaImpl::SaveSelf();
    element->AddAttribute(new XMLAttribute("tsl3301exptime", (int)mTSL3301ExpTime));
    element->AddAttribute(new XMLAttribute("visionmode", (int)mVisionMode));
    return element;
}

// The two attributes are judged separately: when one is missing or out of range its field keeps
// the old value and the other is still loaded. The sensor mask is not touched, so a loaded camera
// mode alone does not enable SENSOR_VISION.
void TervixKhep::Load(XMLElement* element, XMLLoader*)
{
    if (!element)
        return;
    // Numbers are read wide, so that 260 is not taken for its low byte 4.
    long value;
    if (!element->ReadLong("tsl3301exptime", value))
        XMLElement::ReportMissing(element, "tsl3301exptime");
    else if (value < 0 || value > 255)
        ReportInvalid("tsl3301exptime", value, "0 to 255, in units of 100 us", (long)mTSL3301ExpTime);
    else
        mTSL3301ExpTime = (unsigned char)value;

    if (!element->ReadLong("visionmode", value))
        XMLElement::ReportMissing(element, "visionmode");
    else if (value < 0 || value >= NUM_VISION_MODES)
        ReportInvalid("visionmode", value, "0 none, 1 TSL3301, 2 VLQX, 3 K213, 4 TSL3301 with Laplace filter",
                      (long)mVisionMode);
    else
        mVisionMode = (KTervixVision)value;
}
