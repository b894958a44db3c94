#ifndef MORAVEL_EXP_KHEPERACAMERAEXPERIMENT_H
#define MORAVEL_EXP_KHEPERACAMERAEXPERIMENT_H

#include <memory>
#include <vector>

#include "exp/experiment.h"
#include "exp/kheperadrive.h"
#include "exp/odometrytrack.h"

class Khepera;
class LaplaceFilter;
class XMLElement;

// What the Khepera experiments that steer from a row of camera pixels share
// (vision navigation, moving-obstacle avoidance): the output scheme (four
// outputs in push-pull pairs or two single outputs), the visual sensor (a
// linear camera of 25 pixels or the extension board's motion detector of
// 32 values) and the motor scale, with their questions and settings-file
// attributes (motor_scale, push_pull, motion); the wheel commands, the
// pixel selection, the log of inputs and outputs and the drawing of the
// pixel rows and the odometry track.
class KheperaCameraExperiment : public Experiment
{
public:
    static constexpr unsigned char LINEAR_CAMERA_PIXELS = 25;
    static constexpr unsigned char MOTION_DETECTOR_PIXELS = 32;
    static constexpr unsigned char DEFAULT_MOTOR_SCALE = 12;
    static constexpr unsigned char MAX_MOTOR_SCALE = 128;
    static constexpr signed char ERR_NOT_KHEPERA = ERR_KHEPERA_NOT_KHEPERA;
    static constexpr signed char ERR_TOO_FEW_PIXELS = ERR_KHEPERA_TOO_FEW_PIXELS;

    ~KheperaCameraExperiment() override;

    unsigned char GetNumSensorNeurons() override;
    unsigned char GetNumOutputNeurons() override;
    // Push-pull: left = scale x (o3 - o2), right = scale x (o1 - o0); single
    // outputs: 2 x scale x (o - 0.5). Commands are limited to -127 ... 127.
    signed char ProcessNNOutput() override;
    // "NeuronInput#<inputs> Output#<outputs>".
    void LogLegenda(Logger* logger) override;
    // Every input, then every output, "%.2f " each.
    void Log(Logger* logger) override;

    unsigned char GetNumPixels() const { return mNumPixels; }
    unsigned char GetMotorScale() const { return mMotorScale; }
    // False, and the scale unchanged, outside 1 ... 128.
    bool SetMotorScale(int motorScale);
    bool GetPushPull() const { return mPushPull; }
    void SetPushPull(bool pushPull) { mPushPull = pushPull; }
    bool GetMotion() const { return mMotion; }
    // Also sets the number of pixels (32 for the motion detector, else 25).
    void SetMotion(bool motion);
    // The pixels selected in the last SetNNInput; empty before InitRobot.
    std::vector<unsigned char> GetVisionSelection() const { return mVisionSelection; }
    size_t GetTrackLength() const { return mTrack.GetLength(); }

protected:
    static constexpr const char* CONFIGURE_CAPTION = "Configure Khepera Vision";

    // `who` names the experiment in its status lines.
    explicit KheperaCameraExperiment(const wxString& who);

    // The first part of InitRobot: takes the robot as a Khepera with the
    // sensor mask `mask` (plus delta positions when already enabled),
    // refuses a robot that delivers fewer vision values than there are
    // pixels (with a status line), and makes the zero selection and the
    // filter (run once on it).
    signed char TakeKheperaCamera(unsigned int mask);
    // Every step-th vision byte into the selection (step = vision values /
    // pixels); false before a successful TakeKheperaCamera.
    bool SelectPixels();
    // Drops what TakeKheperaCamera made for another pixel count.
    virtual void Unprepare();
    // The three questions, captioned "Configure Khepera Vision"; a cancelled
    // one leaves its setting.
    void AskCameraSettings();
    // Reads the three attributes; a motor scale outside 1 ... 128 keeps the
    // current one, with a status line.
    void LoadCameraSettings(const XMLElement* element);
    // Adds the three attributes in their order.
    void SaveCameraSettings(XMLElement* element) const;
    // The selected pixels, the network's view of them (values in [0, 1]) and,
    // with delta positions, the odometry track. Nothing before InitRobot.
    void PaintCamera(wxDC& dc, const wxPoint& position, const std::vector<float>& preprocessed);

    wxString mWho;
    unsigned char mNumPixels;
    unsigned char mMotorScale;
    bool mPushPull;
    bool mMotion;
    Khepera* mKhepera;
    std::unique_ptr<LaplaceFilter> mLaplaceFilter;
    std::vector<unsigned char> mVisionSelection;
    // A copy of the outputs the last ProcessNNOutput used, for the log: the
    // network itself is deleted after every individual.
    std::vector<float> mOutput;
    OdometryTrack mTrack;
};

#endif
