#ifndef MORAVEL_ROBOT_KHEPERA_H
#define MORAVEL_ROBOT_KHEPERA_H

#include <atomic>
#include <memory>

#include "robot/khepera/kheperaimpl.h"
#include "robot/robot.h"

// The K-Team Khepera: two wheels, eight infrared proximity sensors that also
// measure ambient light, and optional turrets (K213 vision, floor sensor)
// or the extension board. Which sensors to read, how motor commands are
// scaled, the Braitenberg reference controller and manual driving live
// here; the wire protocol is the KheperaImpl the user chose (a BasicKhep at
// construction, or a TervixKhep for the extension board), which shares this
// robot's sensor mask.
//
// The sensor arrays are created once, at construction, large enough for any
// count an implementation can report, so that an experiment enabling a
// sensor group after Initialize never makes a read store outside an array.
//
// Codes: 0 success; 1 the link is not connected; the implementation's codes
// are passed up unchanged.
class Khepera : public Robot
{
public:
    static const wxString ItemDesc;
    // Room of every sensor array: any count an implementation can report.
    static constexpr int MAX_SENSOR_VALUES = 256;

    Khepera();
    ~Khepera() override;

    // "%d %d\n": left and right speed.
    void Log(Logger* logger) override;
    // Clears the arrays and the speeds.
    void Initialize() override;
    // Hands the link to the implementation and lets it connect and prepare
    // the robot; nothing is sent when the link is already connected.
    signed char Connect() override;
    // Stops the wheels and disconnects the link (0 when it is not connected).
    signed char Disconnect() override;
    // Asks the simulator side to put the robot back at its start (0xEE 0xEE).
    signed char ResetPos() override;
    signed char SetLED(unsigned char num, bool enable) override;
    // Reads the enabled groups in a fixed order (speed, distance, floor,
    // ambient, vision, analog, delta position); stops at the first failure.
    signed char ReadSensors() override;
    // speeds[2] in [-1, 1] becomes a speed scale in [0, 1]; both wheels are
    // limited to [-1, 1], multiplied by the scale and sent times 100. The
    // values used are written back into the three entries.
    signed char SetMotors(float* speeds) override;
    // Yaw and pitch steer, throttle scales; then the implementation's own step.
    signed char ManualControl(int* jsButtons, float* jsAxes) override;
    // Chooses the implementation and delta-position reading, then the
    // implementation's options.
    void Configure() override;
    void LogLegenda(Logger* logger) override;
    // Reads "sensormask", then the implementation from the child element.
    void Load(XMLElement* element, XMLLoader* loader) override;
    void SaveChilds(XMLSaver* saver) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    wxString GetShortXMLName() override;
    wxString GetDesc() const override;

    // Each read returns 1 when the link is not connected, else the
    // implementation's code; a successful read marks the robot changed.
    virtual signed char ReadEncoders();
    virtual signed char ReadDeltaPosition();
    virtual signed char ReadDistanceSensors();
    virtual signed char ReadFloorSensor();
    virtual signed char ReadAmbientLightSensors();
    virtual signed char ReadVisionSensors();
    virtual signed char ReadAnalogSensors();
    // 1 when the link is not connected, else the implementation's code.
    virtual signed char SetMotors(signed char speedL, signed char speedR);
    virtual signed char SetFlag(unsigned char type, bool enable);
    virtual signed char SetEmbeddedGenome(unsigned char* genomeBuffer, unsigned short genomeBufferSize);
    virtual signed char StartEmbeddedEpoch(unsigned short numCycles, unsigned short cycleTime);

    // A two-wheel obstacle-avoidance command from the distance readings
    // (with a little randomness), written to motorSpeeds[0] and [1].
    void CalcBraitenberg(float* motorSpeeds);

    // Replaces the implementation by a new one of `kheperaType` (basic or
    // extension board), unconnected. False, and nothing changed, for
    // KHEPERA_UNDEFINED or any other value.
    bool SetImpl(KheperaType kheperaType);
    // Installs an implementation made elsewhere (a stand-in that plays a
    // protocol), which must share this robot's sensor mask; null changes nothing.
    void SetImpl(std::unique_ptr<KheperaImpl> impl)
    {
        if (impl)
            mImpl = std::move(impl);
    }
    KheperaImpl* GetImpl() const { return mImpl.get(); }
    KheperaType GetKheperaType() const { return mImpl->GetType(); }

    unsigned char* GetDistanceData() { return mDistanceData; }
    unsigned char* GetFloorData() { return mFloorData; }
    unsigned char* GetAmbientData() { return mAmbientData; }
    unsigned char* GetVisionData() { return mVisionData; }
    unsigned char* GetAnalogData() { return mAnalogData; }
    signed char GetSpeedLeft() const { return mSpeedLeft; }
    signed char GetSpeedRight() const { return mSpeedRight; }
    signed char GetDeltaPositionLeft() const { return mDPLeft; }
    signed char GetDeltaPositionRight() const { return mDPRight; }
    // The implementation's counts while the matching group is enabled, else 0.
    unsigned char GetNumDistance();
    unsigned char GetNumFloorSensors();
    unsigned char GetNumVision();
    unsigned char GetNumAnalog();
    unsigned short GetEmbeddedFitness() const { return mImpl->GetEmbeddedFitness(); }
    unsigned short GetActualEmbeddedNumCycles() const { return mImpl->GetActualEmbeddedNumCycles(); }

    static wxString GetStaticXMLType() { return "robot-khepera"; }

protected:
    void PaintSensorData(wxDC& dc, wxPoint& position, wxSize& size) override;

private:
    // The implementation, holding this robot's current link.
    KheperaImpl* Impl();
    bool LinkConnected() const;
    // A read's common frame: 1 without a connected link, SetChanged on success.
    signed char AfterRead(signed char result);
    // Draws one row of grey squares or bars.
    void PaintValues(wxDC& dc, const wxString& label, const unsigned char* data, int count, int x, int y,
                     bool bars);

    std::unique_ptr<KheperaImpl> mImpl;
    unsigned char mDistanceData[MAX_SENSOR_VALUES];
    unsigned char mFloorData[MAX_SENSOR_VALUES];
    unsigned char mAmbientData[MAX_SENSOR_VALUES];
    unsigned char mVisionData[MAX_SENSOR_VALUES];
    unsigned char mAnalogData[MAX_SENSOR_VALUES];
    // Written by the worker, read by the view while it paints.
    std::atomic<signed char> mSpeedLeft;
    std::atomic<signed char> mSpeedRight;
    std::atomic<signed char> mDPLeft;
    std::atomic<signed char> mDPRight;
};

#endif
