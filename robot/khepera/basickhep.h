#ifndef MORAVEL_ROBOT_KHEPERA_BASICKHEP_H
#define MORAVEL_ROBOT_KHEPERA_BASICKHEP_H

#include "robot/khepera/kheperaimpl.h"

// A Khepera without the extension board, driven through the robot's own
// ASCII command protocol over a line link: every exchange is one command
// line ("E\n", "D,10,-10\n", ...) answered by one reply line that starts
// with the command letter in lower case ("e,3,4\r\n"). Optional hardware:
// the K213 vision turret (turret 2, relayed with "T") and a floor sensor
// on analog input 3.
//
// Codes: 0 success; 1 sending failed; 2 no reply line; 3 the reply starts
// with another letter; 4 the reply could not be parsed or held too few
// values; 10 vision read without SENSOR_VISION; 123 analog inputs; Connect
// passes the link's own code when the link cannot be opened.
class BasicKhep : public KheperaImpl
{
public:
    static constexpr signed char ERR_SEND = 1;
    static constexpr signed char ERR_NO_REPLY = 2;
    static constexpr signed char ERR_WRONG_REPLY = 3;
    static constexpr signed char ERR_PARSE = 4;
    static constexpr signed char ERR_NO_VISION = 10;
    static constexpr unsigned char NUM_VISION = 16;

    explicit BasicKhep(unsigned int* sensorMask);
    ~BasicKhep() override;

    // The element has no attributes: nothing to read.
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;

    // Opens the link, drops stale input and sets the speed controller up,
    // then the vision turret and the floor sensor input when enabled. A
    // turret enabled later is set up before its first reading.
    signed char Connect() override;
    // "E": the two wheel speeds.
    signed char ReadEncoders(signed char& speedLeft, signed char& speedRight) override;
    // "H" then "G,0,0": the position change since the previous reading, halved.
    signed char ReadDeltaPosition(signed char& dPLeft, signed char& dPRight) override;
    // "N": eight 10-bit proximity values as bytes.
    signed char ReadDistanceSensors(unsigned char* distanceData) override;
    // "I,3": analog input 3 as a byte into the first entry.
    signed char ReadFloorSensor(unsigned char* floorData) override;
    // "O": eight 10-bit ambient light values as bytes.
    signed char ReadAmbientLightSensors(unsigned char* ambientData) override;
    // "T,2,T": sixteen pixels of the K213 turret (low byte of each value).
    signed char ReadVisionSensors(unsigned char* visionData) override;
    signed char SetMotors(signed char speedL, signed char speedR) override;
    signed char SetLED(unsigned char num, bool enable) override;
    wxString GetDesc() override;
    unsigned char GetNumFloorSensors() override;
    unsigned char GetNumVision() override;
    // Asks whether the vision turret and the floor sensor are fitted.
    void Configure() override;
    wxString GetShortXMLName() override;

    // One command line and its reply, exactly one attempt. The link is
    // synchronised after every failure.
    signed char ExecCommand(const wxString& command, wxString& reply);

    static wxString GetStaticXMLType() { return "khepimpl-basic"; }

private:
    // "BasicKhep - Received \"<reply>\"".
    static void ReportReceived(const wxString& reply);
    // Sends the set-up command of a turret group (SENSOR_VISION, SENSOR_FLOOR)
    // unless it was sent since this implementation connected: experiments
    // enable groups after the connection, and a turret that was never set up
    // gives no readings. 0 or the command's code.
    signed char SetUpOnce(unsigned int group, const wxString& command);

    // Turret groups set up since Connect. Before the first Connect nothing
    // is owed: whoever opened the link set the robot up.
    unsigned int mSetUpGroups;
};

#endif
