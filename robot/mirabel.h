#ifndef MORAVEL_ROBOT_MIRABEL_H
#define MORAVEL_ROBOT_MIRABEL_H

#include <atomic>
#include <memory>

#include "robot/robot.h"

// The hovering robot: three propeller commands, one altitude sensor and a
// few one-byte commands, over a byte link.
//
// Exchanges (hexadecimal):
//   ReadSensors      10              -> altitude, 10
//   SetMotors        91 03 m0 m1 m2  -> 91
//   ExecCommand(c)   c               -> c
// Codes: 0 success; the link's code of a failed send; the link's code + 3 of
// a failed receive; 7 when the reply is not the expected one.
class Mirabel : public Robot
{
public:
    static const wxString ItemDesc;

    // One-byte commands of the board.
    enum Command
    {
        CMD_UP = 0x38,           // "8"
        CMD_DOWN = 0x32,         // "2"
        CMD_STOP = 0x35,         // "5"
        CMD_HOVER_ON = 0x2B,     // "+"
        CMD_HOVER_OFF = 0x2D     // "-"
    };
    // Joystick buttons (values of the button mask) that send a command.
    enum Button
    {
        BUTTON_UP = 8,
        BUTTON_DOWN = 16,
        BUTTON_HOVER = 32,
        BUTTON_STOP = 64
    };
    static constexpr int BUFFER_SIZE = 20;
    // Code of a reply that is not the expected one.
    static constexpr signed char ERR_REPLY = 7;

    Mirabel();
    ~Mirabel() override;

    // Writes "%d\n" with the altitude.
    void Log(Logger* logger) override;
    // Creates the packet buffer.
    void Initialize() override;
    signed char SetLED(unsigned char num, bool enable) override;
    // Reads the altitude.
    signed char ReadSensors() override;
    // Limits the three entries to [-1, 1] in place (NaN becomes 0) and sends
    // each times 127, truncated toward zero, as a signed byte.
    signed char SetMotors(float* speeds) override;
    // Pitch, yaw and throttle drive the three propellers; buttons 8, 16 and
    // 64 send "8", "2" and "5"; button 32 switches the hover mode.
    signed char ManualControl(int* jsButtons, float* jsAxes) override;
    void Configure() override;
    void LogLegenda(Logger* logger) override;
    // Reads "sensormask" and "hover"; missing attributes keep the current values.
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    wxString GetShortXMLName() override;
    wxString GetDesc() const override;

    // Sends one command byte and checks its echo.
    signed char ExecCommand(unsigned char cmd);

    unsigned char GetAltitude() const { return mAltitude; }
    bool GetHover() const { return mHover; }

    static wxString GetStaticXMLType() { return "robot-mirabel"; }

protected:
    // The label "Altitude" and a bar 5 pixels high, as long as the altitude.
    void PaintSensorData(wxDC& dc, wxPoint& position, wxSize& size) override;

private:
    // The packet buffer, created on first use if Initialize has not run yet.
    unsigned char* Buffer();
    // Sends `length` bytes of the buffer and receives `replyLength` bytes into it.
    signed char Exchange(unsigned short length, unsigned short replyLength, const char* what);

    std::unique_ptr<unsigned char[]> mBuffer;
    // Written by the worker, read by the view while it paints.
    std::atomic<unsigned char> mAltitude;
    bool mHover;
};

#endif
