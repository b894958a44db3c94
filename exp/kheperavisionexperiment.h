#ifndef MORAVEL_EXP_KHEPERAVISIONEXPERIMENT_H
#define MORAVEL_EXP_KHEPERAVISIONEXPERIMENT_H

#include <memory>
#include <vector>

#include "exp/experiment.h"
#include "exp/kheperavisionsettings.h"
#include "exp/odometrytrack.h"

class Khepera;
class LaplaceFilter;

// How the vision experiment scores the forward motion of a cycle.
enum KhepVisFitnessType
{
    KHEPVIS_FITNESS_NO_BACK_MOTOR = 0,            // both wheels must turn forward
    KHEPVIS_FITNESS_NO_BACK_MOTION = 1,           // the mean motion must be forward
    KHEPVIS_FITNESS_EXPLICIT = 2,                 // speed, straightness and forward motion
    KHEPVIS_FITNESS_STRAIGHT_MOVE_ONLY_SIMPLE = 3 // forward, and only when straight
};

// Vision-based navigation: a Khepera steered from its one-dimensional
// vision sensor alone. The network sees a row of pixels, either from a
// linear camera (25 pixels, edge-filtered by a Laplace filter) or from the
// extension board's motion detector (32 signed values); it drives the wheels
// with one output per wheel or with a push-pull pair per wheel. The fitness
// rewards forward motion measured by the wheel speeds. Every epoch begins
// with ten cycles of the robot's obstacle-avoidance reflex.
//
// Codes: 0 success; 1 the robot is not a Khepera; 2 the robot delivers fewer
// vision values than the experiment needs pixels; otherwise the robot's.
class KheperaVisionExperiment : public Experiment
{
public:
    static const wxString ItemDesc;
    static constexpr unsigned char LINEAR_CAMERA_PIXELS = KheperaVisionSettings::LINEAR_CAMERA_PIXELS;
    static constexpr unsigned char MOTION_DETECTOR_PIXELS = KheperaVisionSettings::MOTION_DETECTOR_PIXELS;
    static constexpr unsigned short REFLEX_CYCLES = 10;
    static constexpr unsigned char DEFAULT_MOTOR_SCALE = 12;
    static constexpr unsigned char MAX_MOTOR_SCALE = KheperaVisionSettings::MAX_MOTOR_SCALE;
    static constexpr signed char ERR_NOT_KHEPERA = 1;
    static constexpr signed char ERR_TOO_FEW_PIXELS = 2;

    KheperaVisionExperiment();
    ~KheperaVisionExperiment() override;

    unsigned char GetNumSensorNeurons() override;
    unsigned char GetNumOutputNeurons() override;
    // Takes the robot as a Khepera, lets it read speeds, distances and
    // vision (and delta positions when already enabled), creates the pixel
    // selection and the filter. Fails with a status line when the robot
    // delivers fewer vision values than there are pixels.
    signed char InitRobot() override;
    // Cycle 0: virtual wall off, then a reflex step; cycles 1 ... 9: a reflex
    // step (result 1); from cycle 10: virtual wall on, result 0.
    signed char InitEpoch(unsigned short cycle) override;
    // Every step-th vision byte (step = vision values / pixels): motion
    // values as signed bytes / 128, camera pixels through the filter.
    signed char SetNNInput() override;
    // Push-pull: left = scale x (o3 - o2), right = scale x (o1 - o0); single
    // outputs: 2 x scale x (o - 0.5). Commands are limited to -127 ... 127.
    signed char ProcessNNOutput() override;
    float ComputeFitness() override;
    // Output scheme, sensor type, motor scale and fitness type.
    void Configure() override;
    void LogLegenda(Logger* logger) override;
    // Every input, then every output, "%.2f " each.
    void Log(Logger* logger) override;
    // The selected and the preprocessed pixels as grey squares and, with
    // delta positions, the odometry track. Nothing before InitRobot.
    void PaintExperiment(wxDC& dc, wxPoint& position, wxSize& size) override;

    // Values the dialogs would refuse keep the current setting, with a
    // status line naming the attribute.
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    wxString GetShortXMLName() override;
    wxString GetDesc() const override;

    unsigned char GetNumPixels() const { return mNumPixels; }
    unsigned char GetMotorScale() const { return mMotorScale; }
    // False, and the scale unchanged, outside 1 ... 128.
    bool SetMotorScale(int motorScale);
    bool GetPushPull() const { return mPushPull; }
    void SetPushPull(bool pushPull) { mPushPull = pushPull; }
    bool GetMotion() const { return mMotion; }
    // Also sets the number of pixels (32 for the motion detector, else 25).
    void SetMotion(bool motion);
    KhepVisFitnessType GetFitnessType() const { return mFitnessType; }
    // False, and the type unchanged, for a value that is no fitness type.
    bool SetFitnessType(int fitnessType);
    // The pixels selected in the last SetNNInput and the filter's output for
    // them; empty before InitRobot.
    std::vector<unsigned char> GetVisionSelection() const { return mVisionSelection; }
    std::vector<float> GetVisionInput() const;
    size_t GetTrackLength() const { return mTrack.GetLength(); }

    static wxString GetStaticXMLType() { return "experiment-kheperavision"; }

    // The fitness of a cycle with normalised wheel speeds vl and vr.
    static float Fitness(KhepVisFitnessType type, float vl, float vr);

private:
    // Drops what InitRobot made for another pixel count.
    void Unprepare();
    KheperaVisionSettings Settings() const { return KheperaVisionSettings{mPushPull, mMotion, mMotorScale}; }
    void Apply(const KheperaVisionSettings& settings);

    unsigned char mNumPixels;
    unsigned char mMotorScale;
    bool mPushPull;
    bool mMotion;
    KhepVisFitnessType mFitnessType;
    Khepera* mKhepera;
    std::unique_ptr<LaplaceFilter> mLaplaceFilter;
    std::vector<unsigned char> mVisionSelection;
    // The filter's output for the last selection (owned by the filter).
    const float* mVisionInput;
    // A copy of the outputs the last ProcessNNOutput used, for the log: the
    // network itself is deleted after every individual.
    std::vector<float> mOutput;
    OdometryTrack mTrack;
};

#endif
