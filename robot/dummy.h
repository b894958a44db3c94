#ifndef MORAVEL_ROBOT_DUMMY_H
#define MORAVEL_ROBOT_DUMMY_H

#include "robot/robot.h"

// A robot without hardware, for running evolutions and tests of the program
// itself: it connects at once, reads nothing, accepts any motor command and
// never uses its link.
class Dummy : public Robot
{
public:
    static const wxString ItemDesc;

    Dummy();
    ~Dummy() override;

    // Writes nothing: the dummy has no sensors.
    void Log(Logger* logger) override;
    void Initialize() override;
    // Succeeds without using the link.
    signed char Connect() override;
    // Succeeds without using the link (there are no motors to stop).
    signed char Disconnect() override;
    signed char SetLED(unsigned char num, bool enable) override;
    // Marks the robot changed; nothing is read.
    signed char ReadSensors() override;
    // Limits the first three entries to [-1, 1] in place (NaN becomes 0).
    signed char SetMotors(float* speeds) override;
    signed char ManualControl(int* jsButtons, float* jsAxes) override;
    void Configure() override;
    void LogLegenda(Logger* logger) override;
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    wxString GetShortXMLName() override;
    wxString GetDesc() const override;

    signed char ExecCommand(unsigned char cmd);

    static wxString GetStaticXMLType() { return "robot-dummy"; }

protected:
    void PaintSensorData(wxDC& dc, wxPoint& position, wxSize& size) override;
};

#endif
