#ifndef MORAVEL_EXP_OUTPUTDIFFERENCEEXPERIMENT_H
#define MORAVEL_EXP_OUTPUTDIFFERENCEEXPERIMENT_H

#include "exp/experiment.h"

// The minimal experiments of the robots without sensors worth learning from
// (the Dummy and the hovering robot): 8 inputs, 4 outputs, the motors get
// o0 - o1 and o2 - o3 while the third motor value stays 1, and the fitness
// is always 0. Subclasses choose the robot and what the inputs hold.
class OutputDifferenceExperiment : public Experiment
{
public:
    static constexpr unsigned char NUM_INPUTS = 8;
    static constexpr unsigned char NUM_OUTPUTS = 4;

    OutputDifferenceExperiment();
    ~OutputDifferenceExperiment() override;

    unsigned char GetNumSensorNeurons() override;
    unsigned char GetNumOutputNeurons() override;
    signed char InitEpoch(unsigned short cycle) override;
    // Reads the robot's sensors (the result does not matter), fills every
    // input with NextInput() and hands the vector to the network.
    signed char SetNNInput() override;
    signed char ProcessNNOutput() override;
    float ComputeFitness() override;

    // "motor_scale", saved as an int and read as a byte (300 loads as 44).
    void Load(XMLElement* element, XMLLoader* loader) override;
    // The element is named by the subclass's GetShortXMLName().
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;

    unsigned short GetMotorScale() const { return mMotorScale; }
    void SetMotorScale(unsigned short motorScale) { mMotorScale = motorScale; }
    // The motor vector last passed to the robot.
    const float* GetMotorSpeeds() const { return mMotorSpeeds; }

protected:
    // The value of one input in the current cycle.
    virtual float NextInput() = 0;

private:
    // A setting only: it does not influence the motor commands.
    unsigned short mMotorScale;
    float mMotorSpeeds[3];
};

#endif
