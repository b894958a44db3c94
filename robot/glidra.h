#ifndef MORAVEL_ROBOT_GLIDRA_H
#define MORAVEL_ROBOT_GLIDRA_H

#include <memory>

#include "robot/boardlink.h"
#include "robot/glidratrims.h"
#include "robot/robot.h"

// The ultralight indoor flyer: a propeller motor, a pitch servo, a direction
// servo and a camera of 32 grey values, over byte packets (GlidraPacket).
// The flyer answers every motor command with a camera packet, so the camera
// is read inside SetMotors and ReadSensors does nothing: an experiment sees
// the values that came with the previous cycle's command. Two trims, set in
// a small window that lives as long as the robot, are added to the servos.
//
// Codes: 0 success; the link's code of a failed send or receive.
class Glidra : public Robot
{
public:
    static const wxString ItemDesc;

    static const signed char mPitchMax = 70;
    static const signed char mPitchMin = -60;
    static const signed char mDirMax = 90;
    static const signed char mDirMin = -80;
    static const unsigned char mNumVision = 32;

    static const unsigned char INITIAL_BRIGHTNESS = 16;
    static const unsigned char INITIAL_FLAGS = 1;
    // Joystick buttons (values of the button mask) for the camera.
    enum Button
    {
        BUTTON_FLAGS = 4,
        BUTTON_BRIGHTER = 8,
        BUTTON_DARKER = 16
    };

    // Opens the trim window where one can be shown.
    Glidra();
    // Closes the trim window.
    ~Glidra() override;

    // "%d " per camera value, then "\n".
    void Log(Logger* logger) override;
    // Writes "Glidra - Initialize" to the standard output; zeros the camera
    // values and the last commands.
    void Initialize() override;
    // Opens the link and sends the camera's brightness and flags.
    signed char Connect() override;
    // Stops the propeller (a zero motor vector would leave it at half
    // power), then closes the link.
    signed char Disconnect() override;
    signed char SetLED(unsigned char num, bool enable) override;
    // Nothing: the camera comes with every motor command.
    signed char ReadSensors() override;
    // Pitch and direction in [-1, 1] times 127; the propeller from [-1, 1]
    // to 0 ... 255.
    signed char SetMotors(float* speeds) override;
    // The third button toggles flag bit 0, the fourth and fifth change the
    // brightness; pitch, roll and throttle drive the servos and the propeller.
    signed char ManualControl(int* jsButtons, float* jsAxes) override;
    void LogLegenda(Logger* logger) override;
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    wxString GetShortXMLName() override;
    wxString GetDesc() const override;

    // The trims are added to the servo values, which are then limited to
    // -60 ... 70 (pitch) and -80 ... 90 (direction); sends 33 03 motor pitch
    // direction and takes the 32 camera values of the reply.
    virtual signed char SetMotors(signed char pitchServo, signed char dirServo, unsigned char motor);

    unsigned char GetNumVision() const { return mNumVision; }
    const unsigned char* GetVisionData() const { return mVisionData.get(); }
    unsigned char GetMotorValue() const { return mMotorValue; }
    signed char GetPitchValue() const { return mPitchValue; }
    signed char GetDirValue() const { return mDirValue; }
    unsigned char GetBrightness() const { return mOV7Brightness; }
    unsigned char GetFlags() const { return mOV7Flags; }
    // The trims the window sets (shared with it).
    GlidraTrims& GetTrims() { return *mTrims; }
    // The id of the trim window, wxID_NONE where none could be shown.
    int GetTrimWindowId() const { return mTrimWindowId; }

    static wxString GetStaticXMLType() { return "robot-glidra"; }

protected:
    // 32 grey squares with their mean, and the two servo values with trim.
    void PaintSensorData(wxDC& dc, wxPoint& position, wxSize& size) override;

private:
    // Sends a one-byte camera setting (15 01 b or 16 01 f).
    signed char SendCameraSetting(unsigned char code, unsigned char value);

    BoardLink mBoard;
    unsigned char mMotorValue;
    signed char mPitchValue;
    signed char mDirValue;
    std::unique_ptr<unsigned char[]> mVisionData;
    unsigned char mOV7Brightness;
    unsigned char mOV7Flags;
    std::shared_ptr<GlidraTrims> mTrims;
    int mTrimWindowId;
};

#endif
