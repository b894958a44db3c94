#ifndef MORAVEL_ROBOT_KOALA_H
#define MORAVEL_ROBOT_KOALA_H

#include <atomic>

#include "robot/robot.h"

// The K-Team Koala: a larger wheeled robot with sixteen infrared proximity
// sensors that also measure ambient light. It speaks the same kind of ASCII
// command protocol as the basic Khepera over a line link, implemented here
// in the robot class itself:
//   ReadEncoders "E\n" -> "e,l,r"; distances "N\n" and ambient light "O\n"
//   -> sixteen comma-separated 10-bit values; "D,l,r\n"; "L,n,s\n".
// Codes: 0 success; 1 the link is not connected or sending failed; 2 no
// reply line; 3 a reply with another letter; 4 a reply that could not be
// parsed or held fewer values than the robot has sensors.
class Koala : public Robot
{
public:
    static const wxString ItemDesc;
    static constexpr unsigned char NUM_SENSORS = 16;
    static constexpr signed char ERR_PARSE = 4;

    Koala();
    ~Koala() override;

    // The two speeds and the sixteen distances, one line.
    void Log(Logger* logger) override;
    void Initialize() override;
    // Connects the link and drops stale input; nothing is sent when the link
    // is already connected.
    signed char Connect() override;
    signed char Disconnect() override;
    signed char SetLED(unsigned char num, bool enable) override;
    // Speeds, distances and ambient light, each when enabled in the mask;
    // stops at the first failure.
    signed char ReadSensors() override;
    // As the Khepera: speeds[2] in [-1, 1] becomes a scale in [0, 1], both
    // wheels are limited to [-1, 1], scaled and sent times 100; the values
    // used are written back.
    signed char SetMotors(float* speeds) override;
    // Yaw and pitch steer, throttle scales; buttons are not used.
    signed char ManualControl(int* jsButtons, float* jsAxes) override;
    void LogLegenda(Logger* logger) override;
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    wxString GetShortXMLName() override;
    wxString GetDesc() const override;

    virtual signed char ReadEncoders();
    virtual signed char ReadDistanceSensors();
    virtual signed char ReadAmbientLightSensors();
    virtual signed char SetMotors(signed char speedL, signed char speedR);
    virtual unsigned char GetNumDistance();

    // One command line and its reply, exactly one attempt; the link is
    // synchronised after every failure.
    signed char ExecCommand(const wxString& command, wxString& reply);

    unsigned char* GetDistanceData() { return mDistanceData; }
    unsigned char* GetAmbientData() { return mAmbientData; }
    signed char GetSpeedLeft() const { return mSpeedLeft; }
    signed char GetSpeedRight() const { return mSpeedRight; }

    static wxString GetStaticXMLType() { return "robot-koala"; }

protected:
    void PaintSensorData(wxDC& dc, wxPoint& position, wxSize& size) override;

private:
    bool LinkConnected() const;
    // "N" or "O": sixteen values into `data`; `what` names them in the message.
    signed char ReadValueList(const wxString& command, unsigned char* data, const char* what);

    unsigned char mDistanceData[NUM_SENSORS];
    unsigned char mAmbientData[NUM_SENSORS];
    // Written by the worker, read by the view while it paints.
    std::atomic<signed char> mSpeedLeft;
    std::atomic<signed char> mSpeedRight;
};

#endif
