#ifndef MORAVEL_EXP_KHEPERAEGOMOTIONEXPERIMENT_H
#define MORAVEL_EXP_KHEPERAEGOMOTIONEXPERIMENT_H

#include <vector>

#include "exp/egomotionplot.h"
#include "exp/experiment.h"
#include "exp/kheperadrive.h"

class Khepera;

// Vision-based egomotion estimation: the network does not drive. A
// Braitenberg obstacle-avoidance controller of the experiment's own drives
// the Khepera, its forward speed disturbed by motor noise that changes at
// irregular intervals. From 24 edge tokens of the camera row the network
// estimates the forward speed, the differential speed, or both; the fitness
// says how close the estimates come to the speeds the wheel encoders
// measure.
//
// The noise interval belongs to the program run, not to an experiment: it
// runs on across epochs, individuals and runs (and a newly chosen
// egomotion experiment), and only the thread that evaluates uses it.
//
// Codes: 0 success; 1 the robot is not a Khepera; 2 the camera has fewer
// than 25 pixels; otherwise the robot's.
class KheperaEgomotionExperiment : public Experiment
{
public:
    static const wxString ItemDesc;
    static constexpr unsigned char NumPixels = 25;
    static constexpr unsigned char NUM_TOKENS = NumPixels - 1;
    static constexpr unsigned char MAX_MOTOR_SCALE = 128;
    static constexpr int MAX_NOISE_PERIOD = 400;
    static constexpr signed char ERR_NOT_KHEPERA = ERR_KHEPERA_NOT_KHEPERA;
    static constexpr signed char ERR_TOO_FEW_PIXELS = ERR_KHEPERA_TOO_FEW_PIXELS;

    KheperaEgomotionExperiment();
    ~KheperaEgomotionExperiment() override;

    unsigned char GetNumSensorNeurons() override;
    // One per evaluated speed, two with push-pull outputs.
    unsigned char GetNumOutputNeurons() override;
    // Takes the robot as a Khepera reading speeds, distances and vision (and
    // delta positions when already enabled), virtual wall off. Fails with a
    // status line when the camera has fewer than 25 pixels.
    signed char InitRobot() override;
    // A fresh plot; no preparation cycles.
    signed char InitEpoch(unsigned short cycle) override;
    // Token p (p = 0 ... 23): the contrast of pixels p and p + 1 is above
    // half the largest of the row; input 1 for a token, else 0.5.
    signed char SetNNInput() override;
    // Takes the estimates from the outputs, then drives the robot with the
    // noisy reflex (CalcBraitenberg) from fresh distance readings.
    signed char ProcessNNOutput() override;
    // The product of the scores of the evaluated estimates (1 with none).
    float ComputeFitness() override;
    // Output scheme, speeds to evaluate, motor scale, motor noise, noise
    // period and its variation.
    void Configure() override;
    void LogLegenda(Logger* logger) override;
    void Log(Logger* logger) override;
    // The pixels, the tokens and the plots of the evaluated speeds.
    void PaintExperiment(wxDC& dc, wxPoint& position, wxSize& size) override;

    // The driving controller: wheel speeds (motor units / 100) into
    // motorSpeeds[0] and [1] from the last distance readings, the motor
    // scale and this noise interval's noise.
    virtual void CalcBraitenberg(float* motorSpeeds);

    // Values the dialog would refuse keep the current setting, with a status
    // line naming the attribute.
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    wxString GetShortXMLName() override;
    wxString GetDesc() const override;

    unsigned char GetMotorScale() const { return mMotorScale; }
    unsigned char GetMotorNoise() const { return mMotorNoise; }
    unsigned short GetNoisePeriod() const { return mNoisePeriod; }
    unsigned short GetNoisePeriodNoise() const { return mNoisePeriodNoise; }
    bool GetPushPull() const { return mPushPull; }
    bool GetEvaluateSpeed() const { return mEvaluateSpeed; }
    bool GetEvaluateDiffSpeed() const { return mEvaluateDiffSpeed; }
    // Each false, and the setting unchanged, outside the dialog's range:
    // scale 1 ... 128, noise 0 ... scale, period 1 ... 400, its variation
    // 0 ... period - 1.
    bool SetMotorScale(int motorScale);
    bool SetMotorNoise(int motorNoise);
    bool SetNoisePeriod(int noisePeriod);
    bool SetNoisePeriodNoise(int noisePeriodNoise);
    void SetPushPull(bool pushPull) { mPushPull = pushPull; }
    void SetEvaluate(bool speed, bool diffSpeed);

    float GetSpeed() const { return mSpeed; }
    float GetDiffSpeed() const { return mDiffSpeed; }
    float GetDetectedSpeed() const { return mDetectedSpeed; }
    float GetDetectedDiffSpeed() const { return mDetectedDiffSpeed; }
    std::vector<bool> GetVisionToken() const { return mVisionToken; }
    // Painting thread: the points of the plotted curves.
    size_t GetPlotLength() const { return mPlot.GetLength(); }

    // The noise interval of the program run: cycles left in it (0: the next
    // CalcBraitenberg starts a new one), and a restart for tests that need
    // to know where it stands.
    static int GetNoiseCyclesLeft();
    static void RestartNoiseInterval();

    static wxString GetStaticXMLType() { return "experiment-kheperaegomotion"; }

private:
    // Keeps the noise within the scale and the period's variation below the period.
    void LimitNoise();

    unsigned char mMotorScale;
    unsigned char mMotorNoise;
    unsigned short mNoisePeriod;
    unsigned short mNoisePeriodNoise;
    bool mPushPull;
    bool mEvaluateSpeed;
    bool mEvaluateDiffSpeed;
    Khepera* mKhepera;
    std::vector<float> mVisionValues;
    std::vector<bool> mVisionToken;
    std::vector<float> mOutput;
    float mDetectedSpeed, mDetectedDiffSpeed;
    float mSpeed, mDiffSpeed;
    float mSpeedError, mDiffSpeedError;
    EgomotionPlot mPlot;
};

#endif
