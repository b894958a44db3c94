#ifndef MORAVEL_EXP_MIRABELEXPERIMENT_H
#define MORAVEL_EXP_MIRABELEXPERIMENT_H

#include "exp/experiment.h"

class Mirabel;

// Passes the network outputs to the hovering robot Mirabel. 8 inputs, all 0;
// 4 outputs; the propellers get o0 - o1 and o2 - o3, the third value stays
// 1. The fitness is always 0.
class MirabelExperiment : public Experiment
{
public:
    static const wxString ItemDesc;
    static constexpr unsigned char NUM_INPUTS = 8;
    static constexpr unsigned char NUM_OUTPUTS = 4;

    MirabelExperiment();
    ~MirabelExperiment() override;

    unsigned char GetNumSensorNeurons() override;
    unsigned char GetNumOutputNeurons() override;
    // Fails (1, with a status line) when the robot is not Mirabel.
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

    static wxString GetStaticXMLType() { return "experiment-mirabel"; }

private:
    // A setting only: it does not influence the motor commands.
    unsigned short mMotorScale;
    float mMotorSpeeds[3];
    Mirabel* mMirabel;
};

#endif
