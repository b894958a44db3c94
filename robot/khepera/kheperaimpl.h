#ifndef MORAVEL_ROBOT_KHEPERA_KHEPERAIMPL_H
#define MORAVEL_ROBOT_KHEPERA_KHEPERAIMPL_H

#include <wx/string.h>

#include "robot/iembeddednnrobot.h"
#include "utils/xml/xmlserializable.h"

class CommLink;

// The protocol implementations a Khepera can use.
enum KheperaType
{
    KHEPERA_UNDEFINED = 0,
    KHEPERA_BASIC = 1, // the robot's own ASCII serial protocol
    KHEPERA_TERVIX = 2 // the byte packets of the extension board
};

// The wire protocol of a Khepera. The robot class (Khepera) decides what to
// read and how to scale motor commands; an implementation only talks to the
// robot over the link it is given before every connection (not owned).
// It shares the robot's sensor mask through a pointer, so an
// implementation's Configure can change which sensors the robot reads.
//
// Arrays handed to the read operations hold at least as many entries as
// the matching count (GetNumDistance(), GetNumVision(), ...).
// Codes: 0 success; the implementation lists its own; 123 not supported.
class KheperaImpl : public XMLSerializable, public IEmbeddedNNRobot
{
public:
    // Code of an operation this implementation does not support.
    static constexpr signed char ERR_NOT_SUPPORTED = 123;
    static const int mNumKhepTypes = 3;
    // Element names of the implementations, indexed by KheperaType.
    static const wxString mXMLKheperaNames[mNumKhepTypes];

    explicit KheperaImpl(unsigned int* sensorMask);

    // --- settings ---
    void Load(XMLElement* element, XMLLoader* loader) override = 0;
    // An element named GetShortXMLName() without attributes; subclasses call
    // it and add their own.
    XMLElement* SaveSelf() override = 0;
    void SaveChilds(XMLSaver* saver) override;
    wxString GetXMLName() override;
    void SetParentName(const wxString& name) override;

    ~KheperaImpl() override;

    // Opens the link and prepares the robot.
    virtual signed char Connect() = 0;
    virtual signed char ReadEncoders(signed char& speedLeft, signed char& speedRight) = 0;
    virtual signed char ReadDeltaPosition(signed char& dPLeft, signed char& dPRight) = 0;
    virtual signed char ReadDistanceSensors(unsigned char* distanceData) = 0;
    virtual signed char ReadFloorSensor(unsigned char* floorData) = 0;
    virtual signed char ReadAmbientLightSensors(unsigned char* ambientData);
    virtual signed char ReadVisionSensors(unsigned char* visionData);
    virtual signed char ReadAnalogSensors(unsigned char* analogData);
    virtual signed char SetMotors(signed char speedL, signed char speedR) = 0;
    virtual signed char SetLED(unsigned char num, bool enable);
    virtual signed char SetFlag(unsigned char type, bool enable);
    virtual signed char ManualControl(int* jsButtons, float* jsAxes);
    // Embedded networks are not supported by default (code 1).
    signed char SetEmbeddedGenome(unsigned char* genomeBuffer, unsigned short genomeBufferSize) override;
    signed char StartEmbeddedEpoch(unsigned short numCycles, unsigned short cycleTime) override;
    virtual wxString GetDesc();
    virtual unsigned char GetNumDistance();
    virtual unsigned char GetNumFloorSensors();
    virtual unsigned char GetNumVision();
    virtual unsigned char GetNumAnalog();
    // Asks the user for the implementation's options.
    virtual void Configure();
    virtual wxString GetShortXMLName();

    void SetCommLink(CommLink* commLink) { mCommLink = commLink; }
    CommLink* GetCommLink() const { return mCommLink; }
    KheperaType GetType() const { return mType; }

    // The type whose element name is exactly `tagName`; KHEPERA_UNDEFINED
    // for any other name.
    static KheperaType GetKheperaTypeByXMLTagName(const wxString& tagName);
    static wxString GetStaticXMLType() { return "khepimpl"; }

protected:
    bool SensorEnabled(unsigned int bits) const { return (*mpSensorMask & bits) == bits; }
    void SetSensorEnabled(unsigned int bits, bool enable);

    unsigned int* mpSensorMask;
    KheperaType mType;
    CommLink* mCommLink;
};

#endif
