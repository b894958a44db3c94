#ifndef MORAVEL_ROBOT_KHEPERA_TERVIXKHEP_H
#define MORAVEL_ROBOT_KHEPERA_TERVIXKHEP_H

#include <memory>

#include "robot/boardlink.h"
#include "robot/khepera/kheperaimpl.h"

// The camera attached to the extension board.
enum KTervixVision
{
    KTervix_NoVision = 0,
    KTervix_TSL3301 = 1,         // TSL3301 linear optical sensor: request 10, 25 pixels
    KTervix_VLQX = 2,            // VLQX camera module: request 14, 32 pixels
    KTervix_K213 = 3,            // K213 vision turret: request 1A, 16 pixels
    KTervix_TSL3301_Laplace = 4  // TSL3301 filtered on the board: request 12, 32 values
};

// A Khepera that carries the extension board, a microcontroller between
// the link and the robot that answers short byte packets (TervixPacket),
// reads the robot's sensors and a camera, and runs an evolved network on
// the robot itself. The simulator link's far side speaks the same packets.
//
// Every exchange is one request packet and one reply. A reply is read
// header first: a wrong header synchronises the link (so that the rest of
// a bad reply cannot answer the next request) and is reported at once; the
// payload is read only after a good header, as many bytes as announced.
//
// Codes: 0 success; the link's code when a send or a receive fails (plus 3
// from ReceivePacket when the payload fails);
//   1  wrong reply to the virtual-wall flag
//   4  the connection test got another command code (the link is closed)
//   6  the exposure set-up at connection got another code (the link is closed)
//   7  wrong header for speeds, delta positions, motors, genome, start of an
//      epoch or its end, or an exposure change in manual control
//   8  wrong header for distances, floor or ambient light; no end-of-epoch packet
//   9  wrong vision or analog header
//  10  vision read without a camera
//  11  a genome buffer longer than one packet can carry
//  -1  an embedded epoch given up because its worker was asked to stop
class TervixKhep : public KheperaImpl
{
public:
    static constexpr signed char ERR_WALL_HEADER = 1;
    static constexpr signed char ERR_CONNECTION_TEST = 4;
    static constexpr signed char ERR_EXPOSURE_SETUP = 6;
    static constexpr signed char ERR_HEADER = BoardLink::ERR_HEADER;
    static constexpr signed char ERR_SENSOR_HEADER = 8;
    static constexpr signed char ERR_NO_END_OF_EPOCH = BoardLink::ERR_NO_END_OF_EPOCH;
    static constexpr signed char ERR_VISION_HEADER = 9;
    static constexpr signed char ERR_NO_VISION = 10;
    static constexpr signed char ERR_GENOME_TOO_LONG = BoardLink::ERR_GENOME_TOO_LONG;
    static constexpr signed char STOPPED = BoardLink::STOPPED;

    static constexpr unsigned int BUFFER_SIZE = 700;
    static constexpr unsigned char INITIAL_NUM_ANALOG = 50;
    // Exposure of the TSL3301 in units of 100 us before Configure or Load.
    static constexpr unsigned char DEFAULT_EXPOSURE = 4;

    explicit TervixKhep(unsigned int* sensorMask);
    ~TervixKhep() override;

    // Element "khepimpl-tervix" with "tsl3301exptime" and "visionmode". A
    // loaded value outside its range keeps the current one and is reported.
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;

    // Opens the link, tests the connection (FF 00) and sets the TSL3301's
    // exposure up (11 01 e) when that camera is attached.
    signed char Connect() override;
    signed char ReadEncoders(signed char& speedLeft, signed char& speedRight) override;
    signed char ReadDeltaPosition(signed char& dPLeft, signed char& dPRight) override;
    signed char ReadDistanceSensors(unsigned char* distanceData) override;
    signed char ReadFloorSensor(unsigned char* floorData) override;
    signed char ReadAmbientLightSensors(unsigned char* ambientData) override;
    // The pixels of the attached camera (GetNumVision() values).
    signed char ReadVisionSensors(unsigned char* visionData) override;
    // As many values as the board announces (up to 255; `analogData` must
    // hold that many); the announced count becomes GetNumAnalog().
    signed char ReadAnalogSensors(unsigned char* analogData) override;
    signed char SetMotors(signed char speedL, signed char speedR) override;
    // The board has no LED request: nothing is sent.
    signed char SetLED(unsigned char num, bool enable) override;
    // Flag 0 is the board's virtual wall; the board has no other flag, so
    // any other type sends nothing and returns 0.
    signed char SetFlag(unsigned char type, bool enable) override;
    // With the TSL3301: the fourth button lengthens the exposure by 100 us,
    // the fifth shortens it, and the new exposure is sent.
    signed char ManualControl(int* jsButtons, float* jsAxes) override;
    // Uploads an embedded network's byte image (at most 255 bytes).
    signed char SetEmbeddedGenome(unsigned char* genomeBuffer, unsigned short genomeBufferSize) override;
    // Starts an epoch of `numCycles` cycles of `cycleTime` ms on the board,
    // waits for it (a stop request ends the wait within a slice of 20 ms)
    // and stores the cycles run and the fitness the board reports.
    signed char StartEmbeddedEpoch(unsigned short numCycles, unsigned short cycleTime) override;
    wxString GetDesc() override;
    unsigned char GetNumFloorSensors() override;
    unsigned char GetNumVision() override;
    unsigned char GetNumAnalog() override;
    // Asks which camera, lens, analog input and floor sensor are fitted.
    void Configure() override;
    wxString GetShortXMLName() override;

    // One reply into the packet buffer: the header, then the payload it
    // announces. 0, or the link's code when the header did not arrive, or
    // the link's code plus 3 when the payload did not.
    signed char ReceivePacket();

    KTervixVision GetVisionMode() const { return mVisionMode; }
    void SetVisionMode(KTervixVision mode) { mVisionMode = mode; }
    unsigned char GetTSL3301ExpTime() const { return mTSL3301ExpTime; }
    void SetTSL3301ExpTime(unsigned char exposure) { mTSL3301ExpTime = exposure; }

    static wxString GetStaticXMLType() { return "khepimpl-tervix"; }

private:
    struct FixedRead;
    static const FixedRead SPEED_READ;
    static const FixedRead DELTA_POSITION_READ;
    static const FixedRead DISTANCE_READ;
    static const FixedRead FLOOR_READ;
    static const FixedRead AMBIENT_READ;
    static const BoardLink::Exchange MOTOR_EXCHANGE;
    static const BoardLink::Exchange WALL_EXCHANGE;
    static const BoardLink::Exchange EXPOSURE_EXCHANGE;

    // One request of a fixed-size reply: request, header check, payload to `out`.
    signed char ReadFixed(const FixedRead& read, unsigned char* out);
    // A fixed reply of two signed bytes (speeds, delta positions).
    signed char ReadSignedPair(const FixedRead& read, signed char& left, signed char& right);

    BoardLink mBoard;
    unsigned char mNumAnalog;
    KTervixVision mVisionMode;
    unsigned char mTSL3301ExpTime;
};

#endif
