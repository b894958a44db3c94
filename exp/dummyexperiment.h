#ifndef MORAVEL_EXP_DUMMYEXPERIMENT_H
#define MORAVEL_EXP_DUMMYEXPERIMENT_H

#include "exp/experiment.h"

class Dummy;

// Drives the Dummy robot with random inputs: it exercises the whole
// evaluation chain without hardware and always scores 0.
// 8 inputs (uniform in [0, 1] every cycle), 4 outputs; the motors get
// o0 - o1 and o2 - o3, the third motor value stays 1.
class DummyExperiment : public Experiment
{
public:
    static const wxString ItemDesc;
    static constexpr unsigned char NUM_INPUTS = 8;
    static constexpr unsigned char NUM_OUTPUTS = 4;

    DummyExperiment();
    ~DummyExperiment() override;

    unsigned char GetNumSensorNeurons() override;
    unsigned char GetNumOutputNeurons() override;
    // Fails (1, with a status line) when the robot is not a Dummy.
    signed char InitRobot() override;
    signed char InitEpoch(unsigned short cycle) override;
    signed char SetNNInput() override;
    signed char ProcessNNOutput() override;
    float ComputeFitness() override;

    // "motor_scale", saved as an int and read as a byte (300 loads as 44).
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    wxString GetShortXMLName() override;
    wxString GetDesc() const override;

    unsigned short GetMotorScale() const { return mMotorScale; }
    void SetMotorScale(unsigned short motorScale) { mMotorScale = motorScale; }
    // The motor vector last passed to the robot.
    const float* GetMotorSpeeds() const { return mMotorSpeeds; }

    static wxString GetStaticXMLType() { return "experiment-dummy"; }

private:
    // A setting only: it does not influence the motor commands.
    unsigned short mMotorScale;
    float mMotorSpeeds[3];
    Dummy* mDummy;
};

#endif
