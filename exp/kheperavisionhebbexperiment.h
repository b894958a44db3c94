#ifndef MORAVEL_EXP_KHEPERAVISIONHEBBEXPERIMENT_H
#define MORAVEL_EXP_KHEPERAVISIONHEBBEXPERIMENT_H

#include <memory>
#include <vector>

#include "exp/experiment.h"
#include "exp/kheperadrive.h"

class Khepera;
class SangerRule;

// Vision-based object distinction with Hebbian learning: a Khepera must tell
// two kinds of objects apart by sight and go towards the right one. A bright
// floor zone is rewarded and a dark one punished (read by the floor
// sensor). The network sees four proximity values and five
// principal-component projections of the camera row (16 sampled pixels);
// the principal directions are recomputed from the frames recorded during
// the epoch, at cycles 10, 20, 30, ... and at the last frame the record
// holds. Before each epoch a random wander takes the robot away from the
// walls and off the marked zones.
//
// An epoch longer than the record (300 cycles) goes on being projected with
// the directions of the last analysis; the frames beyond it are not
// recorded, which is reported once per run.
//
// Codes: 0 success; 1 the robot is not a Khepera; 2 the camera has fewer
// pixels than the 16 the projection samples; otherwise the robot's.
class KheperaVisionHebbExperiment : public Experiment
{
public:
    static const wxString ItemDesc;
    static constexpr unsigned char NumPixels = 16;
    static constexpr unsigned char NumDistance = 4;
    static constexpr unsigned char NumNeuronsSanger = 5;
    static constexpr unsigned short NUM_MAX_CYCLE = 300;
    static constexpr unsigned char DEFAULT_MOTOR_SCALE = 10;
    static constexpr unsigned char MAX_MOTOR_SCALE = 128;
    static constexpr signed char ERR_NOT_KHEPERA = ERR_KHEPERA_NOT_KHEPERA;
    static constexpr signed char ERR_TOO_FEW_PIXELS = ERR_KHEPERA_TOO_FEW_PIXELS;
    // The principal directions are recomputed every this many cycles.
    static constexpr unsigned short ANALYSIS_PERIOD = 10;

    KheperaVisionHebbExperiment();
    ~KheperaVisionHebbExperiment() override;

    unsigned char GetNumSensorNeurons() override;
    unsigned char GetNumOutputNeurons() override;
    // Takes the robot as a Khepera reading speeds, distances, vision and the
    // floor; fails with a status line when its camera has fewer than 16 pixels.
    signed char InitRobot() override;
    // One wander step per cycle: at least 50 cycles of random wander (more
    // on a marked zone, up to cycle 114), then up to five wall-leaving steps
    // (up to cycle 119); then the record restarts and the virtual wall goes on.
    signed char InitEpoch(unsigned short cycle) override;
    // Proximity pairs, then the five projections of the camera row.
    signed char SetNNInput() override;
    // left = scale x (o0 - 0.5), right = scale x (o1 - 0.5).
    signed char ProcessNNOutput() override;
    // The floor reading's score (FloorFitness); keeps 255 - reading for the drawing.
    float ComputeFitness() override;
    void LogLegenda(Logger* logger) override;
    void Log(Logger* logger) override;
    // The standardised pixels, the projections, the proximity inputs and the
    // floor as grey rectangles.
    void PaintExperiment(wxDC& dc, wxPoint& position, wxSize& size) override;

    // A motor scale outside 1 ... 128 keeps the current one, with a status line.
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    wxString GetShortXMLName() override;
    wxString GetDesc() const override;

    // True when any of the eight readings is above 230.
    bool LeaveWallBrownian(const unsigned char* d);
    // True when both sensors of a neighbouring front pair read above 250.
    bool LeaveWall(const unsigned char* d);
    // Adds a random step (uniform in [-8, 8] plus 3 and a draw of 0 ... 2) to
    // both speeds, limited to +-motor scale.
    void BrownianMotion(signed char* speed);

    unsigned char GetMotorScale() const { return mMotorScale; }
    // False, and the scale unchanged, outside 1 ... 128.
    bool SetMotorScale(int motorScale);
    unsigned char GetFloorInput() const { return mFloorInput; }
    unsigned short GetCycleMotion() const { return mCycleMotion; }
    unsigned char GetStateCycle() const { return mStateCycle; }
    unsigned short GetNumCycleSanger() const { return mNumCycleSanger; }
    const SangerRule& GetSangerRule() const { return *mSangerRule; }

    static wxString GetStaticXMLType() { return "experiment-kheperavisionhebb"; }

    // The fitness of a floor reading: 1 on the bright zone (210 ... 255),
    // -1 on the dark one (0 ... 61), graded between.
    static float FloorFitness(unsigned char floor);

private:
    // A step of the preparation's wander: the reflex near a wall, else random.
    void WanderStep(const unsigned char* d);
    void BrownianStep();
    // Records and analyses this cycle's camera row, then projects it.
    void ProjectVision();

    unsigned char mNumNeurons;
    unsigned char mMotorScale;
    unsigned char mFloorInput;
    Khepera* mKhepera;
    std::unique_ptr<SangerRule> mSangerRule;
    // The rule's standardised pixels and projections of the last cycle.
    const float* mVisionInput;
    std::vector<float> mDistanceInput;
    const float* mVisionOutput;
    unsigned short mNumMaxCycle;
    unsigned short mNumCycleSanger;
    std::vector<float> mOutput;
    unsigned char mStateCycle;
    unsigned short mCycleMotion;
    signed char mSpeedBrown[2];
    bool mLWB_active;
    bool mLW_active;
    // The end of the record was reported in this run.
    bool mRecordEndReported;
};

#endif
