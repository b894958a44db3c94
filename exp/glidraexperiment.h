#ifndef MORAVEL_EXP_GLIDRAEXPERIMENT_H
#define MORAVEL_EXP_GLIDRAEXPERIMENT_H

#include "exp/experiment.h"

class Glidra;

// Vision-based navigation with the indoor flyer: declared with the camera's
// 25 inputs and 2 outputs, it prepares the robot's sensors and otherwise
// does nothing yet. The network gets a vector of zeros every cycle (an
// input it can compute on), the flyer no command, and every cycle scores 0.
//
// Codes: 0 success; 1 the robot is not the flyer.
class GlidraExperiment : public Experiment
{
public:
    static const wxString ItemDesc;
    static constexpr unsigned char NumPixels = 25;
    static constexpr unsigned char NUM_OUTPUTS = 2;
    static constexpr unsigned short PREPARATION_CYCLES = 10;
    static constexpr signed char ERR_NOT_GLIDRA = 1;

    GlidraExperiment();
    ~GlidraExperiment() override;

    unsigned char GetNumSensorNeurons() override;
    unsigned char GetNumOutputNeurons() override;
    // Takes the robot as the flyer that reads speed and vision.
    signed char InitRobot() override;
    // Ten idle cycles (result 1), then 0.
    signed char InitEpoch(unsigned short cycle) override;
    // Hands the network its zero inputs.
    signed char SetNNInput() override;
    // Nothing is sent.
    signed char ProcessNNOutput() override;
    float ComputeFitness() override;
    // "NeuronInput[0..24] Output[0..2]"; the cycles write nothing.
    void LogLegenda(Logger* logger) override;
    void Log(Logger* logger) override;

    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    wxString GetShortXMLName() override;
    wxString GetDesc() const override;

    static wxString GetStaticXMLType() { return "experiment-glidra"; }

private:
    Glidra* mGlidra;
};

#endif
