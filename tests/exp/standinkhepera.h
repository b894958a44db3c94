#ifndef MORAVEL_TESTS_EXP_STANDINKHEPERA_H
#define MORAVEL_TESTS_EXP_STANDINKHEPERA_H

#include <memory>
#include <utility>
#include <vector>

#include "robot/khepera.h"
#include "robot/khepera/kheperaimpl.h"
#include "support/scriptedlink.h"
#include "utils/xml/xmlelement.h"

// A Khepera implementation for experiment tests that plays a robot with a
// camera of any pixel count: its readings are whatever the test puts in,
// and it records the motor commands and flags it is sent and counts the
// floor and distance reads.
class StandInKhepImpl : public KheperaImpl
{
public:
    StandInKhepImpl(unsigned int* sensorMask, unsigned char numVision)
        : KheperaImpl(sensorMask), mNumVision(numVision)
    {
    }

    std::vector<unsigned char> vision;    // the next vision reading
    std::vector<unsigned char> distances; // the next distance reading (8)
    std::vector<unsigned char> floor;     // the next floor reading
    int floorReads = 0, distanceReads = 0;
    signed char speedLeft = 0, speedRight = 0;
    signed char deltaLeft = 0, deltaRight = 0;
    std::vector<std::pair<int, int>> motors;
    std::vector<std::pair<int, bool>> flags;

    void Load(XMLElement*, XMLLoader*) override {}
    XMLElement* SaveSelf() override { return new XMLElement("khepimpl-standin"); }
    signed char Connect() override { return 0; }
    signed char ReadEncoders(signed char& left, signed char& right) override
    {
        left = speedLeft;
        right = speedRight;
        return 0;
    }
    signed char ReadDeltaPosition(signed char& left, signed char& right) override
    {
        left = deltaLeft;
        right = deltaRight;
        return 0;
    }
    signed char ReadDistanceSensors(unsigned char* data) override
    {
        ++distanceReads;
        for (size_t i = 0; i < distances.size(); ++i)
            data[i] = distances[i];
        return 0;
    }
    signed char ReadFloorSensor(unsigned char* data) override
    {
        ++floorReads;
        for (size_t i = 0; i < floor.size(); ++i)
            data[i] = floor[i];
        return 0;
    }
    signed char ReadVisionSensors(unsigned char* data) override
    {
        for (size_t i = 0; i < vision.size() && i < mNumVision; ++i)
            data[i] = vision[i];
        return 0;
    }
    signed char SetMotors(signed char left, signed char right) override
    {
        motors.emplace_back(left, right);
        return 0;
    }
    signed char SetFlag(unsigned char type, bool enable) override
    {
        flags.emplace_back(type, enable);
        return 0;
    }
    unsigned char GetNumVision() override { return mNumVision; }
    unsigned char GetNumFloorSensors() override { return (unsigned char)floor.size(); }

private:
    unsigned char mNumVision;
};

// A Khepera on a connected scripted link whose implementation is a
// StandInKhepImpl with `numVision` pixels.
class StandInKhepera : public Khepera
{
public:
    explicit StandInKhepera(unsigned char numVision)
    {
        std::unique_ptr<StandInKhepImpl> impl(new StandInKhepImpl(&mSensorMask, numVision));
        mStandIn = impl.get();
        SetImpl(std::move(impl));
        SetCommLink(&mLink);
        mLink.SetConnected(true);
        Initialize();
    }
    StandInKhepImpl& StandIn() { return *mStandIn; }
    ScriptedLink& Link() { return mLink; }

private:
    ScriptedLink mLink;
    StandInKhepImpl* mStandIn;
};

#endif
