#ifndef MORAVEL_ROBOT_ROBOT_H
#define MORAVEL_ROBOT_ROBOT_H

#include <ctime>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "utils/iloggable.h"
#include "utils/observable.h"
#include "utils/xml/xmlserializable.h"

class CommLink;
class wxDC;

// Sensor groups of the sensor mask. The values are shared by every robot
// that has such sensors; a robot ignores the bits of sensors it lacks.
enum RobotSensor
{
    SENSOR_SPEED = 1,          // wheel speeds
    SENSOR_DISTANCE = 2,       // infrared proximity sensors
    SENSOR_AMBIENT = 4,        // ambient light sensors
    SENSOR_VISION = 8,         // camera or vision turret pixels
    SENSOR_ANALOG = 16,        // analog inputs of the extension board
    SENSOR_FLOOR = 32,         // floor sensor
    SENSOR_DELTA_POSITION = 64 // wheel position change since the last reading
};

// The abstract robot the evolution engine, the experiments, manual control
// and the views work with. It talks to its hardware only through the link
// the settings give it (not owned). The base supplies the connection
// dialogue with retries, the sensor mask, the battery timer, the header of
// the robot log, the frame of the robot panel and the "sensormask" setting.
//
// Result codes: 0 success, positive values are failures (link codes are
// passed up unchanged unless a robot says otherwise).
class Robot : public ILoggable, public Observable, public XMLSerializable
{
public:
    Robot();

    // --- robot log ---
    // Writes "%ROBOT - <description>" and the column legend.
    void StartLog(Logger* logger) override;
    void Log(Logger* logger) override = 0;
    void EndLog(Logger* logger) override;

    ~Robot() override;

    // Creates the robot's sensor arrays from the mask in force (after Configure).
    virtual void Initialize();
    // Connects the link, with status lines; robots that must talk to the
    // hardware once the link is up override it.
    virtual signed char Connect();
    // Stops the motors if the link is connected, then disconnects the link.
    virtual signed char Disconnect();
    virtual signed char ResetPos();
    virtual signed char SetLED(unsigned char num, bool enable) = 0;
    // Reads every sensor group enabled in the mask; marks the robot changed on success.
    virtual signed char ReadSensors() = 0;
    // Drives the motors from values normally in [-1, 1]; may overwrite the
    // entries with the values actually used.
    virtual signed char SetMotors(float* speeds) = 0;
    // One step of joystick driving: jsButtons[0] is the button mask, jsAxes
    // holds roll, pitch, yaw and throttle in [-1, 1].
    virtual signed char ManualControl(int* jsButtons, float* jsAxes);
    virtual bool BatteriesOK();
    // Asks the user for robot-specific options.
    virtual void Configure();
    virtual void LogLegenda(Logger* logger) = 0;

    // --- settings ---
    // Reads "sensormask"; a missing element or attribute keeps the current mask.
    void Load(XMLElement* element, XMLLoader* loader) override;
    void SaveChilds(XMLSaver* saver) override;
    void SetParentName(const wxString& name) override;
    // An element named "robot" with the whole mask as "sensormask"; concrete
    // robots rename it to their own type and add their settings.
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    virtual wxString GetShortXMLName();

    // The description the robot's registry entry shows ("Khepera", ...):
    // the concrete class's static ItemDesc. Used in status lines, logs and drawings.
    virtual wxString GetDesc() const = 0;

    // Connect() with user-confirmed retries; restarts the battery timer
    // whatever the outcome and returns the code of the last Connect().
    signed char AttemptConnect();
    // Seconds of battery time left (negative when overdue); -1 without a limit.
    int BatteryTime();
    // Disconnects, asks the user to change the batteries, connects again.
    signed char ChangeBatteries();
    // Declares the batteries fresh now.
    void NewBatteries();
    // The allowed battery running time in seconds; 0 (the default) means no limit.
    void SetBatteryLifeTime(time_t seconds) { mBatteryLifeTime = seconds; }
    time_t GetBatteryLifeTime() const { return mBatteryLifeTime; }

    // Draws the robot panel: the description in bold, then the robot's own
    // part in the area below. `position` and `size` are changed in place to
    // that area (10 right and 50 down, 20 narrower and 35 lower).
    void Paint(wxDC& dc, wxPoint& position, wxSize& size);

    CommLink* GetCommLink() const { return mCommLink; }
    // Whether the robot has a link and the link reports itself connected.
    bool IsLinkConnected() const;
    void SetCommLink(CommLink* commLink) { mCommLink = commLink; }
    unsigned int GetSensorMask() const { return mSensorMask; }
    void SetSensorMask(unsigned int sensorMask) { mSensorMask = sensorMask; }
    // True when every bit of `sensorMask` is set in the mask.
    bool GetSensorEnabled(unsigned int sensorMask) const { return (mSensorMask & sensorMask) == sensorMask; }
    void SetSensorEnabled(unsigned int sensorMask, bool enable);
    int GetID() const { return mID; }
    void SetID(int id) { mID = id; }

    static wxString GetStaticXMLType() { return "robot"; }

protected:
    // Draws the robot-specific part of the panel inside the given area.
    virtual void PaintSensorData(wxDC& dc, wxPoint& position, wxSize& size) = 0;

    CommLink* mCommLink;
    time_t mBatteryStart;
    time_t mBatteryLifeTime;
    unsigned int mSensorMask;
    int mID;
};

#endif
