#include "robot/khepera/tervixkhep.h"

#include <wx/defs.h>

#include "comm/commlink.h"
#include "robot/khepera/tervixpacket.h"
#include "robot/robot.h"
#include "utils/ithread.h"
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
const VisionRequest VISION_REQUESTS[] = {
    {0x00, 0},                  // KTervix_NoVision
    {P::TSL3301_VISION, 25},    // KTervix_TSL3301
    {P::VLQX_VISION, 32},       // KTervix_VLQX
    {P::K213_VISION, 16},       // KTervix_K213
    {P::TSL3301_LAPLACE, 32},   // KTervix_TSL3301_Laplace
};
const int NUM_VISION_MODES = sizeof VISION_REQUESTS / sizeof VISION_REQUESTS[0];

// Exposure of the TSL3301 behind the EL-20 lens and behind the Marshall lens.
const unsigned char EL20_EXPOSURE = 40;
const unsigned char MARSHALL_EXPOSURE = 4;
// A stop request is noticed within one slice of the epoch wait.
const unsigned long EPOCH_WAIT_SLICE_MS = 20;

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
    unsigned char code;
    unsigned char length;
    const char* requestFailed;
    const char* receiveFailed;
    const char* wrongHeader; // gets the received command code and length
    signed char headerCode;
};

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

// A request answered by a packet: what the reply must be and the messages.
struct TervixKhep::PacketExchange
{
    unsigned char code;
    bool exact;               // the reply must be exactly code 00; else only its code counts
    const char* receiveFailed; // null: no message of its own
    const char* wrongHeader;   // gets the received command code and length; null: no message
    signed char headerCode;
};

const TervixKhep::PacketExchange TervixKhep::MOTOR_EXCHANGE = {
    P::SET_MOTORS, true, "ktervix - Couldn't receive acknowledge on set motor speeds.",
    "ktervix - Incorrect packet header (0x%2X,%d) on receive acknowledge for set motor speeds.", ERR_HEADER};
const TervixKhep::PacketExchange TervixKhep::WALL_EXCHANGE = {
    P::VIRTUAL_WALL, false, "ktervix - Couldn't determine the activation of virtual_wall.",
    "ktervix - Incorrect packet header (0x%2X,%d) on determination to the activation of virtual_wall.",
    ERR_WALL_HEADER};
const TervixKhep::PacketExchange TervixKhep::EXPOSURE_EXCHANGE = {P::TSL3301_EXPOSURE, false, nullptr, nullptr,
                                                                  ERR_HEADER};
const TervixKhep::PacketExchange TervixKhep::GENOME_EXCHANGE = {
    P::EMBEDDED_GENOME, true, "ktervix - Couldn't receive acknowledge on set genome.",
    "ktervix - Incorrect packet header (0x%2X,%d) on receive acknowledge for set genome.", ERR_HEADER};
const TervixKhep::PacketExchange TervixKhep::EPOCH_START_EXCHANGE = {
    P::EMBEDDED_EPOCH, true, "ktervix - Couldn't receive acknowledge on start epoch",
    "ktervix - Incorrect packet header (0x%2X,%d) on receive acknowledge for start epoch.", ERR_HEADER};

TervixKhep::TervixKhep(unsigned int* sensorMask)
    : KheperaImpl(sensorMask), mBuffer(new unsigned char[BUFFER_SIZE]()), mNumAnalog(INITIAL_NUM_ANALOG),
      mVisionMode(KTervix_NoVision), mTSL3301ExpTime(DEFAULT_EXPOSURE)
{
    mType = KHEPERA_TERVIX;
}

TervixKhep::~TervixKhep() = default;

// --- packets ---

signed char TervixKhep::Send(unsigned char code, const unsigned char* payload, unsigned char length)
{
    if (!mCommLink)
        return 1;
    const size_t size = P::Build(code, payload, length, mBuffer.get());
    return mCommLink->SendBuffer(mBuffer.get(), (unsigned short)size);
}

signed char TervixKhep::ReceivePacket()
{
    if (!mCommLink)
        return 1;
    signed char result = mCommLink->ReceiveBuffer(mBuffer.get(), P::HEADER_SIZE);
    if (result != 0)
    {
        StatusLine("ktervix - ReceivePacket error 1");
        return result;
    }
    const unsigned char length = mBuffer[1];
    if (length == 0)
        return 0;
    result = mCommLink->ReceiveBuffer(mBuffer.get() + P::HEADER_SIZE, length);
    if (result != 0)
    {
        StatusLine("Tervix - ReceivePacket error 2");
        return (signed char)(result + 3);
    }
    return 0;
}

bool TervixKhep::HasCode(unsigned char code) const
{
    return P::HasCode(mBuffer.get(), P::HEADER_SIZE, code);
}

bool TervixKhep::HasHeader(unsigned char code, unsigned char length) const
{
    return P::HasHeader(mBuffer.get(), P::HEADER_SIZE, code, length);
}

signed char TervixKhep::WrongHeader(const char* format, signed char code)
{
    // The rest of a wrong reply must not be taken for the next one.
    mCommLink->Synchronize();
    if (format)
        StatusLine(wxString::Format(format, (int)mBuffer[0], (int)mBuffer[1]));
    return code;
}

signed char TervixKhep::ReadFixed(const FixedRead& read, unsigned char* out)
{
    signed char result = Send(read.code, nullptr, 0);
    if (result != 0)
    {
        StatusLine(read.requestFailed);
        return result;
    }
    result = mCommLink->ReceiveBuffer(mBuffer.get(), P::HEADER_SIZE);
    if (result != 0)
    {
        StatusLine(read.receiveFailed);
        return result;
    }
    if (!HasHeader(read.code, read.length))
        return WrongHeader(read.wrongHeader, read.headerCode);
    result = mCommLink->ReceiveBuffer(mBuffer.get() + P::HEADER_SIZE, read.length);
    if (result != 0)
    {
        StatusLine(read.receiveFailed);
        return result;
    }
    P::ParseFixed(mBuffer.get(), P::HEADER_SIZE + read.length, read.code, read.length, out);
    return 0;
}

signed char TervixKhep::Exchange(const PacketExchange& exchange, const unsigned char* payload, unsigned char length)
{
    signed char result = Send(exchange.code, payload, length);
    if (result != 0)
        return result;
    result = ReceivePacket();
    if (result != 0)
    {
        if (exchange.receiveFailed)
            StatusLine(exchange.receiveFailed);
        return result;
    }
    const bool right = exchange.exact ? HasHeader(exchange.code, 0) : HasCode(exchange.code);
    if (!right)
        return WrongHeader(exchange.wrongHeader, exchange.headerCode);
    return 0;
}

// --- connection ---

signed char TervixKhep::Connect()
{
    if (!mCommLink)
        return 1;
    signed char result = mCommLink->Connect();
    if (result != 0)
        return result;

    StatusLine("ktervix - Testing connection.");
    result = Send(P::CONNECTION_TEST, nullptr, 0);
    if (result == 0)
        result = ReceivePacket();
    if (result != 0)
        return result;
    if (!HasCode(P::CONNECTION_TEST))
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
        result = Send(P::TSL3301_EXPOSURE, &mTSL3301ExpTime, 1);
        if (result == 0)
            result = ReceivePacket();
        if (result != 0)
            return result;
        if (!HasCode(P::TSL3301_EXPOSURE))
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
    if (mVisionMode == KTervix_NoVision)
        return ERR_NO_VISION;
    const VisionRequest& request = VISION_REQUESTS[mVisionMode];
    const FixedRead read = {request.code,
                            request.values,
                            "ktervix - Couldn't request vision data.",
                            "ktervix - Couldn't receive vision data.",
                            nullptr,
                            ERR_VISION_HEADER};
    signed char result = ReadFixed(read, visionData);
    // The vision message counts values rather than showing the header.
    if (result == ERR_VISION_HEADER && !HasHeader(request.code, request.values))
        StatusLine(
            wxString::Format("ktervix - Got %d, expected %d vision values.", (int)mBuffer[1], (int)request.values));
    return result;
}

signed char TervixKhep::ReadAnalogSensors(unsigned char* analogData)
{
    signed char result = Send(P::ANALOG, nullptr, 0);
    if (result != 0)
    {
        StatusLine("ktervix - Couldn't request analog data.");
        return result;
    }
    // The reply announces its own count, which may change from one reply to
    // the next: the header says how many values follow.
    result = mCommLink->ReceiveBuffer(mBuffer.get(), P::HEADER_SIZE);
    if (result != 0)
    {
        StatusLine("ktervix - Couldn't receive analog data.");
        return result;
    }
    if (!HasCode(P::ANALOG))
        return WrongHeader(nullptr, ERR_VISION_HEADER);
    const unsigned char count = mBuffer[1];
    if (count > 0)
    {
        result = mCommLink->ReceiveBuffer(mBuffer.get() + P::HEADER_SIZE, count);
        if (result != 0)
        {
            StatusLine("ktervix - Couldn't receive analog data.");
            return result;
        }
    }
    P::ParseAnalog(mBuffer.get(), P::HEADER_SIZE + count, analogData, P::MAX_PAYLOAD, mNumAnalog);
    return 0;
}

// --- actuators and flags ---

signed char TervixKhep::SetMotors(signed char speedL, signed char speedR)
{
    const unsigned char speeds[2] = {(unsigned char)speedL, (unsigned char)speedR};
    return Exchange(MOTOR_EXCHANGE, speeds, 2);
}

signed char TervixKhep::SetLED(unsigned char, bool)
{
    return 0;
}

signed char TervixKhep::SetFlag(unsigned char type, bool enable)
{
    if (type != 0)
        return 0;
    const unsigned char on = enable ? 1 : 0;
    return Exchange(WALL_EXCHANGE, &on, 1);
}

signed char TervixKhep::ManualControl(int* jsButtons, float*)
{
    if (mVisionMode != KTervix_TSL3301)
        return 0;
    if (jsButtons[0] == 8)
    {
        // One byte of 100 us steps: 255 is the longest exposure it can hold.
        if (mTSL3301ExpTime == 255)
        {
            StatusLine("ktervix - TSL3301 exposition time is 25500 us, cannot increase.");
            return 0;
        }
        ++mTSL3301ExpTime;
        StatusLine(wxString::Format("ktervix - Increasing TSL3301 exposition time to %d us.",
                                    (int)mTSL3301ExpTime * 100));
    }
    else if (jsButtons[0] == 16)
    {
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
    return Exchange(EXPOSURE_EXCHANGE, &mTSL3301ExpTime, 1);
}

// --- embedded network ---

signed char TervixKhep::SetEmbeddedGenome(unsigned char* genomeBuffer, unsigned short genomeBufferSize)
{
    // The size travels in the length byte: a longer buffer cannot be sent whole.
    if (genomeBufferSize > P::MAX_PAYLOAD || (!genomeBuffer && genomeBufferSize > 0))
    {
        StatusLine(wxString::Format("ktervix - Genome buffer of %d bytes can't be sent, a packet carries at most %d.",
                                    (int)genomeBufferSize, (int)P::MAX_PAYLOAD));
        return ERR_GENOME_TOO_LONG;
    }
    return Exchange(GENOME_EXCHANGE, genomeBuffer, (unsigned char)genomeBufferSize);
}

signed char TervixKhep::StartEmbeddedEpoch(unsigned short numCycles, unsigned short cycleTime)
{
    unsigned char payload[4];
    P::WriteLE16(numCycles, payload);
    P::WriteLE16(cycleTime, payload + 2);
    signed char result = Exchange(EPOCH_START_EXCHANGE, payload, 4);
    if (result != 0)
        return result;

    // The board runs the epoch meanwhile.
    if (!iSleepUnlessStopped((unsigned long)numCycles * cycleTime, EPOCH_WAIT_SLICE_MS))
        return STOPPED;

    bool received = false;
    for (int attempt = 0; attempt < END_OF_EPOCH_TRIES && !received; ++attempt)
    {
        if (iStopRequested())
            return STOPPED;
        received = ReceivePacket() == 0;
    }
    if (!received)
    {
        StatusLine("ktervix - Didn't receive end of epoch packet.");
        return ERR_NO_END_OF_EPOCH;
    }
    unsigned short cycles = 0, fitness = 0;
    if (!P::ParseEndOfEpoch(mBuffer.get(), P::HEADER_SIZE + mBuffer[1], cycles, fitness))
        return WrongHeader("ktervix - Incorrect packet header (0x%2X,%d) on receive end of epoch packet.",
                           ERR_HEADER);
    mActualEmbeddedNumCycles = cycles;
    mEmbeddedFitness = fitness;
    return 0;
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
    return VISION_REQUESTS[mVisionMode].values;
}

unsigned char TervixKhep::GetNumAnalog()
{
    return mNumAnalog;
}

void TervixKhep::Configure()
{
    SetSensorEnabled(SENSOR_AMBIENT | SENSOR_VISION | SENSOR_FLOOR, false);
    mVisionMode = KTervix_NoVision;
    mTSL3301ExpTime = MARSHALL_EXPOSURE;

    if (iMessageBox("Is the TSL3301 camera available?", CAPTION, wxYES_NO) == wxYES)
    {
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
