#ifndef MORAVEL_EXP_KHEPERAEXPERIMENT_H
#define MORAVEL_EXP_KHEPERAEXPERIMENT_H

#include "exp/experiment.h"

class Khepera;

// Obstacle avoidance with the Khepera's eight infrared proximity sensors.
// Inputs: the eight distance readings scaled to [0, 1]. Outputs: two pairs,
// left = motor scale x (o0 - o1), right = motor scale x (o2 - o3). Every
// epoch begins with ten cycles of the robot's Braitenberg reflex, which
// drives it away from whatever the previous individual left it facing.
// Fitness per cycle rewards fast, straight, forward motion measured from the
// wheel speeds: 1.0 straight ahead at full commanded speed, 0.5 standing
// still, 0.3 turning on the spot.
class KheperaExperiment : public Experiment
{
public:
    static const wxString ItemDesc;
    static constexpr unsigned char NUM_INPUTS = 8;
    static constexpr unsigned char NUM_OUTPUTS = 4;
    // Epoch preparation: cycles 0 ... REFLEX_CYCLES - 1 drive by reflex.
    static constexpr unsigned short REFLEX_CYCLES = 10;
    static constexpr unsigned char DEFAULT_MOTOR_SCALE = 20;
    // The largest motor scale whose commands fit a signed byte.
    static constexpr unsigned char MAX_MOTOR_SCALE = 127;

    KheperaExperiment();
    ~KheperaExperiment() override;

    unsigned char GetNumSensorNeurons() override;
    unsigned char GetNumOutputNeurons() override;
    // Takes the robot as a Khepera (1 with a status line when it is not one)
    // and lets it read only wheel speeds and distances.
    signed char InitRobot() override;
    // Cycles 0 ... 9: one reflex step each (read the distances, send the
    // Braitenberg command), result 1; from cycle 10 on: 0.
    signed char InitEpoch(unsigned short cycle) override;
    signed char SetNNInput() override;
    // The robot's code of the wheel command.
    signed char ProcessNNOutput() override;
    float ComputeFitness() override;

    // "motor_scale": a value outside 1 ... 127 keeps the current scale and
    // is reported on the status line.
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    wxString GetShortXMLName() override;
    wxString GetDesc() const override;

    unsigned char GetMotorScale() const { return mMotorScale; }
    // False, and the scale unchanged, outside 1 ... 127.
    bool SetMotorScale(int motorScale);

    static wxString GetStaticXMLType() { return "experiment-khepera"; }

private:
    // Motor command for a full output difference of 1.
    unsigned char mMotorScale;
    Khepera* mKhepera;
};

#endif
