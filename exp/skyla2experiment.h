#ifndef MORAVEL_EXP_SKYLA2EXPERIMENT_H
#define MORAVEL_EXP_SKYLA2EXPERIMENT_H

#include "exp/experiment.h"
#include "exp/iembeddednnexperiment.h"

class Skyla2;

// Vision-based navigation with the indoor airship: six vision values feed a
// network of two outputs that set the forward and the yaw propeller, and the
// fitness is the airship's forward speed. The network runs on the computer
// (normal and simulation evaluation) or on the airship's board (embedded
// evaluation: the genome is uploaded, the board runs each epoch and reports
// its cycles and summed speed).
//
// Codes: 0 success; 1 the robot is not the airship; 11 embedded evaluation
// with a network that cannot run on the board; otherwise the robot's.
class Skyla2Experiment : public Experiment, public IEmbeddedNNExperiment
{
public:
    static const wxString ItemDesc;
    static constexpr unsigned char NUM_INPUTS = 6;
    static constexpr unsigned char NUM_OUTPUTS = 2;
    // Propeller command for a full output swing either way.
    static constexpr float MOTOR_RANGE = 127.0f;
    static constexpr signed char ERR_NOT_SKYLA2 = 1;
    static constexpr signed char ERR_NOT_EMBEDDED = 11;

    Skyla2Experiment();
    ~Skyla2Experiment() override;

    unsigned char GetNumSensorNeurons() override;
    unsigned char GetNumOutputNeurons() override;
    signed char InitRobot() override;
    // No preparation.
    signed char InitEpoch(unsigned short cycle) override;
    // The first six vision bytes / 255.
    signed char SetNNInput() override;
    // (o - 0.5) x 127, truncated, for the forward and the yaw propeller.
    signed char ProcessNNOutput() override;
    // The airship's speed, 0 when negative.
    float ComputeFitness() override;
    // Writes nothing: the airship logs its own readings.
    void LogLegenda(Logger* logger) override;
    void Log(Logger* logger) override;
    // "Preprocessed vision": the six inputs as grey squares.
    void PaintExperiment(wxDC& dc, wxPoint& position, wxSize& size) override;

    signed char SetEmbeddedGenome() override;
    signed char StartEmbeddedEpoch(unsigned short numCycles, unsigned short cycleTime) override;
    // The board's summed speed.
    float GetEmbeddedFitness() override;
    unsigned short GetActualEmbeddedNumCycles() override;

    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    wxString GetShortXMLName() override;
    wxString GetDesc() const override;

    const unsigned char* GetVisionValues() const { return mVisionValues; }

    static wxString GetStaticXMLType() { return "experiment-skyla2"; }

private:
    Skyla2* mSkyla;
    // The raw vision values of the last cycle (the first six are used).
    unsigned char mVisionValues[25];
};

#endif
