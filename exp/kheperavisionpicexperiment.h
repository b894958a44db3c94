#ifndef MORAVEL_EXP_KHEPERAVISIONPICEXPERIMENT_H
#define MORAVEL_EXP_KHEPERAVISIONPICEXPERIMENT_H

#include <vector>

#include "exp/experiment.h"
#include "exp/iembeddednnexperiment.h"
#include "exp/odometrytrack.h"

class Khepera;

// Vision-based navigation for a Khepera with the extension board, made for
// the board's embedded networks: up to 32 camera pixels feed a network of
// 32 inputs and 2 outputs that drives the wheels, and the fitness rewards
// forward motion. Pixels the camera lacks are dummy inputs of 0.5. The
// network may run on the computer (normal and simulation evaluation) or on
// the board itself (embedded evaluation): the genome is uploaded, the board
// runs each epoch and reports its cycles and summed forward speed. Every
// epoch begins with twenty cycles of the robot's obstacle-avoidance reflex,
// with the board's virtual wall off; the network drives with it on.
//
// Codes: 0 success; 1 the robot is not a Khepera; 2 the robot delivers more
// pixels than the network has inputs; 11 embedded evaluation with a network
// that cannot run on the board; otherwise the robot's.
class KheperaVisionPicExperiment : public Experiment, public IEmbeddedNNExperiment
{
public:
    static const wxString ItemDesc;
    static constexpr unsigned char NumPixels = 32;
    static constexpr unsigned char NUM_OUTPUTS = 2;
    static constexpr unsigned short REFLEX_CYCLES = 20;
    static constexpr unsigned char DEFAULT_MOTOR_SCALE = 12;
    // The largest scale whose wheel commands fit a signed byte.
    static constexpr unsigned char MAX_MOTOR_SCALE = 127;
    static constexpr signed char ERR_NOT_KHEPERA = 1;
    static constexpr signed char ERR_TOO_MANY_PIXELS = 2;
    static constexpr signed char ERR_NOT_EMBEDDED = 11;

    KheperaVisionPicExperiment();
    ~KheperaVisionPicExperiment() override;

    unsigned char GetNumSensorNeurons() override;
    unsigned char GetNumOutputNeurons() override;
    // Takes the robot as a Khepera that reads speeds, distances and vision
    // (and delta positions when already enabled); its pixels beyond 32 are
    // refused, those missing become dummy inputs (with a status line).
    signed char InitRobot() override;
    // Cycle 0: virtual wall off, then a reflex step; cycles 1 ... 19: a
    // reflex step (result 1); from cycle 20: virtual wall on, result 0.
    signed char InitEpoch(unsigned short cycle) override;
    // Pixel bytes / 255, dummies 0.5.
    signed char SetNNInput() override;
    // 2 x motor scale x (o - 0.5) for each wheel, limited to -127 ... 127.
    signed char ProcessNNOutput() override;
    // (left + right speed) / motor scale / 2, 0 when negative.
    float ComputeFitness() override;
    // "NeuronInput[0..32] Output[0..2]".
    void LogLegenda(Logger* logger) override;
    // Every input, then every output, "%.2f " each.
    void Log(Logger* logger) override;
    // "Visual input": the real pixels as grey squares and, with delta
    // positions, the odometry track. Nothing before InitRobot.
    void PaintExperiment(wxDC& dc, wxPoint& position, wxSize& size) override;

    // The embedded network's genome buffer to the robot.
    signed char SetEmbeddedGenome() override;
    signed char StartEmbeddedEpoch(unsigned short numCycles, unsigned short cycleTime) override;
    // The board's summed speeds / motor scale / 2.
    float GetEmbeddedFitness() override;
    unsigned short GetActualEmbeddedNumCycles() override;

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
    unsigned char GetNumDummyInputs() const { return mNumDummyInputs; }
    size_t GetTrackLength() const { return mTrack.GetLength(); }

    static wxString GetStaticXMLType() { return "experiment-kheperavisionpic"; }

private:
    // Pixels of the robot's camera that feed the network.
    unsigned RealPixels() const { return (unsigned)NumPixels - mNumDummyInputs; }

    unsigned char mNumDummyInputs;
    unsigned char mMotorScale;
    Khepera* mKhepera;
    // The 32 normalised pixel values of the last cycle (dummies included).
    std::vector<float> mVisionInput;
    // A copy of the outputs the last ProcessNNOutput used, for the log: the
    // network itself is deleted after every individual.
    std::vector<float> mOutput;
    OdometryTrack mTrack;
};

#endif
