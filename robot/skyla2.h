#ifndef MORAVEL_ROBOT_SKYLA2_H
#define MORAVEL_ROBOT_SKYLA2_H

#include <atomic>
#include <memory>

#include "robot/boardlink.h"
#include "robot/iembeddednnrobot.h"
#include "robot/robot.h"
#include "robot/skyla2altitude.h"

// The indoor airship: three propellers (forward, yaw, vertical), a linear
// camera, a speed sensor, a yaw gyroscope, an altitude sensor, bumpers, a
// battery monitor and the extension board, which can run an evolved network
// on board. It talks byte packets (Skyla2Packet) over its link. The same
// class drives a simulated airship, which acknowledges every command and
// takes the power range and the altitude rule in another encoding.
//
// Sensor readings that fail are counted, for all airships together; the
// third in a row writes the battery alert and pauses a running evolution
// (a test or manual control goes on). The counter restarts at the next good
// reading.
//
// Codes: 0 success; the link's code of a failed send or receive (plus 3 when
// a reply's payload fails); 8 a missing or wrong acknowledge in simulation;
// the embedded-network codes of BoardLink (7, 8, 11, -1).
class Skyla2 : public Robot, public IEmbeddedNNRobot
{
public:
    static const wxString ItemDesc;

    static constexpr float BatteryLevelLimit = 215.0f;
    static constexpr float BatteryLevelFull = 254.0f;
    static constexpr float BatteryMovingAvrgParam = 0.04f;
    // Exposure time of the camera in ms, as set at connection and shown.
    static constexpr float LightingTime = 2.0f;
    static constexpr float MotorPower = 1.0f;
    static constexpr signed char ERR_ACKNOWLEDGE = 8;
    // The failed readings in a row that raise the battery alert.
    static constexpr int ALERT_FAILURES = 3;

    Skyla2();
    ~Skyla2() override;

    // "%d %d %d " with bumpers, speed and altitude, then "%d " per pixel.
    void Log(Logger* logger) override;
    // Zeros the readings and the altitude controller; the battery level
    // restarts from "no reading yet".
    void Initialize() override;
    // Reopens the link, then sets the exposure time and the power range.
    signed char Connect() override;
    // Stops all three propellers (the altitude controller does not get to
    // replace the vertical command), then closes the link.
    signed char Disconnect() override;
    signed char SetLED(unsigned char num, bool enable) override;
    // One sensor reply; a failure is counted towards the battery alert and
    // its link code returned.
    signed char ReadSensors() override;
    // Front, yaw and vertical in [-1, 1], times 127.
    signed char SetMotors(float* speeds) override;
    // Pitch forward drives forward, yaw turns, the throttle lifts.
    signed char ManualControl(int* jsButtons, float* jsAxes) override;
    // Always true: the battery voltage is only shown and alerted on.
    bool BatteriesOK() override;
    // Real or simulated airship, altitude control, 8 or 50 sensor values.
    void Configure() override;
    void LogLegenda(Logger* logger) override;
    // "sensormask", "altitude_controller", "simulation" and "num_vision"; a
    // value the dialog would not give keeps the current one, with a status line.
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    wxString GetShortXMLName() override;
    wxString GetDesc() const override;

    // --- IEmbeddedNNRobot ---
    signed char SetEmbeddedGenome(unsigned char* genomeBuffer, unsigned short genomeBufferSize) override;
    signed char StartEmbeddedEpoch(unsigned short numCycles, unsigned short cycleTime) override;

    signed char SetExpositionTime(float time);
    signed char SetPowerRange(float pa);
    signed char SetMotors(signed char frontProp, signed char yawProp);
    // -128 counts as -127; with altitude control the vertical value is replaced.
    signed char SetMotors(signed char frontProp, signed char yawProp, signed char verticalProp);
    signed char RandomMovement(unsigned char time);

    unsigned char GetNumVision() const { return mNumVision; }
    void SetNumVision(unsigned char numVision);
    const unsigned char* GetVisionData() const { return mVisionData.get(); }
    signed char GetSpeed() const { return mSpeed; }
    unsigned char GetBumperStatus() const { return mBumperStatus; }
    unsigned char GetYawGyro() const { return mYawGyro; }
    // The altitude sensor's value.
    unsigned char GetDistance() const { return mAltitudeSensor; }
    unsigned char GetError() const { return mError; }
    float GetBatteryLevel() const { return mBatteryLevel; }
    float GetLastVBat() const { return mLastVBat; }
    unsigned char GetMaintainAlt() const { return mMaintainAlt; }
    void SetMaintainAlt(unsigned char maintainAlt) { mMaintainAlt = maintainAlt ? 1 : 0; }
    unsigned char GetSimulation() const { return mSimulation; }
    void SetSimulation(unsigned char simulation) { mSimulation = simulation ? 1 : 0; }
    const Skyla2Altitude& GetAltitudeController() const { return mAltitude; }

    // Failed readings in a row, counted for all airships together.
    static int GetFailureCount() { return sFailures.load(); }
    static void ResetFailureCount() { sFailures = 0; }

    // The panel's battery line: the smoothed level in volts and percent of
    // the usable range, the raw values and the motor power.
    static wxString BatteryText(float level, float lastVBat);

    static wxString GetStaticXMLType() { return "robot-skla2"; }

protected:
    // "Vision (...)", speed, yaw gyro and altitude bars, bumpers, last error
    // and the battery line.
    void PaintSensorData(wxDC& dc, wxPoint& position, wxSize& size) override;
    // Writes `message` and asks for the running evolution to pause.
    virtual void AlertAndPause(const char* message);
    // One reply packet: the link's code when the header fails, plus 3 when
    // the payload fails; no messages.
    signed char ReceivePacket();

private:
    // Counts a failed reading; the third in a row raises the alert.
    void CountFailure(const char* what, signed char code);
    // The simulation's acknowledge `code` 00; otherwise writes `missing` and gives 8.
    signed char Acknowledge(unsigned char code, const char* missing);
    // Sends 31 03 front yaw vertical as they are and awaits the simulation's acknowledge.
    signed char SendMotors(signed char frontProp, signed char yawProp, signed char verticalProp);

    BoardLink mBoard;
    unsigned char mError;
    float mBatteryLevel;
    float mLastVBat;
    // Created at the largest count, so that a count changed later never
    // makes a reading store past it.
    std::unique_ptr<unsigned char[]> mVisionData;
    unsigned char mBumperStatus;
    unsigned char mYawGyro;
    unsigned char mAltitudeSensor;
    signed char mSpeed;
    unsigned char mMaintainAlt;
    Skyla2Altitude mAltitude;
    unsigned char mSimulation;
    unsigned char mNumVision;

    static std::atomic<int> sFailures;
};

#endif
